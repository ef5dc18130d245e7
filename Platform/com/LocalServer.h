#pragma once
// Activation of classes whose server runs as a process of its own.  The
// platform knows no such server by itself: a client library that can reach
// one registers an activator for the class, and CoCreateInstance with
// CLSCTX_LOCAL_SERVER in its context hands the request to it (after the
// in-process contexts, when the context holds those too, found nothing).
#include <string>

#include "Platform/com/Unknown.h"

namespace platform::com {

// Creates a new object of the class in its server and answers `riid` of it
// in *ppv (null on failure).
using LocalServerActivator = HRESULT (*)(REFCLSID clsid, REFIID riid, void** ppv);

// Registers (or with null removes) the activator of a class; the last one
// registered for a class counts.  E_INVALIDARG for CLSID_NULL.
HRESULT RegisterLocalServerActivator(REFCLSID clsid, LocalServerActivator activator);

// The activator of a class, or null.
LocalServerActivator FindLocalServerActivator(REFCLSID clsid);

// The native path of the class's local-server program from
// HKEY_CLASSES_ROOT\CLSID\{...}\LocalServer32 (surrounding double quotes
// removed); empty when the class has none.
std::string LocalServerProgram(REFCLSID clsid);

}  // namespace platform::com

// The result when a local server's program could not be started or did not
// answer in time.
constexpr HRESULT CO_E_SERVER_EXEC_FAILURE = static_cast<HRESULT>(0x80080005u);
// A call whose connection broke while it ran answers
// HRESULT_FROM_WIN32(RPC_S_CALL_FAILED) (0x800706BE); calls on a connection
// that broke before answer RPC_E_DISCONNECTED.
constexpr DWORD RPC_S_CALL_FAILED = 1726;
constexpr HRESULT RPC_E_DISCONNECTED = static_cast<HRESULT>(0x80010108u);
constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);
