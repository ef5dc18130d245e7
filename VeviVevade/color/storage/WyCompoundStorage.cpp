/*
 * Serves the storage interface from an IStorage root held in m_pRoot. Names are converted by
 * WyOleName first, and an invalid name or a null root ends the call with null or false before the
 * compound-file layer is asked. Child storages and streams wrap the interface pointer the layer
 * returned, so a child has a root and an enumeration of its own. FindFirst and FindNext share
 * m_pEnum. Close commits the root before deleting the object, while the destructor alone only
 * releases it.
 */
#include "VeviVevade/color/storage/WyCompoundStorage.h"

#include "VeviVevade/color/storage/WyOleMapping.h"
#include "VeviVevade/color/storage/WyStorageStream.h"

WyCompoundStorage::WyCompoundStorage(const char* path, unsigned mode) : m_strPath(path != nullptr ? path : "") {
    const WyOleName name(path);
    if (!name.IsValid()) return;
    // Mode 11 first tries a read-write open without STGM_CREATE, so an existing file keeps its
    // content. The create call runs only after that fails, and its STGM_CREATE replaces whatever
    // is there.
    if (FAILED(StgOpenStorage(name.Get(), nullptr, WyStgOpenMode(mode), nullptr, 0, &m_pRoot)) &&
        (mode & WyOpenMode::kCreate)) {
        if (FAILED(StgCreateDocfile(name.Get(), WyStgCreateMode(mode), 0, &m_pRoot))) m_pRoot = nullptr;
    }
}

WyCompoundStorage::WyCompoundStorage(IStorage* root) : m_pRoot(root) {}

WyCompoundStorage::~WyCompoundStorage() { ReleaseRoot(); }

void WyCompoundStorage::ReleaseRoot() {
    WyRelease(m_pEnum);
    WyRelease(m_pRoot);
}

IWyStorageStream* WyCompoundStorage::CreateStream(const char* name, unsigned mode) {
    const WyOleName oleName(name);
    if (m_pRoot == nullptr || !oleName.IsValid()) return nullptr;
    IStream* stream = nullptr;
    // With bit 8 in the mode, STGM_CREATE makes the layer replace an existing element of this
    // name; OpenStream tries to keep it.
    if (FAILED(m_pRoot->CreateStream(oleName.Get(), WyStgCreateMode(mode), 0, 0, &stream))) return nullptr;
    return new WyCompoundStream(stream);
}

IWyStorageStream* WyCompoundStorage::OpenStream(const char* name, unsigned mode) {
    const WyOleName oleName(name);
    if (m_pRoot == nullptr || !oleName.IsValid()) return nullptr;
    IStream* stream = nullptr;
    if (SUCCEEDED(m_pRoot->OpenStream(oleName.Get(), nullptr, WyStgOpenMode(mode), 0, &stream)))
        return new WyCompoundStream(stream);
    if (!(mode & WyOpenMode::kCreate)) return nullptr;
    return CreateStream(name, mode);
}

bool WyCompoundStorage::DestroyStream(const char* name) {
    const WyOleName oleName(name);
    return m_pRoot != nullptr && oleName.IsValid() && SUCCEEDED(m_pRoot->DestroyElement(oleName.Get()));
}

IWyStorage* WyCompoundStorage::CreateStorage(const char* name, unsigned mode, bool, bool) {
    const WyOleName oleName(name);
    if (m_pRoot == nullptr || !oleName.IsValid()) return nullptr;
    IStorage* child = nullptr;
    if (FAILED(m_pRoot->CreateStorage(oleName.Get(), WyStgCreateMode(mode), 0, 0, &child))) return nullptr;
    return new WyCompoundStorage(child);
}

IWyStorage* WyCompoundStorage::OpenStorage(const char* name, unsigned mode, bool fileMode, bool plainFolder) {
    const WyOleName oleName(name);
    if (m_pRoot == nullptr || !oleName.IsValid()) return nullptr;
    IStorage* child = nullptr;
    if (SUCCEEDED(m_pRoot->OpenStorage(oleName.Get(), nullptr, WyStgOpenMode(mode), nullptr, 0, &child)))
        return new WyCompoundStorage(child);
    if (!(mode & WyOpenMode::kCreate)) return nullptr;
    return CreateStorage(name, mode, fileMode, plainFolder);
}

bool WyCompoundStorage::FindFirst(WyString& name, int& attributes) {
    return WyFirstElement(m_pRoot, m_pEnum, name, attributes);
}

bool WyCompoundStorage::FindNext(WyString& name, int& attributes) {
    return WyNextElement(m_pEnum, name, attributes);
}

void WyCompoundStorage::Close() {
    // The object must come from new, and nothing may use it after the delete.
    if (m_pRoot != nullptr) m_pRoot->Commit(STGC_DEFAULT);
    delete this;
}
