#pragma once
// Connection points: an object (the container) offers outgoing interfaces
// through connection points, and a client connects its sink to one of them
// (Advise) and later disconnects it by the cookie it was given (Unadvise).
// The four interfaces keep the Windows slot order and ids, with the
// CONNECT_E_* results.
//
// ConnectionSinks is the sink list a connection point keeps: a growable
// array whose removed slots stay empty, so that a cookie (slot index + 1)
// stays valid while other sinks come and go.  It holds one reference on each
// stored sink.  MakeConnectionEnumerator and MakeConnectionPointEnumerator
// make the standard enumerators over a snapshot (each holds references on
// what it lists and hands out references of its own).
//
// Thread rules: none of these classes locks; a container and its points
// are used from one thread at a time (the owner's).
#include <vector>

#include "Platform/com/Unknown.h"
#include "Platform/win32/WinTypes.h"

constexpr HRESULT CONNECT_E_NOCONNECTION = static_cast<HRESULT>(0x80040200u);
constexpr HRESULT CONNECT_E_ADVISELIMIT = static_cast<HRESULT>(0x80040201u);
constexpr HRESULT CONNECT_E_CANNOTCONNECT = static_cast<HRESULT>(0x80040202u);
constexpr HRESULT CONNECT_E_OVERRIDDEN = static_cast<HRESULT>(0x80040203u);

inline constexpr IID IID_IConnectionPointContainer = platform::GuidFromText("{B196B284-BAB4-101A-B69C-00AA00341D07}");
inline constexpr IID IID_IEnumConnectionPoints = platform::GuidFromText("{B196B285-BAB4-101A-B69C-00AA00341D07}");
inline constexpr IID IID_IConnectionPoint = platform::GuidFromText("{B196B286-BAB4-101A-B69C-00AA00341D07}");
inline constexpr IID IID_IEnumConnections = platform::GuidFromText("{B196B287-BAB4-101A-B69C-00AA00341D07}");

struct IConnectionPoint;
struct IConnectionPointContainer;

// One connection as the enumerator lists it; pUnk carries a reference for
// the caller.
struct CONNECTDATA {
    IUnknown* pUnk;
    DWORD dwCookie;
};

struct IEnumConnections : IUnknown {
    // Fills up to count records; S_FALSE when fewer were left.
    virtual HRESULT STDMETHODCALLTYPE Next(ULONG count, CONNECTDATA* items, ULONG* fetched) = 0;
    virtual HRESULT STDMETHODCALLTYPE Skip(ULONG count) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
    virtual HRESULT STDMETHODCALLTYPE Clone(IEnumConnections** copy) = 0;

protected:
    ~IEnumConnections() = default;
};

struct IEnumConnectionPoints : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Next(ULONG count, IConnectionPoint** items, ULONG* fetched) = 0;
    virtual HRESULT STDMETHODCALLTYPE Skip(ULONG count) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
    virtual HRESULT STDMETHODCALLTYPE Clone(IEnumConnectionPoints** copy) = 0;

protected:
    ~IEnumConnectionPoints() = default;
};

struct IConnectionPoint : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** container) = 0;
    virtual HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) = 0;
    virtual HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** connections) = 0;

protected:
    ~IConnectionPoint() = default;
};

struct IConnectionPointContainer : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** points) = 0;
    // CONNECT_E_NOCONNECTION (and null) for an interface it has no point for.
    virtual HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** point) = 0;

protected:
    ~IConnectionPointContainer() = default;
};

template <>
struct platform::com::InterfaceTraits<IConnectionPointContainer>
    : platform::com::InterfaceIs<IID_IConnectionPointContainer> {};
template <>
struct platform::com::InterfaceTraits<IEnumConnectionPoints> : platform::com::InterfaceIs<IID_IEnumConnectionPoints> {
};
template <>
struct platform::com::InterfaceTraits<IConnectionPoint> : platform::com::InterfaceIs<IID_IConnectionPoint> {};
template <>
struct platform::com::InterfaceTraits<IEnumConnections> : platform::com::InterfaceIs<IID_IEnumConnections> {};

namespace platform::com {

class ConnectionSinks {
public:
    ConnectionSinks() = default;
    // Releases every stored sink.
    ~ConnectionSinks();
    ConnectionSinks(const ConnectionSinks&) = delete;
    ConnectionSinks& operator=(const ConnectionSinks&) = delete;

    // Queries sink for iid and stores what it answers (the first empty slot,
    // else a new one); *cookie = slot + 1.  E_POINTER for a null sink or
    // cookie; CONNECT_E_CANNOTCONNECT when the sink lacks the interface.
    HRESULT Advise(REFIID iid, IUnknown* sink, DWORD* cookie);
    // Releases the sink of the cookie and empties its slot;
    // CONNECT_E_NOCONNECTION when the cookie names no stored sink.
    HRESULT Unadvise(DWORD cookie);
    // The slots, empty ones null, in order.  No references are added.
    const std::vector<IUnknown*>& Slots() const { return m_slots; }
    // A new enumerator over the stored sinks (references of its own).
    HRESULT Enumerate(IEnumConnections** connections) const;
    // Releases every stored sink and forgets the slots.
    void Clear();

private:
    std::vector<IUnknown*> m_slots;
};

// An enumerator over the given connections (pUnk may not be null); it adds
// a reference of its own to each.  E_POINTER for a null out.
HRESULT MakeConnectionEnumerator(const std::vector<CONNECTDATA>& connections, IEnumConnections** out);
// An enumerator over the given points; it adds a reference to each.
HRESULT MakeConnectionPointEnumerator(const std::vector<IConnectionPoint*>& points, IEnumConnectionPoints** out);

}  // namespace platform::com
