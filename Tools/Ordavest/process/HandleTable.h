#pragma once
// The objects one connection holds: each object handed to the client gets
// one handle (an object handed out again keeps its handle) and one server
// reference; the entry counts the references the client received, and the
// client's release of that many drops the entry and the server reference.
// Handles count up from 1 and are not reused while the connection lasts.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Platform/com/Unknown.h"

namespace ordavest {

struct HandleEntry {
    IUnknown* identity = nullptr;  // the object's IUnknown, for finding it again
    IUnknown* face = nullptr;      // the interface it travels as (holds the server reference)
    uint16_t interfaceId = 0;      // protocol::InterfaceId of the face
    uint32_t clientRefs = 0;
};

class HandleTable {
public:
    static constexpr std::size_t kMaxHandles = 65536;

    HandleTable() = default;
    ~HandleTable() { ReleaseAll(); }
    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;

    // Enters an object handed to the client, taking over the reference that
    // `face` carries; the object's handle.  0 when the object is new and the
    // table is full: the reference is then released.
    uint32_t HandOut(IUnknown* face, uint16_t interfaceId);

    // The entry of a handle, or null.
    const HandleEntry* Find(uint32_t handle) const;

    // Drops `count` client references (all when there are fewer); at none
    // the entry goes and the server reference is released.  False for a
    // handle the table does not have.
    bool Release(uint32_t handle, uint32_t count);

    // Empties the table and hands over its server references, newest
    // handle first, so that objects go before the ones handed out ahead of
    // them (a query before its table, a table before its database).
    std::vector<IUnknown*> TakeAll();

    // Releases every object at once, in the order of TakeAll.
    void ReleaseAll();

    std::size_t size() const { return m_entries.size(); }

private:
    std::unordered_map<uint32_t, HandleEntry> m_entries;
    std::unordered_map<IUnknown*, uint32_t> m_byIdentity;
    uint32_t m_nextHandle = 1;
};

}  // namespace ordavest
