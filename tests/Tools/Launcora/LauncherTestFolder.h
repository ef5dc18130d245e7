#pragma once
// What the launcher's run tests share: the extension of this build's
// archives, and a fixture whose suite works in a fresh folder of its own and
// whose tests return to the folder they started in (a run changes into the
// program's folder).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace launcher_tests {

#ifdef VODOROR_PLAYER
constexpr const char* kArchiveExtension = ".cas";
#else
constexpr const char* kArchiveExtension = ".car";
#endif

class LauncherFolderTest : public testing::Test {
protected:
    // Makes the suite's folder afresh: "ozmar-<tag>-<process id>" in the
    // temporary folder.
    static void MakeFolder(const std::string& tag) {
        folder_ = std::filesystem::temp_directory_path() / ("ozmar-" + tag + "-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(folder_); }
    void SetUp() override { start_ = std::filesystem::current_path(); }
    void TearDown() override { std::filesystem::current_path(start_); }

    static inline std::filesystem::path folder_;
    std::filesystem::path start_;
};

}  // namespace launcher_tests
