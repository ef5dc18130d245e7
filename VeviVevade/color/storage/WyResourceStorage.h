#pragma once
// The compound file that a module carries as its resource "WyResourceStorage"
// of type "STORAGE", opened read-only.  Every settings page and filter info
// object opens the filter server's own to load page scripts and pictures.
#include <atomic>
#include <cstddef>

#include "Platform/ole/Storage.h"
#include "VeviVevade/color/storage/WyCompoundStorage.h"

// Lock bytes over a fixed block of read-only memory.  Reads are clipped to
// the block's size, writes write nothing, Stat answers the size.
class WyResourceLockBytes : public ILockBytes {
public:
    WyResourceLockBytes(const void* base, std::size_t size) : m_pBase(static_cast<const BYTE*>(base)), m_nSize(size) {}
    virtual ~WyResourceLockBytes() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE ReadAt(ULARGE_INTEGER offset, void* buffer, ULONG count, ULONG* read) override;
    HRESULT STDMETHODCALLTYPE WriteAt(ULARGE_INTEGER offset, const void* buffer, ULONG count,
                                      ULONG* written) override;
    HRESULT STDMETHODCALLTYPE Flush() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD flags) override;

private:
    const BYTE* m_pBase;
    std::size_t m_nSize;
    std::atomic<ULONG> m_nRefs{0};
};

class WyResourceStorage : public WyCompoundStorage {
public:
    // The module's resource storage; without one the storage has no root.
    explicit WyResourceStorage(HMODULE module);

    int GetType() override { return kTypeResource; }

private:
    WyResourceLockBytes* m_pLockBytes = nullptr;  // held by the compound-file layer
};
