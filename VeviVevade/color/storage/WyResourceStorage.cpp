/*
 * Opens a compound file directly on the bytes of a module's resource, without copying them.
 * WyResourceStorage finds and locks the resource, wraps it in WyResourceLockBytes and gives that
 * to the compound-file layer, which reads through ReadAt. The memory belongs to the module, so the
 * module must stay loaded while the storage is in use.
 */
#include "VeviVevade/color/storage/WyResourceStorage.h"

#include <cstring>

#include "Platform/kernel/Resources.h"
#include "VeviVevade/color/storage/WyOleMapping.h"

HRESULT WyResourceLockBytes::QueryInterface(REFIID riid, void** ppv) {
    if (ppv == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_ILockBytes) {
        *ppv = static_cast<ILockBytes*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG WyResourceLockBytes::AddRef() { return ++m_nRefs; }

ULONG WyResourceLockBytes::Release() {
    // The count starts at 0, so the first AddRef makes it 1 and the matching Release deletes the
    // object.
    const ULONG count = --m_nRefs;
    if (count == 0) delete this;
    return count;
}

HRESULT WyResourceLockBytes::ReadAt(ULARGE_INTEGER offset, void* buffer, ULONG count, ULONG* read) {
    ULONG copied = 0;
    // With a size of 100, reading 20 bytes at offset 90 copies 10; at offset 100 it copies none.
    // Both answer S_OK, so callers have to look at the count in read.
    if (offset.QuadPart < m_nSize) {
        const std::size_t available = m_nSize - static_cast<std::size_t>(offset.QuadPart);
        copied = static_cast<ULONG>(count < available ? count : available);
        std::memcpy(buffer, m_pBase + offset.QuadPart, copied);
    }
    if (read != nullptr) *read = copied;
    return S_OK;
}

HRESULT WyResourceLockBytes::WriteAt(ULARGE_INTEGER, const void*, ULONG, ULONG* written) {
    if (written != nullptr) *written = 0;
    return S_OK;
}

HRESULT WyResourceLockBytes::Stat(STATSTG* stat, DWORD) {
    if (stat == nullptr) return STG_E_INVALIDPOINTER;
    *stat = STATSTG{};
    stat->type = STGTY_LOCKBYTES;
    stat->cbSize.QuadPart = m_nSize;
    return S_OK;
}

WyResourceStorage::WyResourceStorage(HMODULE module) {
    HRSRC resource = FindResourceA(module, "WyResourceStorage", "STORAGE");
    if (resource == nullptr) return;
    const void* bytes = LockResource(LoadResource(module, resource));
    if (bytes == nullptr) return;
    m_pLockBytes = new WyResourceLockBytes(bytes, SizeofResource(module, resource));
    // Our own reference while the layer opens the file: the layer keeps one
    // of its own when it succeeds, and the object goes when it fails.
    m_pLockBytes->AddRef();
    if (FAILED(StgOpenStorageOnILockBytes(m_pLockBytes, nullptr, STGM_PRIORITY, nullptr, 0, &m_pRoot)))
        m_pRoot = nullptr;
    m_pLockBytes->Release();
    // Without a root the Release above has deleted the lock bytes, so the pointer must not be
    // kept.
    if (m_pRoot == nullptr) m_pLockBytes = nullptr;
}
