// Clocks, process facts, the debugger output and byte-range locks.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/kernel/Error.h"
#include "Platform/fs/FileLock.h"
#include "Platform/process/Process.h"
#include "Platform/time/LocalClock.h"
#include "Platform/time/Time.h"
#include "Platform/testing/TestTime.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::ScopedEnv;
using testsupport::TempFolder;

TEST(Time, MillisecondClockAdvancesAndWallClockIsNow) {
    // The start comes from timeGetTime and the end from GetTickCount, so the two must share one
    // clock for the difference to mean anything.
    const DWORD start = timeGetTime();
    Sleep(20);
    // Subtracting unsigned values first gives the right distance even if the counter wraps in
    // between.
    const auto elapsed = static_cast<LONG>(GetTickCount() - start);
    EXPECT_GE(elapsed, 20);
    EXPECT_LT(elapsed, 60000);

    const time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    SYSTEMTIME system{};
    GetLocalTime(&system);
    // The C library counts years from 1900 and months from 0, SYSTEMTIME from year 0 and month 1.
    EXPECT_EQ(system.wYear, local.tm_year + 1900);
    EXPECT_EQ(system.wMonth, local.tm_mon + 1);
    EXPECT_LT(system.wMilliseconds, 1000);
    GetSystemTime(&system);
    EXPECT_GE(system.wYear, 2024);
}

// A time-zone rule for the test's lifetime: Central European time with
// summer time from the last Sunday of March 02:00 to the last Sunday of
// October 03:00 (written out, so that no zone database is needed).
class ScopedCentralEuropeanTime {
public:
    ScopedCentralEuropeanTime() {
        // The offset in such a rule is what is added to local time to reach UTC, so CET-1 lies one
        // hour ahead. M10.5.0/3 reads as month 10, last week, day 0 (Sunday), at 03:00.
        zone_.emplace("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
        // localtime_r need not look at TZ again by itself; tzset makes the C library take the new
        // rule.
        tzset();
    }
    ~ScopedCentralEuropeanTime() {
        // The variable has to be put back before tzset reads it. A plain member would be destroyed
        // only after this body, and the library would keep the test's zone.
        zone_.reset();
        tzset();
    }
    ScopedCentralEuropeanTime(const ScopedCentralEuropeanTime&) = delete;
    ScopedCentralEuropeanTime& operator=(const ScopedCentralEuropeanTime&) = delete;

private:
    std::optional<ScopedEnv> zone_;
};

// One clock asked in this order: within a second only the milliseconds
// move; the summer-time switches, the turn of the year and a clock set back
// give each second's own local time, never a neighbour's kept one.
TEST(Time, ALocalClockGivesEachSecondItsOwnLocalTime) {
    ScopedCentralEuropeanTime zone;
    // Each constant is the last second before local time jumps or the year turns, so adding 1
    // crosses the edge. In March 01:59:59 is followed by 03:00:00, in October 02:59:59 by
    // 02:00:00.
    constexpr std::int64_t kSpringForward = 1774745999;  // 2026-03-29 00:59:59 UTC
    constexpr std::int64_t kFallBack = 1792889999;       // 2026-10-25 00:59:59 UTC
    constexpr std::int64_t kYearEnd = 1798757999;        // 2026-12-31 22:59:59 UTC
    const struct {
        std::int64_t seconds;
        // Cut to whole milliseconds, not rounded: 999999999 gives .999 and must not carry into the
        // next second, while 1000000 gives .001.
        long nanoseconds;
        const char* local;  // yyyy-mm-dd hh:mm:ss.mmm
    } steps[] = {
        {kSpringForward, 0, "2026-03-29 01:59:59.000"},
        {kSpringForward, 999999999, "2026-03-29 01:59:59.999"},
        {kSpringForward + 1, 1000000, "2026-03-29 03:00:00.001"},
        {kSpringForward, 500000000, "2026-03-29 01:59:59.500"},  // set back a second
        {kFallBack, 999000000, "2026-10-25 02:59:59.999"},
        {kFallBack + 1, 0, "2026-10-25 02:00:00.000"},  // the hour once more, in winter time
        {kYearEnd, 999999999, "2026-12-31 23:59:59.999"},
        {kYearEnd + 1, 0, "2027-01-01 00:00:00.000"},
        {kSpringForward + 1, 0, "2026-03-29 03:00:00.000"},  // set back by months
    };
    // Shared by all steps, so that anything it keeps from one second can show up wrongly in the
    // next; a new clock for each step would hide that.
    platform::LocalClock clock;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.local);
        SYSTEMTIME time{};
        clock.At(step.seconds, step.nanoseconds, &time);
        char text[48];
        // The text is 23 characters long and compared whole, so a failure shows the complete wrong
        // time and not just one field.
        std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u", time.wYear, time.wMonth, time.wDay,
                      time.wHour, time.wMinute, time.wSecond, time.wMilliseconds);
        EXPECT_STREQ(text, step.local);
    }
    SYSTEMTIME now{};
    clock.Now(&now);
    EXPECT_GE(now.wYear, 2024) << "the wall clock";
}

TEST(Time, ATestTimeHoldsOnEveryThreadUntilReleased) {
    {
        // Sixteen milliseconds before the 32-bit counter wraps to 0.
        platform::ScopedTestTime fixed(0xFFFFFFF0u);
        EXPECT_EQ(timeGetTime(), 0xFFFFFFF0u);
        DWORD seen = 0;
        std::thread other([&] { seen = GetTickCount(); });
        // The join comes before seen is read, so the other thread's write is finished and visible.
        other.join();
        EXPECT_EQ(seen, 0xFFFFFFF0u);
        fixed.Set(0x10);  // past the wrap
        // Sixteen milliseconds up to the wrap and sixteen after it make 0x20, although the later
        // value is the smaller number.
        EXPECT_EQ(static_cast<LONG>(timeGetTime() - 0xFFFFFFF0u), 0x20);
    }
    // The scope above has ended, so the real clock must be running again; a time still held would
    // give a difference of 0.
    const DWORD real = timeGetTime();
    Sleep(2);
    EXPECT_GT(static_cast<LONG>(timeGetTime() - real), 0);
}

TEST(Process, IdsAndModuleFileNames) {
    EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
    // The id is the kernel's thread id, not the pthread_t value.
    EXPECT_EQ(GetCurrentThreadId(), static_cast<DWORD>(gettid()));

    char name[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, name, sizeof name);
    ASSERT_GT(length, 0u);
    // The answer counts the characters without the terminating zero.
    EXPECT_EQ(std::strlen(name), length);
    EXPECT_EQ(name[0], '/');
    const std::string program = name;
    EXPECT_EQ(program.substr(program.rfind('/') + 1), program_invocation_short_name);

    // The program's own handle names the program.
    const HMODULE self = GetModuleHandleA(nullptr);
    ASSERT_NE(self, nullptr);
    char selfName[MAX_PATH];
    ASSERT_EQ(GetModuleFileNameA(self, selfName, sizeof selfName), length);
    EXPECT_EQ(std::string(selfName), program);
    // Looking a module up by name is not offered: the answer is null, with an error that says so.
    // Only the null name gives a handle.
    EXPECT_EQ(GetModuleHandleA("libm.so.6"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED));

    // Cut to size - 1, terminated, answering size.
    char small[5];
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), 5u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // Four characters and the zero fill the five bytes. This has to be compared before name is
    // overwritten with the library's path below.
    EXPECT_EQ(std::string(small), std::string(name, 4));

    // A shared library, by its dlopen handle and by an address inside it.
    void* libm = dlopen("libm.so.6", RTLD_NOW);
    ASSERT_NE(libm, nullptr);
    ASSERT_GT(GetModuleFileNameA(static_cast<HMODULE>(libm), name, sizeof name), 0u);
    EXPECT_NE(std::string(name).find("libm"), std::string::npos) << name;
    void* cosine = dlsym(libm, "cos");
    // The address of a function stands in for the handle here, and the library that contains it is
    // named.
    ASSERT_GT(GetModuleFileNameA(static_cast<HMODULE>(cosine), name, sizeof name), 0u);
    EXPECT_NE(std::string(name).find("libm"), std::string::npos) << name;
    dlclose(libm);

    // Something that is no module.
    std::vector<char> heap(64);
    // A heap address lies in no loaded file, so the length is 0.
    EXPECT_EQ(GetModuleFileNameA(reinterpret_cast<HMODULE>(heap.data()), name, sizeof name), 0u);
}

TEST(Process, TempPathEndsInASeparator) {
    ScopedEnv env("TMPDIR", "/var/tmp");
    char path[MAX_PATH];
    // "/var/tmp" has 8 characters and the added separator makes 9, the zero not counted.
    EXPECT_EQ(GetTempPathA(sizeof path, path), 9u);
    EXPECT_STREQ(path, "/var/tmp/");
    char small[4] = "abc";
    // When the buffer is too small the answer does count the zero, 9 + 1, and the buffer keeps its
    // old text.
    EXPECT_EQ(GetTempPathA(sizeof small, small), 10u);  // the size needed
    EXPECT_STREQ(small, "abc");
    ScopedEnv none("TMPDIR", nullptr);
    // Without a folder from the environment the path is /tmp/, five characters.
    EXPECT_EQ(GetTempPathA(sizeof path, path), 5u);
    EXPECT_STREQ(path, "/tmp/");
}

TEST(Process, DebugOutputGoesToTheInstalledSink) {
    std::vector<std::string> seen;
    // The sink refers to the local vector, so the previous one must be back in place before this
    // test ends.
    platform::DebugOutputSink previous =
        platform::SetDebugOutputSink([&](const char* text) { seen.emplace_back(text); });
    OutputDebugStringA("one\n");
    // A null text must neither crash nor reach the sink; the single entry expected below shows
    // that.
    OutputDebugStringA(nullptr);
    platform::SetDebugOutputSink(previous);
    OutputDebugStringA("not seen");
    EXPECT_EQ(seen, std::vector<std::string>{"one\n"});
}

TEST(FileLock, RangesExcludeOtherDescriptionsUntilUnlockedOrClosed) {
    TempFolder folder;
    const std::string path = folder / "locked";
    testsupport::WriteFile(path, "0123456789");
    // Two separate opens give two open file descriptions, which is what the locks tell apart. A
    // dup of the first would share its description and not conflict.
    const int first = open(path.c_str(), O_RDWR);
    const int second = open(path.c_str(), O_RDWR);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);

    // Offset 2 and length 4 cover bytes 2 to 5, so byte 5 is refused to the other description and
    // byte 6 is the first free one.
    EXPECT_TRUE(platform::LockFileRange(first, 2, 4));
    EXPECT_FALSE(platform::LockFileRange(second, 5, 1));   // overlaps
    EXPECT_TRUE(platform::LockFileRange(second, 6, 100));  // beyond the end is fine
    EXPECT_FALSE(platform::LockFileRange(first, 0, 0));    // empty range
    EXPECT_FALSE(platform::UnlockFileRange(first, 0, 2));  // nothing locked there

    EXPECT_TRUE(platform::UnlockFileRange(first, 2, 4));
    // The same request that failed above now succeeds, so it was the lock on bytes 2 to 5 that
    // stood in its way.
    EXPECT_TRUE(platform::LockFileRange(second, 5, 1));
    EXPECT_FALSE(platform::LockFileRange(first, 5, 1));
    close(second);  // closing frees its locks
    EXPECT_TRUE(platform::LockFileRange(first, 5, 1));
    close(first);
}

TEST(FileLock, AReadOnlyDescriptionLocksAgainstWriters) {
    TempFolder folder;
    const std::string path = folder / "locked";
    testsupport::WriteFile(path, "0123456789");
    // An exclusive fcntl lock needs a descriptor open for writing, so a reader's lock is a case of
    // its own.
    const int reader = open(path.c_str(), O_RDONLY);
    const int writer = open(path.c_str(), O_RDWR);
    ASSERT_GE(reader, 0);
    ASSERT_GE(writer, 0);

    EXPECT_TRUE(platform::LockFileRange(reader, 0, 4));
    EXPECT_FALSE(platform::LockFileRange(writer, 2, 1));
    EXPECT_TRUE(platform::UnlockFileRange(reader, 0, 4));
    EXPECT_TRUE(platform::LockFileRange(writer, 2, 1));
    // The conflict holds the other way round as well: the writer's byte 2 lies within the reader's
    // bytes 0 to 3.
    EXPECT_FALSE(platform::LockFileRange(reader, 0, 4));
    close(reader);
    close(writer);
}

}  // namespace
