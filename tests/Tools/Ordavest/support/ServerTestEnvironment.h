#pragma once
// Points the registry stores, the lock folder (where the named mutexes and
// the server's socket live) and the log folder of this process at a fresh
// temporary folder for the lifetime of a test.
#include <string>

#include "Platform/registry/Registry.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace ordavesttest {

// The registry key of the engine's class, under HKEY_CLASSES_ROOT.
constexpr const char* kEngineKey = "CLSID\\{A78B5AD0-32D4-11D3-BE38-0000B49D9A3F}";

class ServerTestEnvironment {
public:
    ServerTestEnvironment()
        : machine_("OZMAR_MACHINE_REGISTRY", (folder_ / "machine.reg").c_str()),
          user_("OZMAR_USER_REGISTRY", (folder_ / "user.reg").c_str()),
          runtime_("XDG_RUNTIME_DIR", folder_.path().c_str()),
          state_("XDG_STATE_HOME", (folder_ / "state").c_str()) {}

    const testsupport::TempFolder& folder() const { return folder_; }

    // The default value (name "") or a named value of a key of
    // HKEY_CLASSES_ROOT; nothing when the key or value is missing.
    static bool ReadClassesValue(const std::string& path, const char* name, std::string& value) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
        char data[4096] = {};
        DWORD size = sizeof data - 1;
        DWORD type = 0;
        const LONG error = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
        RegCloseKey(key);
        if (error != ERROR_SUCCESS) return false;
        value.assign(data);
        return true;
    }
    static bool ClassesKeyExists(const std::string& path) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
        RegCloseKey(key);
        return true;
    }

private:
    testsupport::TempFolder folder_;
    testsupport::ScopedEnv machine_;
    testsupport::ScopedEnv user_;
    testsupport::ScopedEnv runtime_;
    testsupport::ScopedEnv state_;
};

}  // namespace ordavesttest
