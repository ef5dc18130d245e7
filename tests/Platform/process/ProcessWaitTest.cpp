// Waiting for a process to end, running a program to its end, and the
// process scan.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "Platform/process/DetachedProcess.h"
#include "Platform/process/Process.h"
#include "Platform/process/ProcessScan.h"
#include "tests/support/TempFolder.h"

namespace {

using Clock = std::chrono::steady_clock;

TEST(ProcessWait, ReturnsWhenTheProcessEndsAndAtOnceWithoutOne) {
    int32_t pid = 0;
    ASSERT_TRUE(platform::SpawnDetached("/bin/sleep", {"0.3"}, pid));
    const auto start = Clock::now();
    EXPECT_TRUE(platform::WaitForProcessEnd(pid));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(200));
    // No such process (ids above pid_max are never handed out).
    const auto again = Clock::now();
    EXPECT_TRUE(platform::WaitForProcessEnd(0x3FFFFFFF));
    EXPECT_TRUE(platform::WaitForProcessEnd(0));
    EXPECT_LT(Clock::now() - again, std::chrono::milliseconds(100));
}

TEST(ProcessWait, RunsAProgramToItsEnd) {
    testsupport::TempFolder temp;
    const std::string marker = temp / "done";
    EXPECT_TRUE(platform::RunProgramToEnd("/bin/sh", {"-c", "sleep 0.1; echo \"$0\" > \"$1\"", "arg", marker}));
    EXPECT_EQ(testsupport::ReadFile(marker), "arg\n");
    EXPECT_FALSE(platform::RunProgramToEnd("sh", {}));
    EXPECT_FALSE(platform::RunProgramToEnd(temp / "missing", {}));
}

TEST(ProcessScan, ListsExecutableBaseNames) {
    const std::vector<std::string> names = platform::RunningProcessImageNames();
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").filename().string();
    EXPECT_NE(std::find(names.begin(), names.end(), self), names.end());
    EXPECT_EQ(std::string(GetCommandLineA()).find(self) == std::string::npos, false);
}

}  // namespace
