#pragma once
// Tests of the client's server start: a fresh folder holds the socket, the
// registry stores and a small script that stands in for the server program
// (it notes its arguments in "<script>.args"), with no connection of the
// process before or after the test.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>

#include "Interfaces/Ordavest.h"
#include "Platform/com/Guid.h"
#include "Platform/registry/Registry.h"
#include "Tools/Ordavest/client/OrdavestClient.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace ordavesttest {

class ScriptedServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ordavest::client::ForgetCurrentConnection();
        script_ = folder_ / "fake-server";
        testsupport::WriteFile(script_, "#!/bin/sh\necho \"$@\" > \"$0.args\"\n");
        chmod(script_.c_str(), 0700);
    }
    void TearDown() override { ordavest::client::ForgetCurrentConnection(); }

    // Names the script as ADOEngine's local server.
    void RegisterScript() {
        HKEY key = nullptr;
        const std::string path = "CLSID\\" + platform::GuidToString(CLSID_ADOEngine) + "\\LocalServer32";
        ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const std::string value = "\"" + script_ + "\"";
        ASSERT_EQ(RegSetValueExA(key, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                 static_cast<DWORD>(value.size() + 1)),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }

    bool ScriptRan() const { return !testsupport::ReadFile(script_ + ".args").empty(); }

    // Waits (up to 10 s) until the script has run.
    bool WaitForScript() const {
        for (int i = 0; i < 5000 && !ScriptRan(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return ScriptRan();
    }

    testsupport::TempFolder folder_;
    testsupport::ScopedEnv runtime_{"XDG_RUNTIME_DIR", folder_.path().c_str()};
    testsupport::ScopedEnv machine_{"OZMAR_MACHINE_REGISTRY", (folder_ / "machine.reg").c_str()};
    testsupport::ScopedEnv user_{"OZMAR_USER_REGISTRY", (folder_ / "user.reg").c_str()};
    std::string script_;
};

}  // namespace ordavesttest
