/*
 * Keeps a connection point's sinks in an array of slots, and lists sinks or connection points
 * through one enumerator template. Advise stores the interface pointer the sink answers and gives
 * out a cookie, which Unadvise turns back into the slot. Enumerate copies the occupied slots into
 * records for the enumerator, so later changes to the slots do not alter a listing already made.
 */
#include "Platform/com/ConnectionPoints.h"

#include <algorithm>
#include <new>

#include "Platform/com/ComObject.h"

namespace platform::com {

namespace {

// A listing enumerator: Item is what it lists, Copy adds the caller's
// reference to one listed item.
template <class Interface, class Item>
class ListEnumerator final : public ComObject<Interface> {
public:
    // Adds one reference per item of this object's own vector, which the destructor gives back.
    // Clone relies on this: it passes the items on, and the copy then holds references of its own.
    explicit ListEnumerator(std::vector<Item> items, size_t position = 0)
        : m_items(std::move(items)), m_position(position) {
        for (Item& item : m_items) Unknown(item)->AddRef();
    }
    ~ListEnumerator() override {
        for (Item& item : m_items) Unknown(item)->Release();
    }

    // Goes on from where the last call stopped. With 3 items, Next(2) fills two and answers S_OK;
    // a second Next(2) fills one, sets *fetched to 1 and answers S_FALSE. A count of 0 succeeds
    // even when items is null.
    HRESULT STDMETHODCALLTYPE Next(ULONG count, Item* items, ULONG* fetched) override {
        if (items == nullptr && count != 0) return E_POINTER;
        ULONG done = 0;
        while (done < count && m_position < m_items.size()) {
            items[done] = m_items[m_position++];
            Unknown(items[done])->AddRef();
            ++done;
        }
        if (fetched != nullptr) *fetched = done;
        return done == count ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
        // The position never passes the end, so this subtraction cannot wrap. With 2 items left,
        // Skip(5) stops at the end and answers S_FALSE.
        const size_t left = m_items.size() - m_position;
        m_position += std::min<size_t>(count, left);
        return count <= left ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Reset() override {
        m_position = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(Interface** copy) override {
        if (copy == nullptr) return E_POINTER;
        *copy = nullptr;
        auto* clone = new (std::nothrow) ListEnumerator(m_items, m_position);
        if (clone == nullptr) return E_OUTOFMEMORY;
        clone->AddRef();
        *copy = clone;
        return S_OK;
    }

private:
    // These two overloads let the template count references on either item type.
    static IUnknown* Unknown(const CONNECTDATA& item) { return item.pUnk; }
    static IUnknown* Unknown(IConnectionPoint* item) { return item; }

    std::vector<Item> m_items;
    size_t m_position;
};

template <class Interface, class Item>
HRESULT MakeEnumerator(const std::vector<Item>& items, Interface** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    auto* enumerator = new (std::nothrow) ListEnumerator<Interface, Item>(items);
    if (enumerator == nullptr) return E_OUTOFMEMORY;
    enumerator->AddRef();
    *out = enumerator;
    return S_OK;
}

}  // namespace

ConnectionSinks::~ConnectionSinks() { Clear(); }

HRESULT ConnectionSinks::Advise(REFIID iid, IUnknown* sink, DWORD* cookie) {
    if (sink == nullptr || cookie == nullptr) return E_POINTER;
    *cookie = 0;
    IUnknown* face = nullptr;
    // The reference that QueryInterface adds becomes the list's own, so no AddRef follows.
    if (FAILED(sink->QueryInterface(iid, reinterpret_cast<void**>(&face))) || face == nullptr)
        return CONNECT_E_CANNOTCONNECT;
    // A freed slot is reused: with cookies 1, 2 and 3 given out, Unadvise(2) makes the next Advise
    // answer 2 again. A client must therefore drop a cookie once it is disconnected.
    auto empty = std::find(m_slots.begin(), m_slots.end(), nullptr);
    if (empty == m_slots.end()) {
        m_slots.push_back(face);
        empty = m_slots.end() - 1;
    } else {
        *empty = face;
    }
    *cookie = static_cast<DWORD>(empty - m_slots.begin()) + 1;
    return S_OK;
}

HRESULT ConnectionSinks::Unadvise(DWORD cookie) {
    if (cookie == 0 || cookie > m_slots.size() || m_slots[cookie - 1] == nullptr) return CONNECT_E_NOCONNECTION;
    IUnknown* sink = m_slots[cookie - 1];
    // The slot is emptied before the release, because the release may run sink code that calls
    // back into this list.
    m_slots[cookie - 1] = nullptr;
    sink->Release();
    return S_OK;
}

HRESULT ConnectionSinks::Enumerate(IEnumConnections** connections) const {
    std::vector<CONNECTDATA> list;
    // Gaps are left out but the cookies keep their slot numbers: slots {A, null, C} list as
    // cookies 1 and 3.
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i] != nullptr) list.push_back({m_slots[i], static_cast<DWORD>(i + 1)});
    return MakeConnectionEnumerator(list, connections);
}

void ConnectionSinks::Clear() {
    // Taken out first: a sink's release may reach this list again.
    std::vector<IUnknown*> slots;
    slots.swap(m_slots);
    for (IUnknown* sink : slots)
        if (sink != nullptr) sink->Release();
}

HRESULT MakeConnectionEnumerator(const std::vector<CONNECTDATA>& connections, IEnumConnections** out) {
    return MakeEnumerator<IEnumConnections>(connections, out);
}

HRESULT MakeConnectionPointEnumerator(const std::vector<IConnectionPoint*>& points, IEnumConnectionPoints** out) {
    return MakeEnumerator<IEnumConnectionPoints>(points, out);
}

}  // namespace platform::com
