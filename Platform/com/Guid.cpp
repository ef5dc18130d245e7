#include "Platform/com/Guid.h"

#include "Platform/com/ClassRegistry.h"
#include "Platform/text/Cp1252.h"

namespace platform {

std::string GuidToString(const GUID& guid) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text = "{00000000-0000-0000-0000-000000000000}";
    // The positions of the hex digits in the text, byte by byte: Data1,
    // Data2 and Data3 most significant first, then the 8 bytes of Data4.
    auto put = [&](std::size_t at, uint32_t value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value >>= 4) text[at + i] = kHex[value & 0xF];
    };
    put(1, guid.Data1, 8);
    put(10, guid.Data2, 4);
    put(15, guid.Data3, 4);
    put(20, guid.Data4[0], 2);
    put(22, guid.Data4[1], 2);
    for (int i = 2; i < 8; ++i) put(25 + 2 * (i - 2), guid.Data4[i], 2);
    return text;
}

}  // namespace platform

namespace {

// Wide text as the 8-bit text that the parsers read; a character outside
// Windows-1252 becomes '?', which no GUID text or ProgID holds.
std::string Narrow(LPCOLESTR text) { return platform::Utf16ToCp1252(text); }

}  // namespace

HRESULT CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid) {
    if (!pclsid) return E_INVALIDARG;
    *pclsid = CLSID_NULL;
    if (!lpsz) return S_OK;
    const std::string text = Narrow(lpsz);
    if (!text.starts_with('{')) return platform::com::ClsidFromProgId(text, *pclsid);
    const std::optional<GUID> guid = platform::ParseGuid(text);
    if (!guid) return CO_E_CLASSSTRING;
    *pclsid = *guid;
    return S_OK;
}

HRESULT IIDFromString(LPCOLESTR lpsz, LPIID lpiid) {
    if (!lpiid) return E_INVALIDARG;
    *lpiid = IID_NULL;
    if (!lpsz) return S_OK;
    const std::optional<GUID> guid = platform::ParseGuid(Narrow(lpsz));
    if (!guid) return E_INVALIDARG;
    *lpiid = *guid;
    return S_OK;
}

int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax) {
    const std::string text = platform::GuidToString(rguid);
    const int size = static_cast<int>(text.size()) + 1;
    if (!lpsz || cchMax < size) return 0;
    for (std::size_t i = 0; i < text.size(); ++i) lpsz[i] = static_cast<OLECHAR>(text[i]);
    lpsz[text.size()] = 0;
    return size;
}

HRESULT StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz) {
    if (!lplpsz) return E_INVALIDARG;
    *lplpsz = platform::com::AllocWideString(platform::GuidToString(rclsid));
    return *lplpsz ? S_OK : E_OUTOFMEMORY;
}

HRESULT StringFromIID(REFIID rclsid, LPOLESTR* lplpsz) { return StringFromCLSID(rclsid, lplpsz); }
