// Lock bytes over a global-memory block.
#include <algorithm>
#include <cstring>
#include <new>

#include "Platform/com/ComObject.h"
#include "Platform/ole/DataObject.h"
#include "Platform/ole/Storage.h"

namespace {

// Presents a global block as a byte array that can grow. The size in use is tracked apart from the
// block's capacity, which may be larger. Each access locks the block just for its copy, since
// GlobalReAlloc refuses a locked block; the handle stays the same when the memory moves.
class HGlobalLockBytes final : public platform::com::ComObject<ILockBytes> {
public:
    HGlobalLockBytes(HGLOBAL block, bool deleteOnRelease)
        : block_(block), deleteOnRelease_(deleteOnRelease), size_(GlobalSize(block)) {}
    ~HGlobalLockBytes() override {
        if (deleteOnRelease_) GlobalFree(block_);
    }

    HGLOBAL Block() const { return block_; }

    HRESULT STDMETHODCALLTYPE ReadAt(ULARGE_INTEGER ulOffset, void* pv, ULONG cb, ULONG* pcbRead) override {
        // Cleared first, so that every early return reports nothing read.
        if (pcbRead != nullptr) *pcbRead = 0;
        if (pv == nullptr) return STG_E_INVALIDPOINTER;
        const uint64_t offset = ulOffset.QuadPart;
        // A read over the end is shortened and still succeeds: with 100 bytes in use, 20 asked at
        // offset 90 give 10, and at offset 100 give 0. Testing the offset first keeps the unsigned
        // subtraction from wrapping.
        const ULONG n = offset >= size_ ? 0 : static_cast<ULONG>(std::min<uint64_t>(cb, size_ - offset));
        if (n > 0) {
            const auto* base = static_cast<const uint8_t*>(GlobalLock(block_));
            if (base == nullptr) return STG_E_INVALIDHANDLE;
            std::memcpy(pv, base + offset, n);
            GlobalUnlock(block_);
        }
        if (pcbRead != nullptr) *pcbRead = n;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE WriteAt(ULARGE_INTEGER ulOffset, const void* pv, ULONG cb, ULONG* pcbWritten) override {
        if (pcbWritten != nullptr) *pcbWritten = 0;
        if (pv == nullptr) return STG_E_INVALIDPOINTER;
        const uint64_t end = ulOffset.QuadPart + cb;
        // An end below the offset means the 64-bit sum wrapped.
        if (end < ulOffset.QuadPart) return STG_E_INVALIDPARAMETER;
        if (end > size_) {
            ULARGE_INTEGER size;
            size.QuadPart = end;
            // Grows before locking, and a failure returns before any byte is copied, so a write is
            // done whole or not at all.
            const HRESULT hr = SetSize(size);
            if (FAILED(hr)) return hr;
        }
        if (cb > 0) {
            auto* base = static_cast<uint8_t*>(GlobalLock(block_));
            if (base == nullptr) return STG_E_INVALIDHANDLE;
            std::memcpy(base + ulOffset.QuadPart, pv, cb);
            GlobalUnlock(block_);
        }
        if (pcbWritten != nullptr) *pcbWritten = cb;
        return S_OK;
    }

    // Writes go straight into the block, so nothing is waiting to be flushed.
    HRESULT STDMETHODCALLTYPE Flush() override { return S_OK; }

    // The block keeps its capacity when the size shrinks, and grows by half
    // again when it must grow, so that writes at the end do not copy the
    // whole block each time.
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER cb) override {
        const uint64_t size = cb.QuadPart;
        // Matters where size_t is narrower than 64 bits; the casts below would cut the size off
        // there.
        if (size > SIZE_MAX) return STG_E_MEDIUMFULL;
        const std::size_t capacity = GlobalSize(block_);
        if (size > capacity) {
            // A capacity of 100 asked for 101 grows to 150, while asked for 400 it grows to
            // exactly 400. If the roomier block cannot be had, the exact size is tried next.
            const std::size_t grown = std::max<std::size_t>(static_cast<std::size_t>(size), capacity + capacity / 2);
            if (GlobalReAlloc(block_, grown, GMEM_MOVEABLE) == nullptr &&
                GlobalReAlloc(block_, static_cast<std::size_t>(size), GMEM_MOVEABLE) == nullptr)
                return STG_E_MEDIUMFULL;
        } else if (size > size_) {
            // Bytes that come back into use read as zero.
            auto* base = static_cast<uint8_t*>(GlobalLock(block_));
            if (base == nullptr) return STG_E_INVALIDHANDLE;
            std::memset(base + size_, 0, static_cast<std::size_t>(size - size_));
            GlobalUnlock(block_);
        }
        // Reached only on success, so a failed change leaves the old size in force.
        size_ = static_cast<std::size_t>(size);
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return STG_E_INVALIDFUNCTION;
    }

    HRESULT STDMETHODCALLTYPE Stat(STATSTG* pstatstg, DWORD grfStatFlag) override {
        if (pstatstg == nullptr) return STG_E_INVALIDPOINTER;
        // The flag is only range-checked: no name is ever filled in, so asking with or without one
        // gives the same answer.
        if (grfStatFlag > STATFLAG_NOOPEN) return STG_E_INVALIDFLAG;
        *pstatstg = STATSTG{};
        pstatstg->type = STGTY_LOCKBYTES;
        // The bytes in use, which can be fewer than GlobalSize answers for the block.
        pstatstg->cbSize.QuadPart = size_;
        return S_OK;
    }

private:
    // Kept as a handle, not an address, because growing may move the memory.
    HGLOBAL block_;
    bool deleteOnRelease_;
    std::size_t size_;
};

}  // namespace

HRESULT CreateILockBytesOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, ILockBytes** pplkbyt) {
    if (pplkbyt == nullptr) return E_INVALIDARG;
    *pplkbyt = nullptr;
    bool owned = fDeleteOnRelease != FALSE;
    if (hGlobal == nullptr) {
        hGlobal = GlobalAlloc(GMEM_MOVEABLE, 0);
        if (hGlobal == nullptr) return E_OUTOFMEMORY;
        owned = true;
    } else if (GlobalLock(hGlobal) == nullptr) {
        return E_INVALIDARG;
    } else {
        // The lock only tested the handle; left in place, it would make every later growth fail.
        GlobalUnlock(hGlobal);
    }
    auto* bytes = new (std::nothrow) HGlobalLockBytes(hGlobal, owned);
    if (bytes == nullptr) {
        if (owned && fDeleteOnRelease == FALSE) GlobalFree(hGlobal);
        return E_OUTOFMEMORY;
    }
    // This reference belongs to the caller, who ends it with Release.
    bytes->AddRef();
    *pplkbyt = bytes;
    return S_OK;
}

HRESULT GetHGlobalFromILockBytes(ILockBytes* plkbyt, HGLOBAL* phglobal) {
    if (phglobal == nullptr) return E_INVALIDARG;
    *phglobal = nullptr;
    // Recognises only the class above: null or another ILockBytes implementation gives null here
    // and is refused.
    auto* bytes = dynamic_cast<HGlobalLockBytes*>(plkbyt);
    if (bytes == nullptr) return E_INVALIDARG;
    *phglobal = bytes->Block();
    return S_OK;
}
