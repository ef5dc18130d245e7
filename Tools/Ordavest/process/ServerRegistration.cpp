/*
 * Writes and deletes the server's keys under HKEY_CLASSES_ROOT from a table compiled into the
 * program. UpdateRegistryFromResource picks the application script or a row of that table, and the
 * work goes through SetText and DeleteTree, which turn registry errors into HRESULTs. Registering
 * stops at the first failure, while removal tries every key and reports the first failure
 * afterwards. RegisterServer and UnregisterServer cover the class scripts only.
 */
#include "Tools/Ordavest/process/ServerRegistration.h"

#include <vector>

#include "Platform/process/Process.h"
#include "Platform/qvimage/RegistryKeys.h"
#include "Platform/registry/Registry.h"

namespace ordavest {

namespace {

constexpr const char* kAppId = "{A78B5AC2-32D4-11D3-BE38-0000B49D9A3F}";
constexpr const char* kTypeLibId = "{A78B5AC1-32D4-11D3-BE38-0000B49D9A3F}";

struct ClassScript {
    int id;
    const char* clsid;
    const char* description;
    const char* progId;
    const char* versionIndependentProgId;
};

// The ids must cover kFirstClassScript to kLastClassScript without a gap: the loops below ask for
// each number, and an id with no row gives E_INVALIDARG.
constexpr ClassScript kClassScripts[] = {
    {101, "{A78B5AD0-32D4-11D3-BE38-0000B49D9A3F}", "ADOEngine Class", "Ordavest.ADOEngine.1", "Ordavest.ADOEngine"},
    {102, "{A78B5AD2-32D4-11D3-BE38-0000B49D9A3F}", "ADODatabase Class", "Ordavest.ADODatabase.1",
     "Ordavest.ADODatabase"},
    {103, "{A78B5AD4-32D4-11D3-BE38-0000B49D9A3F}", "ADOTable Class", "Ordavest.ADOTable.1", "Ordavest.ADOTable"},
    {104, "{A78B5AD6-32D4-11D3-BE38-0000B49D9A3F}", "ADOQuery Class", "Ordavest.ADOQuery.1", "Ordavest.ADOQuery"},
};

HRESULT FromRegistryError(LONG error) { return HRESULT_FROM_WIN32(static_cast<uint32_t>(error)); }

// Sets a string value of a key of HKEY_CLASSES_ROOT, making the key when it
// is missing; a null value name only makes the key.
HRESULT SetText(const std::string& path, const char* valueName, const char* text) {
    HKEY key = nullptr;
    LONG error = RegCreateKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                 nullptr, &key, nullptr);
    if (error != ERROR_SUCCESS) return FromRegistryError(error);
    if (valueName != nullptr) {
        // REG_SZ data is stored with its terminating zero, hence the extra 1: "Ordavest" is
        // written as 9 bytes.
        const std::string value(text);
        error = RegSetValueExA(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                               static_cast<DWORD>(value.size() + 1));
    }
    // Reached whether or not the value was written, so the key is closed on both paths.
    // ERROR_SUCCESS is 0, which converts to S_OK.
    RegCloseKey(key);
    return FromRegistryError(error);
}

// Deletes a key of HKEY_CLASSES_ROOT with everything below it; a missing
// key is no failure.
HRESULT DeleteTree(const std::string& path) {
    const LONG error = DeleteKeyAndAllSubkeys(HKEY_CLASSES_ROOT, path.c_str());
    if (error == ERROR_FILE_NOT_FOUND) return S_OK;
    return FromRegistryError(error);
}

// The callers pass a braced list of calls, so each deletion has already run, in order, before the
// first result is looked at; one failure does not keep the other keys from being deleted.
HRESULT FirstFailure(const std::vector<HRESULT>& results) {
    for (HRESULT hr : results)
        if (FAILED(hr)) return hr;
    return S_OK;
}

HRESULT RunAppScript(bool doRegister) {
    const std::string appIdKey = std::string("AppID\\") + kAppId;
    if (!doRegister) return FirstFailure({DeleteTree(appIdKey), DeleteTree("AppID\\Ordavest.EXE")});
    HRESULT hr = SetText(appIdKey, "", "Ordavest");
    if (SUCCEEDED(hr)) hr = SetText("AppID\\Ordavest.EXE", "AppID", kAppId);
    return hr;
}

HRESULT RunClassScript(const ClassScript& script, bool doRegister, const std::string& programPath) {
    const std::string classKey = std::string("CLSID\\") + script.clsid;
    const std::string progId = script.progId;
    const std::string independent = script.versionIndependentProgId;
    if (!doRegister) return FirstFailure({DeleteTree(progId), DeleteTree(independent), DeleteTree(classKey)});

    // The class key is written afresh, nothing of an older registration stays.
    HRESULT hr = DeleteTree(classKey);
    // An empty name writes the key's default value and a null name makes only the key, as for
    // Programmable. The pairs hold bare pointers, so the strings behind them must live until the
    // loop ends.
    const std::pair<std::string, std::pair<const char*, const char*>> steps[] = {
        {progId, {"", script.description}},
        {progId + "\\CLSID", {"", script.clsid}},
        {independent, {"", script.description}},
        {independent + "\\CLSID", {"", script.clsid}},
        {independent + "\\CurVer", {"", script.progId}},
        {classKey, {"", script.description}},
        {classKey + "\\ProgID", {"", script.progId}},
        {classKey + "\\VersionIndependentProgID", {"", script.versionIndependentProgId}},
        {classKey + "\\Programmable", {nullptr, nullptr}},
        {classKey + "\\LocalServer32", {"", programPath.c_str()}},
        {classKey + "\\TypeLib", {"", kTypeLibId}},
        {classKey, {"AppID", kAppId}},
    };
    for (const auto& [path, value] : steps) {
        // Also catches a failed deletion of the old class key: hr is then a failure before the
        // first step, and nothing is written.
        if (FAILED(hr)) break;
        hr = SetText(path, value.first, value.second);
    }
    return hr;
}

}  // namespace

HRESULT UpdateRegistryFromResource(int script, bool doRegister, const std::string& programPath) {
    if (script == kAppScript) return RunAppScript(doRegister);
    for (const ClassScript& entry : kClassScripts) {
        if (entry.id == script) return RunClassScript(entry, doRegister, programPath);
    }
    return E_INVALIDARG;
}

HRESULT RegisterServer(const std::string& programPath) {
    for (int script = kFirstClassScript; script <= kLastClassScript; ++script) {
        const HRESULT hr = UpdateRegistryFromResource(script, true, programPath);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT UnregisterServer() {
    HRESULT first = S_OK;
    for (int script = kFirstClassScript; script <= kLastClassScript; ++script) {
        const HRESULT hr = UpdateRegistryFromResource(script, false, std::string());
        // Keeps the first failure and goes on: if 102 and 104 fail, the answer is that of 102.
        if (FAILED(hr) && SUCCEEDED(first)) first = hr;
    }
    return first;
}

std::string ServerProgramPath() {
    std::string path(4096, '\0');
    const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // The call returns the length without the terminator, 0 on failure, and the full buffer size
    // when the path was cut off. A result of 4096 is therefore treated like a failure, and both
    // give an empty string.
    path.resize(length < path.size() ? length : 0);
    return path;
}

}  // namespace ordavest
