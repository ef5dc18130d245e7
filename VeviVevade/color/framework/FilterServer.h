#pragma once
// The COM server frame of the filter server: its entry points, the module
// lock count, class registration and the filter component category.
//
// The entry points have C names; the library `filter` exports them (and
// nothing else of its own, see color/server/filter.map).  DllMain's process
// attach and detach steps run when the library is loaded and unloaded.
#include <string>

#include "Platform/com/Unknown.h"
#include "Platform/registry/Registry.h"
#include "Platform/win32/WinTypes.h"

constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;
constexpr DWORD DLL_THREAD_ATTACH = 2;
constexpr DWORD DLL_THREAD_DETACH = 3;

constexpr HRESULT SELFREG_E_CLASS = static_cast<HRESULT>(0x80040201u);

extern "C" {

// Process attach: the object map, the trace log (level 1), the instance,
// OleInitialize; process detach: the module ends, OleUninitialize when the
// attach's succeeded.  TRUE for every reason.
BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
// S_OK when no object of the server lives and no LockServer lock is held.
HRESULT DllCanUnloadNow();
// The class object of an object-map class, queried for riid;
// CLASS_E_CLASSNOTAVAILABLE for any other class id.
HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv);
// Registers every object-map class (keys under HKEY_CLASSES_ROOT, the filter
// category); SELFREG_E_CLASS when keys could not be written.
HRESULT DllRegisterServer();
// Unregisters every object-map class; removes the filter category when no
// class of any server is left in it.  S_OK.
HRESULT DllUnregisterServer();
// Deletes the key `name` below `parent` with its subkeys, except subkeys
// named exactly "dd" (and the path to them), which stay.  0.
int DeleteKeyAndAllSubkeys(HKEY parent, char* name);

}  // extern "C"

// Registers (or unregisters) one filter class: the class id key with
// "InProcServer32" (the module's full path), "ProgID" and
// "VersionIndependentProgID", both ProgID keys (with "CurVer"), and the
// class's membership in the filter category.  0 in every case; *keysWritten
// (when given) tells whether every key could be written.
int RegisterFilterClass(bool doRegister, const CLSID& clsid, const char* description,
                        const char* versionIndependentProgId, const char* progId, bool* keysWritten = nullptr);

// The module lock count: every live object of the server and every
// LockServer lock.
void FilterModuleLock();
void FilterModuleUnlock();
long FilterModuleLockCount();

// The module's instance as DllMain was given it (null before the attach);
// registration writes the full path of this module.
HINSTANCE FilterModuleInstance();

namespace filter_detail {
// The path registration writes in place of the module's own when it is not
// empty (programs that run the framework without the library set it, through
// VeviVevade/testing).  Set only while nothing registers.
std::string& ModulePathOverride();
}  // namespace filter_detail
