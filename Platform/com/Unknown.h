#pragma once
// The base of the component interfaces: result codes, GUIDs and interface
// ids, IUnknown with the Windows slot order (QueryInterface, AddRef,
// Release) so that interfaces derived from it keep their documented vtable
// layout, and IClassFactory.
#include <cstdint>
#include <optional>
#include <string_view>

#include "Platform/win32/WinTypes.h"

#define STDMETHODCALLTYPE

typedef int32_t HRESULT;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT OLE_E_ADVISENOTSUPPORTED = static_cast<HRESULT>(0x80040003u);
constexpr HRESULT DV_E_FORMATETC = static_cast<HRESULT>(0x80040064u);
constexpr HRESULT DV_E_TYMED = static_cast<HRESULT>(0x80040069u);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);
constexpr HRESULT REGDB_E_WRITEREGDB = static_cast<HRESULT>(0x80040151u);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3u);
constexpr HRESULT RPC_E_CHANGED_MODE = static_cast<HRESULT>(0x80010106u);

// A Windows error code as a result code (facility 7); 0 stays S_OK.
constexpr HRESULT HRESULT_FROM_WIN32(uint32_t error) {
    return error == 0 ? S_OK : static_cast<HRESULT>((error & 0x0000FFFFu) | (7u << 16) | 0x80000000u);
}
constexpr HRESULT CO_E_DLLNOTFOUND = static_cast<HRESULT>(0x800401F8u);
constexpr HRESULT CO_E_ERRORINDLL = static_cast<HRESULT>(0x800401F9u);

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// Wide text of the component functions: 16-bit units (UTF-16), the same
// form as the wide text of CString and WyString.
typedef unsigned short OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;

// 16 bytes, laid out as the Windows GUID.
struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16);

constexpr bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}

typedef GUID IID;
typedef GUID CLSID;
typedef IID* LPIID;
typedef CLSID* LPCLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;

constexpr bool IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }
constexpr bool IsEqualIID(REFIID a, REFIID b) { return a == b; }
constexpr bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return a == b; }

namespace platform {

// The GUID of the registry's text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
// (exactly 38 characters, hex digits in either case), or nothing when the
// text has any other form.
constexpr std::optional<GUID> ParseGuid(std::string_view text) {
    if (text.size() != 38 || text.front() != '{' || text.back() != '}') return std::nullopt;
    // Hex digits as they follow each other in the text; the dashes sit
    // between the groups of 8, 4, 4, 4 and 12 digits.
    uint8_t digits[32] = {};
    int count = 0;
    for (std::size_t i = 1; i < 37; ++i) {
        const char c = text[i];
        if (i == 9 || i == 14 || i == 19 || i == 24) {
            if (c != '-') return std::nullopt;
        } else if (c >= '0' && c <= '9') {
            digits[count++] = static_cast<uint8_t>(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            digits[count++] = static_cast<uint8_t>(c - 'A' + 10);
        } else if (c >= 'a' && c <= 'f') {
            digits[count++] = static_cast<uint8_t>(c - 'a' + 10);
        } else {
            return std::nullopt;
        }
    }
    auto value = [&digits](int first, int n) {
        uint32_t v = 0;
        for (int i = first; i < first + n; ++i) v = v << 4 | digits[i];
        return v;
    };
    GUID guid{value(0, 8), static_cast<uint16_t>(value(8, 4)), static_cast<uint16_t>(value(12, 4)), {}};
    for (int i = 0; i < 8; ++i) guid.Data4[i] = static_cast<uint8_t>(value(16 + 2 * i, 2));
    return guid;
}

// A GUID constant from its text form; malformed text does not compile:
//   inline constexpr IID IID_IThing = platform::GuidFromText("{...}");
consteval GUID GuidFromText(std::string_view text) {
    const std::optional<GUID> guid = ParseGuid(text);
    if (!guid) throw "malformed GUID text";
    return *guid;
}

}  // namespace platform

inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr IID IID_NULL = GUID_NULL;
inline constexpr CLSID CLSID_NULL = GUID_NULL;

inline constexpr IID IID_IUnknown = platform::GuidFromText("{00000000-0000-0000-C000-000000000046}");
inline constexpr IID IID_IClassFactory = platform::GuidFromText("{00000001-0000-0000-C000-000000000046}");

struct IUnknown {
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) = 0;
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE Release() = 0;

protected:
    // Objects end through Release, never through a delete of the interface.
    ~IUnknown() = default;
};

// The class object of a creatable class: slots 3 and 4 after IUnknown's.
struct IClassFactory : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) = 0;
    virtual HRESULT STDMETHODCALLTYPE LockServer(BOOL fLock) = 0;

protected:
    ~IClassFactory() = default;
};

namespace platform::com {

// What the object base (ComObject.h) knows of an interface: its id and the
// interface it extends.  Declared next to every interface:
//   template <> struct platform::com::InterfaceTraits<IThing> : platform::com::InterfaceIs<IID_IThing> {};
// An interface that extends another names it as second argument.
template <class Interface>
struct InterfaceTraits;

template <const IID& kIid, class Extends = IUnknown>
struct InterfaceIs {
    static constexpr const IID& iid = kIid;
    using Base = Extends;
};

}  // namespace platform::com

template <>
struct platform::com::InterfaceTraits<IClassFactory> : platform::com::InterfaceIs<IID_IClassFactory> {};

// Where a class's objects may run.  Every class of the registry is an
// in-process server.
constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
constexpr DWORD CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
constexpr DWORD CLSCTX_ALL = CLSCTX_INPROC | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
