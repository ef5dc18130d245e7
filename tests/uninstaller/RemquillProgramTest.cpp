// The programs themselves: Remquill's refusals and the wait program.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "Platform/process/DetachedProcess.h"
#include "Platform/process/Process.h"
#include "tests/uninstaller/FakeInstallation.h"
#include "uninstaller/UninstallTexts.h"

namespace {

using uninstallertest::FakeInstallation;

// A status of -1 means that the command could not be started or did not end by itself, for example
// because a signal stopped it.
struct Outcome {
    int status = -1;
    std::string output;  // standard output and error
};

// Runs the shell command, standard error joined to standard output.
Outcome RunCommand(const std::string& command) {
    Outcome outcome;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return outcome;
    char buffer[4096];
    // The output is read to its end before pclose, so a command that writes more than the pipe
    // holds is not left blocked. A read of zero bytes ends the loop.
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) outcome.output.append(buffer, got);
    const int status = pclose(pipe);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

const std::string kRemquill = OZMAR_REMQUILL_PROGRAM;
// The closing space lets a program path or a further command follow directly.
const std::string kHeadless = "env OZMAR_WINDOW_BACKEND=headless LANG=C.UTF-8 LC_ALL= LC_MESSAGES= ";

TEST(RemquillProgram, HelpAndNoDisplayChangeNothing) {
    FakeInstallation install;
    const Outcome help = RunCommand(kRemquill + " --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("usage: Remquill"), std::string::npos);
    // All four variables are unset for this one command, so the result does not depend on the
    // desktop or settings the tests run under.
    const Outcome blind =
        RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u OZMAR_WINDOW_BACKEND " + kRemquill);
    EXPECT_EQ(blind.status, 1);
    EXPECT_NE(blind.output.find("no display"), std::string::npos) << blind.output;
    EXPECT_TRUE(FakeInstallation::Exists(install.program + "a.dll"));
}

TEST(RemquillProgram, RefusesWithoutRights) {
    // Only root can switch to another user id, so the test is skipped for ordinary accounts.
    if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "needs root and setpriv";
    FakeInstallation install;
    // Another account: neither root nor the owner of the machine settings.
    const Outcome refused = RunCommand(kHeadless + "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups " +
                                       kRemquill + " language=en");
    EXPECT_NE(refused.output.find("Quorvantel requires Administrator privileges"), std::string::npos) << refused.output;
    EXPECT_TRUE(FakeInstallation::Exists(install.program + "a.dll"));
    EXPECT_TRUE(FakeInstallation::Exists(install.data[1].root + "Web"));
}

TEST(RemquillProgram, RefusesWhileTheDatabaseServerRuns) {
    FakeInstallation install;
    // A copy of sleep under this file name stands in for the server, so a process of that name is
    // running without any database.
    const std::string server = install.temp / "ORDAVEST.BIN";
    std::filesystem::copy_file("/bin/sleep", server);
    chmod(server.c_str(), 0755);
    int32_t pid = 0;
    ASSERT_TRUE(platform::SpawnDetached(server, {"30"}, pid));
    // The language argument selects the German text, which the check below looks for with "ä"
    // written as its two UTF-8 bytes.
    const Outcome refused = RunCommand(kHeadless + kRemquill + " language=de");
    kill(pid, SIGKILL);
    platform::WaitForProcessEnd(pid);
    EXPECT_NE(refused.output.find("Quorvantel l\xC3\xA4uft zur Zeit"), std::string::npos) << refused.output;
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(FakeInstallation::Exists(install.program + "a.dll"));
}

TEST(TarrowinProgram, WaitsForTheProcess) {
    const std::string tarrowin = OZMAR_TARROWIN_PROGRAM;
    EXPECT_EQ(RunCommand(tarrowin + " --help").status, 0);
    EXPECT_EQ(RunCommand(tarrowin).status, 2);
    // The whole argument must be a number: "12x" is refused like a missing one and not read as 12.
    EXPECT_EQ(RunCommand(tarrowin + " 12x").status, 2);
    // This number is above the highest process id Linux gives out, so no such process can exist,
    // and the program reports success as for one that has already ended.
    EXPECT_EQ(RunCommand(tarrowin + " 1073741823").status, 0);
    // Timed from before the start: the process may sleep part of its time
    // before this thread runs again.
    const auto start = std::chrono::steady_clock::now();
    int32_t pid = 0;
    ASSERT_TRUE(platform::SpawnDetached("/bin/sleep", {"0.3"}, pid));
    EXPECT_EQ(RunCommand(tarrowin + " " + std::to_string(pid)).status, 0);
    // The process sleeps 300 ms. The limit of 200 ms leaves some room and still fails if the
    // program returns without waiting.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
}

}  // namespace
