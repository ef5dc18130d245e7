// Linked into a test program, this gives the program, and the programs it
// starts, a lock folder of its own: XDG_RUNTIME_DIR names a fresh private
// folder (0700, as the platform's named locks want it) for the program's
// life.  The named mutexes of the launchers it runs (the starter and server
// locks) then meet no other test program's, so ctest may run such programs
// side by side.  A test that wants no XDG_RUNTIME_DIR removes it for the
// program it starts.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

class PrivateLockFolder : public ::testing::Environment {
public:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "ozmar-run-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << pattern;
        folder_ = pattern;
        ::setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    }
    void TearDown() override {
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }

private:
    std::filesystem::path folder_;
};

[[maybe_unused]] ::testing::Environment* const kPrivateLockFolder =
    ::testing::AddGlobalTestEnvironment(new PrivateLockFolder);

}  // namespace
