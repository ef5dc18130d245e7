/*
 * Tests critical sections and mutexes: recursion, exclusion between threads, sharing by name,
 * refusal of bad input and use between processes. Named mutexes keep their lock files in an
 * "ozmar" folder under XDG_RUNTIME_DIR, which the fixture points at a fresh private folder.
 * Ownership belongs to a thread, so the tests start other threads to contend and release on the
 * thread that took the lock. The last test forks a child that holds a mutex and steers it over two
 * pipes.
 */
#include "Platform/kernel/Sync.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::ScopedEnv;
using testsupport::TempFolder;

// The process id keeps test runs going on at once from meeting in one name. A test that forks must
// build the name before the fork, since the child has another id.
std::string UniqueName(const char* base) {
    return std::string(base) + "_" + std::to_string(getpid());
}

// Answers what a wait from another thread of this process gives.
DWORD WaitFromOtherThread(HANDLE handle, DWORD milliseconds, bool release = true) {
    DWORD result = WAIT_FAILED;
    std::thread([&] {
        result = WaitForSingleObject(handle, milliseconds);
        // The release has to happen on the thread that waited, as it is the owner. If the thread
        // ended while holding the mutex, a later wait would see it as abandoned. The join below
        // also makes the captured references and the result valid to use.
        if (release && (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED)) ReleaseMutex(handle);
    }).join();
    return result;
}

TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads) {
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    // The section is now entered twice by this thread, so both leaves below are needed before
    // another thread can get in.
    EXPECT_TRUE(TryEnterCriticalSection(&section));
    BOOL other = TRUE;
    std::thread([&] { other = TryEnterCriticalSection(&section); }).join();
    EXPECT_FALSE(other);
    LeaveCriticalSection(&section);
    LeaveCriticalSection(&section);
    std::thread([&] {
        other = TryEnterCriticalSection(&section);
        // Leaves on the thread that entered, so that nobody holds the section when it is deleted.
        if (other) LeaveCriticalSection(&section);
    }).join();
    EXPECT_TRUE(other);
    DeleteCriticalSection(&section);
}

class MutexTest : public ::testing::Test {
protected:
    TempFolder runtime_;
    // Declared after runtime_ because it takes that folder's path. Destruction runs in reverse, so
    // the variable is restored before the folder is removed.
    ScopedEnv env_{"XDG_RUNTIME_DIR", runtime_.path().c_str()};
};

// The in-process behaviour is the same for unnamed and named mutexes.
TEST_F(MutexTest, OwnerRecursesOthersWaitUntilTheLastRelease) {
    const std::string named = UniqueName("Recursion");
    // The cast gives both list elements the type const char*; a bare nullptr beside it would leave
    // the list's type undeducible.
    for (const char* name : {static_cast<const char*>(nullptr), named.c_str()}) {
        SCOPED_TRACE(name != nullptr ? name : "unnamed");
        HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
        ASSERT_NE(mutex, nullptr);
        EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
        // The owner's second wait returns at once even with INFINITE and raises the hold count to
        // 2.
        EXPECT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_OBJECT_0);

        EXPECT_EQ(WaitFromOtherThread(mutex, 30), WAIT_TIMEOUT);
        BOOL released = TRUE;
        DWORD error = 0;
        std::thread([&] {
            released = ReleaseMutex(mutex);
            // Read inside the thread, because the last error is kept for each thread.
            error = GetLastError();
        }).join();
        EXPECT_FALSE(released);
        EXPECT_EQ(error, static_cast<DWORD>(ERROR_NOT_OWNER));

        EXPECT_TRUE(ReleaseMutex(mutex));
        EXPECT_EQ(WaitFromOtherThread(mutex, 0), WAIT_TIMEOUT);  // still held once
        EXPECT_TRUE(ReleaseMutex(mutex));
        // The count went 2, 1, 0 with the two releases above, so a third has nothing to give back
        // and fails.
        EXPECT_FALSE(ReleaseMutex(mutex));
        EXPECT_EQ(WaitFromOtherThread(mutex, 10000), WAIT_OBJECT_0);
        EXPECT_TRUE(CloseHandle(mutex));
    }
}

TEST_F(MutexTest, WaiterOfTheSameProcessGetsTheMutexWhenReleased) {
    const std::string name = UniqueName("Handover");
    HANDLE mutex = CreateMutexA(nullptr, TRUE, name.c_str());
    ASSERT_NE(mutex, nullptr);
    DWORD result = WAIT_FAILED;
    std::thread waiter([&] {
        result = WaitForSingleObject(mutex, 10000);
        ReleaseMutex(mutex);
    });
    // Gives the waiter time to block first, so that the release has to wake it. If the waiter
    // starts late it still gets the mutex, and the test passes without having covered the wake-up.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(ReleaseMutex(mutex));
    waiter.join();
    EXPECT_EQ(result, WAIT_OBJECT_0);
    CloseHandle(mutex);
}

TEST_F(MutexTest, HandlesOfOneNameShareTheMutex) {
    const std::string name = UniqueName("Shared");
    HANDLE first = CreateMutexA(nullptr, FALSE, name.c_str());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    HANDLE second = CreateMutexA(nullptr, TRUE, name.c_str());  // exists: not taken
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    HANDLE opened = OpenMutexA(SYNCHRONIZE, FALSE, name.c_str());
    ASSERT_NE(opened, nullptr);

    EXPECT_EQ(WaitFromOtherThread(second, 0), WAIT_OBJECT_0);  // not owned by the creator
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitFromOtherThread(opened, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseMutex(second));  // any handle of the name releases it
    for (HANDLE handle : {first, second, opened}) EXPECT_TRUE(CloseHandle(handle));

    // Names that differ in case are different mutexes.
    HANDLE upper = CreateMutexA(nullptr, FALSE, "CaseName_x");
    // Were case ignored, this creation would report ERROR_ALREADY_EXISTS, as the handle named in
    // mixed case is still open. Fixed names will do here because the lock folder lies in this
    // test's own runtime folder.
    HANDLE lower = CreateMutexA(nullptr, FALSE, "casename_x");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    CloseHandle(upper);
    CloseHandle(lower);
}

TEST_F(MutexTest, BadHandlesAndUnknownNamesFail) {
    // An arbitrary number must be refused as a handle rather than followed as a pointer.
    EXPECT_EQ(WaitForSingleObject(reinterpret_cast<HANDLE>(0x1234), 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
    EXPECT_TRUE(CloseHandle(mutex));
    // A closed handle is no longer known, so closing or releasing through it again fails.
    EXPECT_FALSE(CloseHandle(mutex));
    EXPECT_FALSE(ReleaseMutex(mutex));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, UniqueName("NeverCreated").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // One character over the limit; the next test creates a mutex with a name of exactly MAX_PATH
    // characters, so the limit itself is still accepted.
    EXPECT_EQ(CreateMutexA(nullptr, FALSE, std::string(MAX_PATH + 1, 'n').c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
}

TEST_F(MutexTest, NamesCannotLeaveTheLockFolder) {
    // The names hold path separators, parent folders and the text "%2E%2E", which must not end up
    // in the same file as "..". The last, of 260 slashes, is longer than a file name may be on the
    // usual Linux file systems, even before any escaping.
    const std::string names[] = {"..", "../outside", "a/b", "Global\\x", "%2E%2E",
                                 std::string(MAX_PATH, '/')};
    for (const std::string& name : names) {
        HANDLE mutex = CreateMutexA(nullptr, TRUE, name.c_str());
        ASSERT_NE(mutex, nullptr) << name;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << name;
        ReleaseMutex(mutex);
        CloseHandle(mutex);
    }
    // Everything went into the one lock folder, one file per name.
    size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(runtime_.path())) {
        EXPECT_EQ(entry.path().filename(), "ozmar");
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
    // Six names must leave six files, so two names sharing one file would show here. The handles
    // are closed by now, which means that lock files outlast them.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(runtime_ / "ozmar"),
                            std::filesystem::directory_iterator()),
              static_cast<long>(std::size(names)));
}

TEST_F(MutexTest, RefusesALockFolderOthersCouldUse) {
    struct Case {
        const char* what;
        // Captureless lambdas convert to this plain function pointer; each one spoils a fresh
        // runtime folder in its own way.
        void (*prepare)(const std::string& runtime);
    } cases[] = {
        {"runtime folder open to others", [](const std::string& r) { chmod(r.c_str(), 0755); }},
        {"lock folder open to others",
         [](const std::string& r) {
             mkdir((r + "/ozmar").c_str(), 0700);
             // The mode given to mkdir is cut by the umask, so the open permissions have to be set
             // by chmod.
             chmod((r + "/ozmar").c_str(), 0777);
         }},
        {"lock folder is a link",
         [](const std::string& r) {
             mkdir((r + "/elsewhere").c_str(), 0700);
             // The link's target is itself a private folder, so the refusal must come from the
             // link and not from permissions.
             symlink((r + "/elsewhere").c_str(), (r + "/ozmar").c_str());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder runtime;
        // Overrides the fixture's setting for this case, and gives it back before the case's
        // folder is removed.
        ScopedEnv env("XDG_RUNTIME_DIR", runtime.path().c_str());
        c.prepare(runtime.path());
        EXPECT_EQ(CreateMutexA(nullptr, FALSE, "Refused"), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
}

// A child process holds the mutex (from its creation, or taken by a wait);
// the parent sees the name, times out, and gets the mutex once the child
// releases it and ends, or dies holding it.
TEST_F(MutexTest, WorksBetweenProcesses) {
    struct Case {
        const char* what;
        bool childWaits;
        bool childDies;
        DWORD expected;
    } cases[] = {{"Releases", false, false, WAIT_OBJECT_0},
                 {"Dies", false, true, WAIT_ABANDONED},
                 {"TakesAndReleases", true, false, WAIT_OBJECT_0},
                 {"TakesAndDies", true, true, WAIT_ABANDONED}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = UniqueName(c.what);
        // The child reports over ready that it holds the mutex, and the parent tells it over go to
        // release. The pipes replace guesses about timing.
        int ready[2];
        int go[2];
        ASSERT_EQ(pipe(ready), 0);
        ASSERT_EQ(pipe(go), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            HANDLE mutex = CreateMutexA(nullptr, c.childWaits ? FALSE : TRUE, name.c_str());
            // Answers 'y' for a newly made mutex only; a name that already existed leaves another
            // error code and counts as a failure. GetLastError has to be read before another call
            // can change it.
            char state = mutex != nullptr && GetLastError() == ERROR_SUCCESS ? 'y' : 'n';
            if (c.childWaits && WaitForSingleObject(mutex, 0) != WAIT_OBJECT_0) state = 'n';
            char ignored;
            // The child stays in this read while holding the mutex. In the cases where it dies, it
            // is killed here.
            if (write(ready[1], &state, 1) != 1 || read(go[0], &ignored, 1) != 1) _exit(1);
            ReleaseMutex(mutex);
            // _exit skips destructors and the test framework's own ending, so the child does not
            // remove the temporary folder the parent still uses.
            _exit(0);
        }
        char state = 0;
        ASSERT_EQ(read(ready[0], &state, 1), 1);
        ASSERT_EQ(state, 'y');

        HANDLE mutex = CreateMutexA(nullptr, FALSE, name.c_str());
        ASSERT_NE(mutex, nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
        EXPECT_EQ(WaitForSingleObject(mutex, 50), WAIT_TIMEOUT);
        if (c.childDies) {
            // SIGKILL cannot be caught, so the child gets no chance to release, and the next wait
            // must report WAIT_ABANDONED while still handing over ownership.
            kill(child, SIGKILL);
        } else {
            ASSERT_EQ(write(go[1], "g", 1), 1);
        }
        EXPECT_EQ(WaitForSingleObject(mutex, 10000), c.expected);
        EXPECT_TRUE(ReleaseMutex(mutex));
        int status = 0;
        // Besides collecting the child, this makes sure that it has ended. It never closes its
        // handle, so before its end the name could still be open when OpenMutexA is tried below.
        waitpid(child, &status, 0);
        // Taken and released normally, the next wait is a plain one.
        EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
        ReleaseMutex(mutex);
        CloseHandle(mutex);
        EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, name.c_str()), nullptr);  // nobody has it open
        for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
    }
}

}  // namespace
