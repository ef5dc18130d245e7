/*
 * Layers a compound file over lock bytes, which in turn live on a global memory block. The
 * constructor builds the three from the bottom up and leaves the root null when a step fails; the
 * destructor takes them down in reverse. DumpToFile copies the raw bytes out through the lock
 * bytes.
 */
#include "VeviVevade/color/storage/WyMemoryStorage.h"

#include <cstdio>
#include <memory>

#include "Platform/fs/NativePath.h"
#include "Platform/ole/DataObject.h"
#include "VeviVevade/color/storage/WyOleMapping.h"

WyMemoryStorage::WyMemoryStorage(int initialSize) {
    m_hMemory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, initialSize > 0 ? static_cast<std::size_t>(initialSize) : 0);
    // FALSE keeps the lock bytes from freeing the block on their last release, so the destructor
    // has to free it.
    if (m_hMemory == nullptr || FAILED(CreateILockBytesOnHGlobal(m_hMemory, FALSE, &m_pLockBytes))) {
        m_pLockBytes = nullptr;
        return;
    }
    if (FAILED(StgCreateDocfileOnILockBytes(m_pLockBytes, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0,
                                            &m_pRoot)))
        m_pRoot = nullptr;
}

WyMemoryStorage::~WyMemoryStorage() {
    // The compound file goes before the bytes it lives on.
    ReleaseRoot();
    // The lock bytes may have moved the block while it grew.
    HGLOBAL current = nullptr;
    if (m_pLockBytes != nullptr && SUCCEEDED(GetHGlobalFromILockBytes(m_pLockBytes, &current)) && current != nullptr)
        m_hMemory = current;
    WyRelease(m_pLockBytes);
    if (m_hMemory != nullptr) GlobalFree(m_hMemory);
}

void WyMemoryStorage::DumpToFile(const char* path) {
    // Releasing the root first lets the layer finish with the bytes before they are copied; later
    // storage calls then fail on the null root.
    ReleaseRoot();
    if (path == nullptr || m_pLockBytes == nullptr) return;
    std::FILE* file = std::fopen(platform::NativePath(path).c_str(), "wb");
    if (file == nullptr) return;
    STATSTG stat{};
    if (SUCCEEDED(m_pLockBytes->Stat(&stat, STATFLAG_NONAME))) {
        const auto size = static_cast<ULONG>(stat.cbSize.QuadPart);
        auto buffer = std::make_unique<char[]>(size > 0 ? size : 1);
        ULARGE_INTEGER offset{};
        ULONG read = 0;
        m_pLockBytes->ReadAt(offset, buffer.get(), size, &read);
        std::fwrite(buffer.get(), 1, read, file);
    }
    std::fclose(file);
}
