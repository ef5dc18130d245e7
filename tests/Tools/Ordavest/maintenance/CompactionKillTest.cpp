// The kill table of compaction: a compaction in a child process killed
// before each of its steps, and at delays drawn from fixed seeds, with hard
// links and on a file system without them.  After every kill the database
// opens under its name with all its records (the open puts back what a
// stopped swap left under the safety name), and the next compaction
// succeeds.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "tests/Tools/Ordavest/maintenance/CompactionFixture.h"

extern char** environ;

namespace {

constexpr int kRows = 3000;
constexpr int kDeleted = 1000;
// Copy, check, stale safety name, link, sync, rename, folder sync, safety
// name, done.
constexpr int kSteps = 9;
// Without hard links the database's own rename to the safety name comes
// after the sync.
constexpr int kStepsWithoutLinks = 10;

// Starts the child (every hard link failing with EPERM when `noLinks`); its
// process id, or -1.
pid_t StartChild(const std::string& database, int step, bool noLinks = false) {
    std::string program = OZMAR_COMPACTION_CHILD;
    std::string path = database, when = std::to_string(step), links = "nolink";
    char* argv[] = {program.data(), path.data(), when.data(), noLinks ? links.data() : nullptr, nullptr};
    pid_t pid = -1;
    return posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) == 0 ? pid : -1;
}

int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

class CompactionKillTest : public ordavesttest::CompactionFixture {
protected:
    // The database is whole and the next compaction, here, succeeds.
    void ExpectWholeAndCompactable(const std::string& where) {
        SCOPED_TRACE(where);
        ExpectRows(kRows - kDeleted);
        EXPECT_EQ(Compact(), S_OK) << ErrorText();
        EXPECT_FALSE(std::filesystem::exists(path_ + ".safe"));
        EXPECT_FALSE(std::filesystem::exists(path_ + "-comp.mdb"));
        ExpectRows(kRows - kDeleted);
    }
};

TEST_F(CompactionKillTest, KilledBeforeEachStep) {
    for (int step = 0; step <= kSteps; ++step) {
        MakeDatabase(kRows, kDeleted);
        const pid_t pid = StartChild(path_, step);
        ASSERT_GT(pid, 0);
        const int status = Wait(pid);
        if (step < kSteps) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "step " << step;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "step " << step;
        }
        ExpectWholeAndCompactable("killed before step " + std::to_string(step));
        Reset();
    }
}

// Without hard links a kill between the two renames leaves the name empty:
// the next open, or the next compaction, puts the database back.
TEST_F(CompactionKillTest, KilledBeforeEachStepWithoutHardLinks) {
    int emptied = 0;
    for (int step = 0; step <= kStepsWithoutLinks; ++step) {
        for (const bool openFirst : {true, false}) {
            MakeDatabase(kRows, kDeleted);
            const pid_t pid = StartChild(path_, step, true);
            ASSERT_GT(pid, 0);
            const int status = Wait(pid);
            if (step < kStepsWithoutLinks) {
                EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "step " << step;
            } else {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "step " << step;
            }
            const std::string where = "killed before step " + std::to_string(step);
            if (!std::filesystem::exists(path_)) {
                ++emptied;
                EXPECT_TRUE(std::filesystem::exists(path_ + ".safe")) << where;
                EXPECT_TRUE(std::filesystem::exists(path_ + "-comp.mdb")) << where;
            }
            if (openFirst) {
                ExpectWholeAndCompactable(where + ", then opened");
            } else {
                SCOPED_TRACE(where + ", then compacted");
                EXPECT_EQ(Compact(), S_OK) << ErrorText();
                EXPECT_FALSE(std::filesystem::exists(path_ + ".safe"));
                EXPECT_FALSE(std::filesystem::exists(path_ + "-comp.mdb"));
                ExpectRows(kRows - kDeleted);
            }
            Reset();
        }
    }
    EXPECT_EQ(emptied, 2) << "one step leaves the name empty, once per way back";
}

TEST_F(CompactionKillTest, KilledAtDelaysFromFixedSeeds) {
    for (unsigned seed = 1; seed <= 8; ++seed) {
        MakeDatabase(kRows, kDeleted);
        std::mt19937 random(seed);
        // A child's start and compaction take some tens of milliseconds.
        const unsigned delay = std::uniform_int_distribution<unsigned>(0, 150000)(random);
        // Every other seed on a file system without hard links.
        const bool noLinks = seed % 2 == 0;
        const pid_t pid = StartChild(path_, -1, noLinks);
        ASSERT_GT(pid, 0);
        usleep(delay);
        kill(pid, SIGKILL);
        Wait(pid);
        ExpectWholeAndCompactable("seed " + std::to_string(seed) + (noLinks ? ", no hard links" : "") +
                                  ", killed after " + std::to_string(delay) + " us");
        Reset();
    }
}

}  // namespace
