// The language choice, the texts and the start-up checks.
#include <gtest/gtest.h>

#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/support/TempFolder.h"

#include "uninstaller/UninstallChecks.h"
#include "uninstaller/UninstallTexts.h"

namespace {

TEST(UninstallLanguage, CommandLineOverUserOverSystem) {
    const LANGID swissGerman = MAKELANGID(LANG_GERMAN, 2);
    const LANGID canadianFrench = MAKELANGID(LANG_FRENCH, 3);
    const LANGID dutch = MAKELANGID(LANG_DUTCH, 1);
    struct Case {
        LANGID user;
        const char* line;
        WORD expected;
    };
    for (const Case& c :
         {Case{dutch, "/p/Remquill x language=Deutsch", 7}, Case{dutch, "/p/R language=german", 7},
          Case{dutch, "/p/R language=fr", 12}, Case{dutch, "/p/R =it language=it", 16},
          Case{LANG_GERMAN, "/p/R language=es", 9}, Case{LANG_GERMAN, "/p/R language=", 9},
          Case{LANG_GERMAN, "/p/R language=\"", 9}, Case{LANG_ITALIAN, "/p/R Language=de", 16},
          Case{dutch, "/p/R language=it language=de", 16}, Case{swissGerman, "/p/R", 7},
          Case{canadianFrench, "/p/R", 12}, Case{dutch, "/p/R", LANG_DUTCH}, Case{0, "/p/R", LANG_ITALIAN}})
        EXPECT_EQ(ChooseUninstallLanguage(c.user, MAKELANGID(LANG_ITALIAN, 1), c.line), c.expected) << c.line;
}

TEST(UninstallLanguage, TextsFollowTheLanguage) {
    const WORD saved = g_wLanguage;
    g_wLanguage = LANG_GERMAN;
    EXPECT_STREQ(GetUninstallCaption(), "Quorvantel deinstallieren");
    EXPECT_STREQ(GetLeftReasonText(LeftReason::InUse), "in Gebrauch");
    EXPECT_STREQ(GetUninstallDialogTexts().cancel, "Abbrechen");
    g_wLanguage = LANG_FRENCH;
    EXPECT_STREQ(GetStillRunningText(), "Quorvantel est actif et ne peut pas \xEAtre d\xE9sinstall\xE9.");
    g_wLanguage = LANG_DUTCH;
    EXPECT_STREQ(GetUninstalledText(), "Quorvantel was successfully uninstalled.");
    EXPECT_STREQ(GetUninstallDialogTexts().selectData, "Select the data directories to be removed:");
    g_wLanguage = saved;
}

TEST(UninstallChecks, DatabaseServerImages) {
    for (const char* name : {"ORDAVEST.BIN", "ordavest.bin", "/opt/q/Ordavest", "C:\\Q\\Ordavest.Bin", "ORDAVEST"})
        EXPECT_TRUE(IsDatabaseServerImage(name)) << name;
    for (const char* name : {"OrdavestX", "ORDAVEST.BIN.old", "Ordavest/x", ""})
        EXPECT_FALSE(IsDatabaseServerImage(name)) << name;
    EXPECT_EQ(IsProcessInGroup(false), geteuid() == 0);
}

// Runs `work` in a child process under the real and effective user id
// (groups dropped); answers the child's exit status, or -1.
template <typename Work>
int RunAs(uid_t user, Work work) {
    const pid_t child = fork();
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setresgid(user, user, user) != 0 || setresuid(user, user, user) != 0)
            _exit(126);
        _exit(work());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// A process of the program under the user id, once it runs the program.
pid_t StartAs(uid_t user, const std::string& program) {
    const pid_t child = fork();
    if (child == 0) {
        if (setgroups(0, nullptr) == 0 && setresgid(user, user, user) == 0 && setresuid(user, user, user) == 0)
            execl(program.c_str(), "Ordavest", "60", static_cast<char*>(nullptr));
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (testsupport::ReadFile("/proc/" + std::to_string(child) + "/comm") == "Ordavest\n") return child;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return child;
}

void Stop(pid_t process) {
    kill(process, SIGKILL);
    waitpid(process, nullptr, 0);
}

// The check looks at the person's own processes only: a server of another
// account (another real user id) does not stop the uninstall.  The check
// and the servers run under two spare ids, so that servers of the machine's
// own accounts do not count.
TEST(UninstallChecks, OnlyTheOwnServerCounts) {
    if (geteuid() != 0) GTEST_SKIP() << "starting processes of other accounts needs root";
    constexpr uid_t kPerson = 65533;
    constexpr uid_t kOther = 65534;
    testsupport::TempFolder temp;
    chmod(temp.path().c_str(), 0755);
    const std::string program = temp / "Ordavest";
    std::filesystem::copy_file("/bin/sleep", program);
    chmod(program.c_str(), 0755);
    auto running = [] { return IsDatabaseServerRunning() ? 1 : 0; };

    const pid_t other = StartAs(kOther, program);
    EXPECT_EQ(RunAs(kPerson, running), 0) << "another account's server counted";
    const pid_t own = StartAs(kPerson, program);
    EXPECT_EQ(RunAs(kPerson, running), 1) << "the person's own server not found";
    Stop(own);
    Stop(other);
}

}  // namespace
