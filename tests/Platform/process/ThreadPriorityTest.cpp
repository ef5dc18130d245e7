// Thread priorities: a thread lowers its own at will; raising it above the
// process's needs privileges, and a refusal leaves the priority as it was.
#include <gtest/gtest.h>

#include <thread>

#include "Platform/kernel/Error.h"
#include "Platform/process/ThreadPriority.h"

namespace {

// Runs the body on a thread of its own, so the test's thread keeps its
// priority.
template <typename Body>
void OnNewThread(Body body) {
    std::thread thread(body);
    thread.join();
}

TEST(ThreadPriority, LoweringRoundTripsAndStaysWithTheThread) {
    OnNewThread([] {
        EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
        for (int level : {THREAD_PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_LOWEST, THREAD_PRIORITY_IDLE}) {
            ASSERT_TRUE(SetThreadPriority(GetCurrentThread(), level)) << level;
            EXPECT_EQ(GetThreadPriority(GetCurrentThread()), level);
        }
        // A thread starts with its creator's priority.
        OnNewThread([] { EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_IDLE); });
    });
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
}

TEST(ThreadPriority, RaisingSucceedsOnlyWithPrivilegesAndAFailureChangesNothing) {
    OnNewThread([] {
        ASSERT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST));
        // Back to normal lowers the thread's nice value: Linux allows it
        // only with privileges (or RLIMIT_NICE), as it does above normal.
        const BOOL normal = SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
        if (normal) {
            EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
            EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST));
            EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_HIGHEST);
        } else {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
            EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_LOWEST);
            EXPECT_FALSE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST));
            EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_LOWEST);
        }
    });
}

TEST(ThreadPriority, OtherHandlesAndLevelsAreRefused) {
    OnNewThread([] {
        EXPECT_FALSE(SetThreadPriority(reinterpret_cast<HANDLE>(1), THREAD_PRIORITY_LOWEST));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_EQ(GetThreadPriority(reinterpret_cast<HANDLE>(1)), THREAD_PRIORITY_ERROR_RETURN);
        for (int level : {-3, 3, 7, -16, 16}) {
            EXPECT_FALSE(SetThreadPriority(GetCurrentThread(), level)) << level;
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        }
        EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
    });
}

}  // namespace
