#include "Tools/Ordavest/process/HandleTable.h"

#include <algorithm>
#include <utility>

namespace ordavest {

uint32_t HandleTable::HandOut(IUnknown* face, uint16_t interfaceId) {
    if (face == nullptr) return 0;
    IUnknown* identity = nullptr;
    if (FAILED(face->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity))) || identity == nullptr) {
        face->Release();
        return 0;
    }
    identity->Release();  // the face's reference keeps the object
    if (auto it = m_byIdentity.find(identity); it != m_byIdentity.end()) {
        HandleEntry& entry = m_entries.at(it->second);
        ++entry.clientRefs;
        face->Release();  // the entry holds one reference for all of them
        return it->second;
    }
    if (m_entries.size() >= kMaxHandles) {
        face->Release();
        return 0;
    }
    uint32_t handle = m_nextHandle;
    while (handle == 0 || m_entries.count(handle) != 0) ++handle;
    m_nextHandle = handle + 1;
    m_entries.emplace(handle, HandleEntry{identity, face, interfaceId, 1});
    m_byIdentity.emplace(identity, handle);
    return handle;
}

const HandleEntry* HandleTable::Find(uint32_t handle) const {
    auto it = m_entries.find(handle);
    return it != m_entries.end() ? &it->second : nullptr;
}

bool HandleTable::Release(uint32_t handle, uint32_t count) {
    auto it = m_entries.find(handle);
    if (it == m_entries.end()) return false;
    HandleEntry& entry = it->second;
    if (count < entry.clientRefs) {
        entry.clientRefs -= count;
        return true;
    }
    IUnknown* face = entry.face;
    m_byIdentity.erase(entry.identity);
    m_entries.erase(it);
    face->Release();  // may end the object, after the table is consistent again
    return true;
}

std::vector<IUnknown*> HandleTable::TakeAll() {
    std::vector<std::pair<uint32_t, IUnknown*>> entries;
    entries.reserve(m_entries.size());
    for (auto& [handle, entry] : m_entries) entries.emplace_back(handle, entry.face);
    m_entries.clear();
    m_byIdentity.clear();
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<IUnknown*> faces;
    faces.reserve(entries.size());
    for (const auto& entry : entries) faces.push_back(entry.second);
    return faces;
}

void HandleTable::ReleaseAll() {
    // The objects go after the table is empty: their clean-up may release
    // further objects, never entries of this table.
    for (IUnknown* face : TakeAll()) face->Release();
}

}  // namespace ordavest
