// Every test of the installer runs with the account's lock folder, the
// state folder (logs) and the registry stores in one temporary folder of
// the test program, so that the setup-status socket and the named mutexes
// meet no other program's.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "tests/support/TempFolder.h"

namespace {

class PrivateFolders : public ::testing::Environment {
public:
    void SetUp() override {
        const std::string runtime = temp_ / "run";
        ::mkdir(runtime.c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        ::setenv("XDG_STATE_HOME", (temp_ / "state").c_str(), 1);
        ::setenv("OZMAR_MACHINE_REGISTRY", (temp_ / "machine.reg").c_str(), 1);
        ::setenv("OZMAR_USER_REGISTRY", (temp_ / "user.reg").c_str(), 1);
    }

private:
    testsupport::TempFolder temp_;
};

[[maybe_unused]] ::testing::Environment* const kPrivateFolders =
    ::testing::AddGlobalTestEnvironment(new PrivateFolders);

}  // namespace
