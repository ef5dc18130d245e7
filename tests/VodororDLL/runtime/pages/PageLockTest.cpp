/*
 * Checks two things that Page shares across threads through static calls: a count of active
 * threads that stops at zero, and a lock that one thread may take repeatedly.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "VodororDLL/runtime/pages/Page.h"

namespace {

TEST(PageLock, ActiveThreadCountNeverGoesBelowZero) {
    // The count is static and may be above zero from earlier tests, so it is brought down first.
    while (Page::DecrementActiveThreads() > 0) {}
    EXPECT_EQ(Page::DecrementActiveThreads(), 0);
    EXPECT_EQ(Page::IncrementActiveThreads(), 1);
    EXPECT_EQ(Page::IncrementActiveThreads(), 2);
    EXPECT_EQ(Page::DecrementActiveThreads(), 1);
    EXPECT_EQ(Page::DecrementActiveThreads(), 0);
    EXPECT_EQ(Page::DecrementActiveThreads(), 0);
    EXPECT_EQ(Page::IncrementActiveThreads(), 1);
    EXPECT_EQ(Page::DecrementActiveThreads(), 0);
}

TEST(PageLock, IsRecursiveAndExcludesOtherThreads) {
    Page::Lock();
    Page::Lock();
    std::atomic<bool> entered{false};
    std::thread other([&] {
        Page::Lock();
        entered = true;
        Page::Unlock();
    });
    Page::Unlock();
    // Still held once: the other thread waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // One Unlock does not balance two Locks, so the other thread must still be waiting.
    EXPECT_FALSE(entered);
    Page::Unlock();
    // Joining comes after the last Unlock; before it, both threads would wait for each other.
    other.join();
    EXPECT_TRUE(entered);
}

}  // namespace
