// Fuzz entry for compound files: the input is opened as a compound file in
// memory, and every storage and stream in it is walked and read.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Platform/com/ClassRegistry.h"
#include "Platform/ole/DataObject.h"
#include "Platform/ole/Storage.h"
#include "tests/fuzz/support/FuzzProcess.h"

namespace {

// Walks the storage; deeper levels and more elements than a real file has
// are left alone.
void Walk(IStorage* storage, int depth, int& budget) {
    IEnumSTATSTG* elements = nullptr;
    if (storage->EnumElements(0, nullptr, 0, &elements) != S_OK || elements == nullptr) return;
    STATSTG stat{};
    ULONG fetched = 0;
    // The budget is shared by the whole recursion, so it limits elements per input, not per
    // storage. The call that finds the end costs one too: a root with 3 streams uses 4 of the 256.
    // Testing it before Next means no name is fetched and then left unfreed.
    while (budget-- > 0 && elements->Next(1, &stat, &fetched) == S_OK && fetched == 1) {
        if (stat.type == STGTY_STREAM) {
            IStream* stream = nullptr;
            if (storage->OpenStream(stat.pwcsName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream) == S_OK) {
                char buffer[4096];
                ULONG read = 0;
                // At most 64 reads of 4096 bytes, 256 KiB per stream, whatever length the file
                // claims.
                for (int pieces = 0; pieces < 64 && stream->Read(buffer, sizeof buffer, &read) == S_OK && read != 0;)
                    ++pieces;
                STATSTG streamStat{};
                if (stream->Stat(&streamStat, STATFLAG_NONAME) == S_OK) CoTaskMemFree(streamStat.pwcsName);
                stream->Release();
            }
        } else if (stat.type == STGTY_STORAGE && depth < 8) {
            // The root is depth 0, so storages are walked down to depth 8, which bounds the stack.
            IStorage* child = nullptr;
            if (storage->OpenStorage(stat.pwcsName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &child) ==
                S_OK) {
                Walk(child, depth + 1, budget);
                child->Release();
            }
        }
        // The caller owns the name; it is freed after the opens that use it, and also for elements
        // that were skipped.
        CoTaskMemFree(stat.pwcsName);
        stat = STATSTG{};
    }
    elements->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::FuzzProcess::Get();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (block == nullptr) return 0;
    // An empty input has nothing to copy, but is still opened.
    if (size != 0) {
        std::memcpy(GlobalLock(block), data, size);
        GlobalUnlock(block);
    }
    ILockBytes* bytes = nullptr;
    // TRUE hands the block to the byte array, whose last Release frees it; on failure it is still
    // ours to free.
    if (CreateILockBytesOnHGlobal(block, TRUE, &bytes) != S_OK) {
        GlobalFree(block);
        return 0;
    }
    IStorage* root = nullptr;
    if (StgOpenStorageOnILockBytes(bytes, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &root) == S_OK) {
        int budget = 256;
        Walk(root, 0, budget);
        root->Release();
    }
    bytes->Release();
    return 0;
}
