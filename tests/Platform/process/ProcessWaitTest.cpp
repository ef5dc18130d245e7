// Waiting for a process to end, running a program to its end, and the
// process scan.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <thread>
#include <utility>

#include "Platform/process/DetachedProcess.h"
#include "Platform/process/Process.h"
#include "Platform/process/ProcessScan.h"
#include "tests/support/TempFolder.h"

namespace {

using Clock = std::chrono::steady_clock;

TEST(ProcessWait, ReturnsWhenTheProcessEndsAndAtOnceWithoutOne) {
    // Timed from before the start: the process may sleep part of its time
    // before this thread runs again.
    const auto start = Clock::now();
    int32_t pid = 0;
    ASSERT_TRUE(platform::SpawnDetached("/bin/sleep", {"0.3"}, pid));
    EXPECT_TRUE(platform::WaitForProcessEnd(pid));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(200));
    // No such process (ids above pid_max are never handed out), and none
    // at all: the waits answer at once, where a wait for the process would
    // never end.  A minute is only how long the test waits for an answer.
    auto answers = std::make_shared<std::promise<std::pair<bool, bool>>>();
    std::future<std::pair<bool, bool>> answered = answers->get_future();
    std::thread([answers] {
        answers->set_value({platform::WaitForProcessEnd(0x3FFFFFFF), platform::WaitForProcessEnd(0)});
    }).detach();
    ASSERT_EQ(answered.wait_for(std::chrono::seconds(60)), std::future_status::ready)
        << "a wait for no process did not return";
    EXPECT_EQ(answered.get(), std::make_pair(true, true));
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
