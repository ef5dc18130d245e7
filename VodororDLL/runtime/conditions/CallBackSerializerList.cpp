// A page's callback serializers and their delivery.
#include "VodororDLL/runtime/conditions/CallBackSerializerList.h"

#include <vector>

#include "VodororDLL/runtime/conditions/CallBackSerializers.h"

// Owns callback serializers and runs the triggered ones in order of entry. SetTriggered raises a
// shared flag, and Deliver clears it and checks each serializer. Removal and clearing both unlink
// an entry before deleting it, so a destructor that calls back no longer finds itself.
CallBackSerializerList::~CallBackSerializerList() { Clear(); }

void CallBackSerializerList::Clear() {
    while (!m_entries.empty()) {
        CallBackSerializer* const serializer = m_entries.begin()->second;
        m_entries.erase(m_entries.begin());
        delete serializer;
    }
}

void CallBackSerializerList::Add(CallBackSerializer* serializer) {
    if (serializer != nullptr) m_entries.emplace(m_nNextKey++, serializer);
}

bool CallBackSerializerList::Remove(CallBackSerializer* serializer) {
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->second != serializer) continue;
        m_entries.erase(it);
        delete serializer;
        return true;
    }
    return false;
}

bool CallBackSerializerList::Contains(const CallBackSerializer* serializer) const {
    for (const auto& entry : m_entries) {
        if (entry.second == serializer) return true;
    }
    return false;
}

void CallBackSerializerList::Deliver() {
    // The flag is cleared before the walk, so one raised during it survives for the next delivery.
    if (!m_bTriggered.exchange(false, std::memory_order_acq_rel) || m_entries.empty()) return;
    std::vector<std::uint64_t> keys;
    keys.reserve(m_entries.size());
    for (const auto& entry : m_entries) keys.push_back(entry.first);
    for (std::uint64_t key : keys) {
        // Looked up afresh, since an earlier serializer may have removed this one.
        const auto found = m_entries.find(key);
        if (found != m_entries.end()) found->second->CheckTriggered();
    }
}
