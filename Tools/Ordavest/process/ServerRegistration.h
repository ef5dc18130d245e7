#pragma once
// The server's registry entries under HKEY_CLASSES_ROOT, as the five
// registration scripts of the program write them:
//   100  the application: AppID\{A78B5AC2-...} and AppID\Ordavest.EXE;
//   101  ADOEngine, 102 ADODatabase, 103 ADOTable, 104 ADOQuery: both
//        ProgID keys and the class key with its server, ProgIDs, type
//        library id and application id.
// Registering writes a class key afresh (the old one is deleted whole
// first); removal deletes what the scripts wrote and keeps the keys AppID
// and CLSID themselves.  There is no type library file to register.
#include <string>

#include "Platform/com/Unknown.h"

namespace ordavest {

constexpr int kAppScript = 100;
constexpr int kFirstClassScript = 101;
constexpr int kLastClassScript = 104;

// Runs one script (100 to 104) in registration or removal mode.
// `programPath` is the LocalServer32 of a class script.  S_OK, E_INVALIDARG
// for another id, or the failing registry call as an HRESULT.
HRESULT UpdateRegistryFromResource(int script, bool doRegister, const std::string& programPath);

// The class scripts 101 to 104 in registration mode; stops at the first
// failure and answers it.
HRESULT RegisterServer(const std::string& programPath);
// The class scripts 101 to 104 in removal mode; every script runs, the
// first failure is answered.
HRESULT UnregisterServer();

// The full path of the running program.
std::string ServerProgramPath();

}  // namespace ordavest
