#pragma once
// The process-wide class registry: creatable classes by class id and ProgID,
// their class objects, and the component library calls around them (thread
// initialisation, task memory).  Every class is an in-process server whose
// class object was registered from inside the process; registrations live
// in memory for the life of the process.  All calls are thread-safe.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/com/Unknown.h"

namespace platform::com {

// What the registry records of a class besides its class object, as the
// system registry would hold it under the class id and ProgID keys.
struct ClassInfo {
    CLSID clsid = CLSID_NULL;
    // Versioned ProgID ("QVFilter.Sepia.1"); empty when the class has none.
    std::string progId{};
    // Version-independent ProgID ("QVFilter.Sepia"), whose CurVer is progId;
    // empty when the class has none.
    std::string versionIndependentProgId{};
    std::string description{};
};

// Enters the class with its class object (the registry holds a reference),
// replacing an earlier registration of the same class id.  A ProgID names
// the class registered with it last, as a rewritten registry key would.
// E_INVALIDARG for a null factory or CLSID_NULL.
HRESULT RegisterClassObject(const ClassInfo& info, IClassFactory* factory);
// Removes the class and the ProgIDs that still name it, and releases its
// class object; REGDB_E_CLASSNOTREG when the class is not registered.
HRESULT UnregisterClassObject(REFCLSID clsid);
// The registration of a class, or nothing.
std::optional<ClassInfo> FindClass(REFCLSID clsid);

// The class id that a ProgID names (without regard to ASCII letter case); a
// version-independent ProgID names the class of its CurVer.
// CO_E_CLASSSTRING when no class has the ProgID.
HRESULT ClsidFromProgId(std::string_view progId, CLSID& clsid);
// The versioned ProgID of a class; empty when the class is not registered or
// has none.
std::string ProgIdFromClsid(REFCLSID clsid);

// A class object that creates objects with a creation function.  It refuses
// aggregation (CLASS_E_NOAGGREGATION); LockServer answers S_OK, since a class
// registered from inside the process never unloads.  Answered with one
// reference, which the caller owns.
using CreateFunction = HRESULT (*)(REFIID riid, void** ppv);
IClassFactory* CreateClassFactory(CreateFunction create);

// Windows-1252 text as wide text (with terminator) in a block from
// CoTaskMemAlloc; null when the memory cannot be had.
LPOLESTR AllocWideString(std::string_view text);

}  // namespace platform::com

constexpr DWORD COINIT_MULTITHREADED = 0x0;
constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
constexpr DWORD COINIT_DISABLE_OLE1DDE = 0x4;
constexpr DWORD COINIT_SPEED_OVER_MEMORY = 0x8;

// Initialisation is counted per thread: S_OK for the first call on a thread,
// S_FALSE for each further one, RPC_E_CHANGED_MODE (not counted) when the
// thread was initialised with the other concurrency model.  Each successful
// call is matched by one CoUninitialize.  The registry does not depend on
// it: there are no apartments, objects are called on the caller's thread.
HRESULT CoInitialize(LPVOID pvReserved);
HRESULT CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit);
void CoUninitialize();

// The class object of a registered class, queried for riid.  Only the
// in-process contexts find classes: REGDB_E_CLASSNOTREG for an unknown class
// or a context without CLSCTX_INPROC_SERVER.  *ppv is null on failure.
HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID pvReserved, REFIID riid, LPVOID* ppv);
// A new object of a registered class through its class object's
// CreateInstance; failures as CoGetClassObject, and the class object's own
// (CLASS_E_NOAGGREGATION, E_NOINTERFACE...).  *ppv is null on failure.
// With CLSCTX_LOCAL_SERVER in the context, a class found in no in-process
// context goes to its local-server activator, when one is registered
// (Platform/com/LocalServer.h); aggregation is then CLASS_E_NOAGGREGATION.
HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv);

// CO_E_CLASSSTRING for a ProgID that no class has (*lpclsid is CLSID_NULL).
HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid);
// The versioned ProgID in a block from CoTaskMemAlloc; REGDB_E_CLASSNOTREG
// (and null) when the class is not registered or has no ProgID.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID);

// Task memory is the C heap; a block of 0 bytes is a valid block.
LPVOID CoTaskMemAlloc(std::size_t cb);
void CoTaskMemFree(LPVOID pv);
