#pragma once
// GUIDs as text: the registry's braced form "{XXXXXXXX-XXXX-XXXX-XXXX-
// XXXXXXXXXXXX}", upper-case when written, either case when read.  The
// narrow helpers (platform::ParseGuid in Unknown.h, platform::GuidToString)
// serve code whose text is 8-bit; the Windows functions take wide text.
#include <cstring>
#include <string>

#include "Platform/com/Unknown.h"

namespace platform {

// The braced, upper-case text of a GUID (38 characters).
std::string GuidToString(const GUID& guid);

// A strict order of GUIDs by their bytes, for keying ordered containers.
struct GuidLess {
    bool operator()(const GUID& a, const GUID& b) const { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }
};

}  // namespace platform

// The class id of the text: the braced form, or else a ProgID that the class
// registry knows.  Null text gives CLSID_NULL.  Malformed braced text and
// unknown ProgIDs fail with CO_E_CLASSSTRING (*pclsid is then CLSID_NULL).
HRESULT CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid);
// The interface id of the braced text; null text gives IID_NULL.  Anything
// else fails with E_INVALIDARG (*lpiid is then IID_NULL).
HRESULT IIDFromString(LPCOLESTR lpsz, LPIID lpiid);

// Writes the braced text and its terminator into lpsz; answers the number of
// units written (39), or 0 when cchMax is too small.
int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax);
// The braced text in a block from CoTaskMemAlloc, which the caller frees with
// CoTaskMemFree.
HRESULT StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz);
HRESULT StringFromIID(REFIID rclsid, LPOLESTR* lplpsz);
