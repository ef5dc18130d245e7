// The shell's "open" verb and the desktop opener: what reaches the opener,
// and the real opener starting the desktop's program with one argument and
// no shell (a stub "xdg-open" first on PATH records what it gets).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/fs/NativePath.h"
#include "Platform/help/DesktopOpener.h"
#include "Platform/testing/RecordingDesktopOpener.h"
#include "Platform/help/ShellExecute.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/testing/DebugMonitorCapture.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace {

std::intptr_t Code(HINSTANCE answer) { return reinterpret_cast<std::intptr_t>(answer); }

TEST(ShellExecute, HandsAddressesAndNativeFileNamesToTheOpener) {
    platform::RecordingDesktopOpener opener;
    platform::ScopedDesktopOpener installed(&opener);
    testsupport::TempFolder folder;
    testsupport::ScopedCurrentFolder current(folder.path());
    const struct {
        const char* file;
        std::string target;
    } cases[] = {
        {"http://h/a\"$(id)`x`;y", "http://h/a\"$(id)`x`;y"},
        {"http://h/caf\xE9", "http://h/caf\xC3\xA9"},  // Windows-1252 to UTF-8
        {"mailto:a@b", "mailto:a@b"},
        {"C:\\Help\\Eng\\readme.txt", platform::NativePath("C:\\Help\\Eng\\readme.txt")},
        {"-rf", folder / "-rf"},  // never an option of the program
        {"docs\\a.txt", folder / "docs/a.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        opener.Clear();
        EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", c.file, nullptr, nullptr, 1)), 42);
        EXPECT_EQ(opener.Requests(), (std::vector<platform::RecordingDesktopOpener::Request>{{"open", c.target}}));
    }
    opener.Clear();
    EXPECT_EQ(Code(ShellExecuteA(nullptr, nullptr, "http://x", "", nullptr, 1)), 42);  // the default verb
    EXPECT_EQ(Code(ShellExecuteA(nullptr, "print", "http://x", nullptr, nullptr, 1)), SE_ERR_NOASSOC);
    EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", "a.exe", "-x", nullptr, 1)), SE_ERR_NOASSOC);
    EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", nullptr, nullptr, nullptr, 1)), SE_ERR_FNF);
    EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", "", nullptr, nullptr, 1)), SE_ERR_FNF);
    EXPECT_EQ(opener.Requests().size(), 1u);
}

// A stub "xdg-open" first on PATH that writes its argument count and
// arguments, one a line, to a file.
class DesktopProgram : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::WriteFile(bin_ / "xdg-open",
                               "#!/bin/sh\n"
                               "printf '%s\\n' \"$#\" \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.args\"\n");
        chmod((bin_ / "xdg-open").c_str(), 0755);
    }
    // What the stub recorded, waiting for it up to ten seconds.
    std::string Recorded() const {
        const std::string file = bin_ / "xdg-open.args";
        for (int i = 0; i < 1000 && access(file.c_str(), F_OK) != 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return testsupport::ReadFile(file);
    }

    testsupport::TempFolder bin_;
    testsupport::ScopedEnv path_{"PATH", (bin_.path() + ":" + getenv("PATH")).c_str()};
    platform::ScopedDesktopOpener standard_{nullptr};
};

TEST_F(DesktopProgram, GetsTheAddressAsOneArgumentWithoutAShell) {
    EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", "http://h/a\"$(id)", nullptr, nullptr, 1)), 42);
    EXPECT_EQ(Recorded(), "1\nhttp://h/a\"$(id)\n");
}

// The program starts as a fresh process would, whatever its starter did
// with its signals: none blocked, none of those a starter commonly ignores
// still ignored.  (grep reads its own status: the shell blocks signals
// while it waits for a command.)
TEST_F(DesktopProgram, StartsWithNoSignalBlockedOrIgnored) {
    testsupport::WriteFile(bin_ / "xdg-open",
                           "#!/bin/sh\n"
                           "grep -E '^Sig(Blk|Ign):' /proc/self/status > \"$0.tmp\" && mv \"$0.tmp\" \"$0.args\"\n");
    const int ignored[] = {SIGHUP, SIGINT, SIGPIPE, SIGTERM};
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before[4] {};
    for (int i = 0; i < 4; ++i) sigaction(ignored[i], &ignore, &before[i]);
    sigset_t blocked, mask;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &blocked, &mask);

    const bool opened = platform::CurrentDesktopOpener().Open("http://x");

    pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    for (int i = 0; i < 4; ++i) sigaction(ignored[i], &before[i], nullptr);
    ASSERT_TRUE(opened);
    std::istringstream lines(Recorded());
    std::string name;
    unsigned long long blockedBits = ~0ull, ignoredBits = ~0ull;
    lines >> name >> std::hex >> blockedBits >> name >> ignoredBits;
    EXPECT_EQ(blockedBits, 0u);
    for (int number : ignored) EXPECT_EQ(ignoredBits & (1ull << (number - 1)), 0u) << "signal " << number;
}

TEST_F(DesktopProgram, FailuresOnlyWriteADebugLine) {
    platform::DebugMonitorCapture monitor;
    EXPECT_FALSE(platform::CurrentDesktopOpener().Open("-x"));
    testsupport::TempFolder empty;
    testsupport::ScopedEnv nowhere("PATH", empty.path().c_str());
    EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", "http://x", nullptr, nullptr, 1)), SE_ERR_NOASSOC);
    const std::vector<platform::DebugMonitorCapture::Entry> expected = {
        {"ShellExecute", "refused to open \"-x\""},
        {"ShellExecute", "xdg-open could not be started (error 2)"},
    };
    EXPECT_EQ(monitor.Entries(), expected);
}

}  // namespace
