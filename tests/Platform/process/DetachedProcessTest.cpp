// A detached program runs in a session of its own, with its arguments, its
// standard streams on /dev/null, and leaves no zombie when it ends.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <thread>

#include "Platform/process/DetachedProcess.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::ReadFile;

TEST(DetachedProcess, OwnSessionArgumentsAndNoZombie) {
    testsupport::TempFolder folder;
    const std::string script = folder / "child";
    testsupport::WriteFile(script,
                           "#!/bin/sh\n"
                           "cat /proc/$$/stat > \"$0.stat.tmp\"\n"
                           "readlink /proc/$$/fd/0 /proc/$$/fd/2 >> \"$0.stat.tmp\"\n"
                           "echo \"$@\" >> \"$0.stat.tmp\"\n"
                           "mv \"$0.stat.tmp\" \"$0.stat\"\n");
    chmod(script.c_str(), 0700);

    int32_t pid = 0;
    ASSERT_TRUE(platform::SpawnDetached(script, {"-Embedding", "two words"}, pid));
    std::string stat;
    for (int i = 0; i < 5000 && (stat = ReadFile(script + ".stat")).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_FALSE(stat.empty());

    // /proc/<pid>/stat: pid (name) state ppid pgrp session ...
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string state;
    long ppid = 0, group = 0, session = 0;
    fields >> state >> ppid >> group >> session;
    EXPECT_EQ(session, pid);
    EXPECT_NE(session, getsid(0));
    EXPECT_NE(stat.find("\n/dev/null\n/dev/null\n-Embedding two words\n"), std::string::npos) << stat;

    // Reaped once it ends: its /proc entry goes away.
    const std::string entry = "/proc/" + std::to_string(pid);
    struct stat info {};
    for (int i = 0; i < 5000 && ::stat(entry.c_str(), &info) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_NE(::stat(entry.c_str(), &info), 0);

    errno = 0;
    EXPECT_FALSE(platform::SpawnDetached("relative/program", {}, pid));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(platform::SpawnDetached(folder / "missing", {}, pid));
}

}  // namespace
