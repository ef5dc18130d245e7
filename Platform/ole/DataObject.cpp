/*
 * Implements Win32-style global memory handles and a process-wide clipboard on top of them. A
 * handle is the address of a heap record, and it is looked up in the set of live blocks before it
 * is followed, so an unknown handle yields a failure result. The clipboard holds such handles by
 * format and owns them once they are set. Clipboard functions call the memory functions while
 * holding the clipboard lock, so the order is clipboard lock, then heap lock; heap code must not
 * call back into the clipboard.
 */
#include "Platform/ole/DataObject.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "Platform/ui/WindowBackend.h"

namespace {

struct GlobalBlock {
    // At least one byte is allocated, so an empty block still has an address of its own to lock;
    // the trailing () zeroes the bytes.
    explicit GlobalBlock(std::size_t bytes) : size(bytes), data(new std::byte[std::max<std::size_t>(bytes, 1)]()) {}
    std::size_t size;
    UINT locks = 0;
    std::unique_ptr<std::byte[]> data;
};

// The live blocks.  Made on first use and never destroyed, so blocks freed by
// static destructors (the clipboard's) still find it.
struct GlobalHeap {
    // Guards the set and also the fields of every block in it.
    std::mutex lock;
    std::unordered_set<GlobalBlock*> blocks;
};

GlobalHeap& Heap() {
    static GlobalHeap* heap = new GlobalHeap;
    return *heap;
}

// The live block behind a handle, or null; the caller holds the heap lock.
GlobalBlock* Find(GlobalHeap& heap, HGLOBAL handle) {
    // The cast pointer is only compared until the set confirms it, so a stale handle is not
    // dereferenced.
    auto* block = static_cast<GlobalBlock*>(handle);
    return heap.blocks.count(block) != 0 ? block : nullptr;
}

// Takes the heap lock itself, so it must not be called with that lock held.
bool IsLiveBlock(HGLOBAL handle) {
    GlobalHeap& heap = Heap();
    std::lock_guard guard(heap.lock);
    return Find(heap, handle) != nullptr;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT /*flags*/, std::size_t bytes) {
    GlobalBlock* block = nullptr;
    try {
        block = new GlobalBlock(bytes);
        GlobalHeap& heap = Heap();
        std::lock_guard guard(heap.lock);
        heap.blocks.insert(block);
    } catch (const std::bad_alloc&) {
        // Reached with a block when the insertion threw; if the block's own allocation threw, the
        // pointer is still null and the delete does nothing.
        delete block;
        return nullptr;
    }
    return block;
}

LPVOID GlobalLock(HGLOBAL handle) {
    GlobalHeap& heap = Heap();
    std::lock_guard guard(heap.lock);
    GlobalBlock* block = Find(heap, handle);
    if (block == nullptr)
        return nullptr;
    ++block->locks;
    return block->data.get();
}

BOOL GlobalUnlock(HGLOBAL handle) {
    GlobalHeap& heap = Heap();
    std::lock_guard guard(heap.lock);
    GlobalBlock* block = Find(heap, handle);
    if (block == nullptr || block->locks == 0)
        return FALSE;
    // TRUE means locks remain: going from 2 to 1 gives TRUE, from 1 to 0 gives FALSE, the same
    // result as for an unknown handle.
    return --block->locks != 0 ? TRUE : FALSE;
}

std::size_t GlobalSize(HGLOBAL handle) {
    GlobalHeap& heap = Heap();
    std::lock_guard guard(heap.lock);
    GlobalBlock* block = Find(heap, handle);
    return block != nullptr ? block->size : 0;
}

HGLOBAL GlobalHandle(LPCVOID address) {
    if (address == nullptr)
        return nullptr;
    GlobalHeap& heap = Heap();
    std::lock_guard guard(heap.lock);
    // Matches only the start of a block's data, not an address inside it, and scans the live
    // blocks to find it.
    for (GlobalBlock* block : heap.blocks)
        if (block->data.get() == address)
            return block;
    return nullptr;
}

// Null means success; an unknown handle comes back unchanged. The lock count is not consulted.
HGLOBAL GlobalFree(HGLOBAL handle) {
    GlobalHeap& heap = Heap();
    std::unique_lock guard(heap.lock);
    GlobalBlock* block = Find(heap, handle);
    if (block == nullptr)
        return handle;
    // Erasing under the lock makes a racing second free miss the block; the deletion itself can
    // then run outside the lock.
    heap.blocks.erase(block);
    guard.unlock();
    delete block;
    return nullptr;
}

// The handle stays the same but the data address changes, which is why a locked block is refused.
// Growing from 4 to 10 bytes keeps the 4 and zeroes the other 6.
HGLOBAL GlobalReAlloc(HGLOBAL handle, std::size_t bytes, UINT /*flags*/) {
    GlobalHeap& heap = Heap();
    std::lock_guard guard(heap.lock);
    GlobalBlock* block = Find(heap, handle);
    if (block == nullptr || block->locks != 0)
        return nullptr;
    std::unique_ptr<std::byte[]> data;
    try {
        data.reset(new std::byte[std::max<std::size_t>(bytes, 1)]());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    std::memcpy(data.get(), block->data.get(), std::min(block->size, bytes));
    block->data = std::move(data);
    block->size = bytes;
    return block;
}

void ReleaseStgMedium(STGMEDIUM* medium) {
    if (medium == nullptr)
        return;
    // When a release object is set, it alone is responsible for the storage, and the handle is not
    // freed here.
    if (medium->pUnkForRelease != nullptr)
        medium->pUnkForRelease->Release();
    else if (medium->tymed == TYMED_HGLOBAL && medium->hGlobal != nullptr)
        GlobalFree(medium->hGlobal);
}

// Holding a lock on the source keeps GlobalReAlloc from moving its bytes during the copy. The
// caller owns the result.
HANDLE OleDuplicateData(HANDLE source, CLIPFORMAT /*format*/, UINT /*flags*/) {
    const void* from = GlobalLock(source);
    if (from == nullptr)
        return nullptr;
    const std::size_t bytes = GlobalSize(source);
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (copy != nullptr) {
        std::memcpy(GlobalLock(copy), from, bytes);
        GlobalUnlock(copy);
    }
    GlobalUnlock(source);
    return copy;
}

// ---------------------------------------------------------------------------
// Clipboard

namespace {

constexpr UINT kFirstRegisteredFormat = 0xC000;
constexpr UINT kLastRegisteredFormat = 0xFFFF;

// Folds ASCII letters only, and compares as unsigned so that the order does not depend on the
// signedness of char.
struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
            return static_cast<unsigned char>(lower(x)) < static_cast<unsigned char>(lower(y));
        });
    }
};

struct Clipboard {
    ~Clipboard() { Empty(); }
    void Empty() {
        for (auto& [format, block] : data)
            GlobalFree(block);
        data.clear();
    }

    std::mutex lock;
    std::map<std::string, UINT, NoCaseLess> formatNames;
    // Records no owner: any caller in the process can close what another opened.
    bool open = false;
    std::map<UINT, HGLOBAL> data;
};

Clipboard& TheClipboard() {
    static Clipboard clipboard;
    return clipboard;
}

// Text another program put on the system clipboard replaces what the
// process had there (the private formats go with it), as CF_TEXT.
void TakeOtherProgramsText(Clipboard& board) {
    std::string text;
    if (!platform::ui::TakeOtherProgramsClipboardText(text)) return;
    // The old contents go only after the new block is filled, so a failed allocation leaves them
    // in place. The extra byte holds the terminator: "abc" takes 4 bytes.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (block == nullptr) return;
    auto* bytes = static_cast<char*>(GlobalLock(block));
    std::memcpy(bytes, text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    board.Empty();
    board.data[CF_TEXT] = block;
}

}  // namespace

UINT RegisterClipboardFormatA(LPCSTR name) {
    if (name == nullptr || *name == '\0')
        return 0;
    Clipboard& board = TheClipboard();
    std::lock_guard guard(board.lock);
    auto found = board.formatNames.find(name);
    if (found != board.formatNames.end())
        return found->second;
    // Names are never removed, so the count gives the next unused number: 0xC000 for the first
    // name, 0xC001 for the second. The range holds 16,384 names.
    const UINT format = kFirstRegisteredFormat + static_cast<UINT>(board.formatNames.size());
    if (format > kLastRegisteredFormat)
        return 0;
    board.formatNames.emplace(name, format);
    return format;
}

BOOL OpenClipboard(HWND /*owner*/) {
    Clipboard& board = TheClipboard();
    std::lock_guard guard(board.lock);
    if (board.open)
        return FALSE;
    board.open = true;
    return TRUE;
}

BOOL CloseClipboard() {
    Clipboard& board = TheClipboard();
    std::lock_guard guard(board.lock);
    if (!board.open)
        return FALSE;
    board.open = false;
    return TRUE;
}

BOOL EmptyClipboard() {
    Clipboard& board = TheClipboard();
    std::lock_guard guard(board.lock);
    if (!board.open)
        return FALSE;
    board.Empty();
    return TRUE;
}

// On success the clipboard owns the block and the caller must not free it; when null is returned,
// ownership stays with the caller.
HANDLE SetClipboardData(UINT format, HANDLE data) {
    Clipboard& board = TheClipboard();
    std::lock_guard guard(board.lock);
    if (!board.open || format == 0 || !IsLiveBlock(data))
        return nullptr;
    HGLOBAL& slot = board.data[format];
    // A new format starts with a null slot. Setting the same handle again must not free it, or the
    // slot would keep a dead block.
    if (slot != nullptr && slot != data)
        GlobalFree(slot);
    slot = data;
    if (format == CF_TEXT) {  // other programs see the text through the window backend
        platform::ui::OfferClipboardText(static_cast<const char*>(GlobalLock(data)), GlobalSize(data));
        GlobalUnlock(data);
    }
    return data;
}

// The handle returned still belongs to the clipboard, so the caller must copy what it wants to
// keep.
HANDLE GetClipboardData(UINT format) {
    Clipboard& board = TheClipboard();
    std::lock_guard guard(board.lock);
    if (!board.open)
        return nullptr;
    if (format == CF_TEXT)
        TakeOtherProgramsText(board);
    auto found = board.data.find(format);
    return found != board.data.end() ? found->second : nullptr;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    Clipboard& board = TheClipboard();
    std::lock_guard guard(board.lock);
    // Done for every format, since newly arrived text drops the private ones and so changes their
    // answer too. The clipboard need not be open.
    TakeOtherProgramsText(board);
    return board.data.count(format) != 0 ? TRUE : FALSE;
}
