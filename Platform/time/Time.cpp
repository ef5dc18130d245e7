#include "Platform/time/Time.h"

#include <sched.h>
#include <time.h>

#include <atomic>
#include <cerrno>

#include "Platform/time/SleepSeam.h"
#include "Platform/time/SystemTimeParts.h"

namespace platform {

void FillSystemTime(const struct tm& parts, long nanoseconds, SYSTEMTIME* time) {
    time->wYear = static_cast<WORD>(parts.tm_year + 1900);
    time->wMonth = static_cast<WORD>(parts.tm_mon + 1);
    time->wDayOfWeek = static_cast<WORD>(parts.tm_wday);
    time->wDay = static_cast<WORD>(parts.tm_mday);
    time->wHour = static_cast<WORD>(parts.tm_hour);
    time->wMinute = static_cast<WORD>(parts.tm_min);
    // A leap second shows as second 59, as Windows never reports 60.
    time->wSecond = static_cast<WORD>(parts.tm_sec > 59 ? 59 : parts.tm_sec);
    time->wMilliseconds = static_cast<WORD>(nanoseconds / 1000000);
}

}  // namespace platform

namespace {

template <class Convert>
void GetWallTime(SYSTEMTIME* time, Convert convert) {
    if (time == nullptr) return;
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm parts {};
    convert(&now.tv_sec, &parts);
    platform::FillSystemTime(parts, now.tv_nsec, time);
}

std::atomic<platform::MillisecondClock> g_millisecondClock{nullptr};
std::atomic<platform::SleepObserver> g_sleepObserver{nullptr};

}  // namespace

namespace platform {

MillisecondClock InstallMillisecondClock(MillisecondClock clock) { return g_millisecondClock.exchange(clock); }

SleepObserver InstallSleepObserver(SleepObserver observer) { return g_sleepObserver.exchange(observer); }

}  // namespace platform

DWORD timeGetTime() {
    if (const platform::MillisecondClock clock = g_millisecondClock.load(std::memory_order_acquire)) {
        DWORD milliseconds = 0;
        if (clock(&milliseconds)) return milliseconds;
    }
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Unsigned arithmetic: the count wraps modulo 2^32 as on Windows.
    const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<DWORD>(ms);
}

DWORD GetTickCount() { return timeGetTime(); }

void Sleep(DWORD milliseconds) {
    if (const platform::SleepObserver observer = g_sleepObserver.load(std::memory_order_acquire)) {
        observer(milliseconds);
    }
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    if (milliseconds == 0xFFFFFFFFu) {  // INFINITE
        for (;;) {
            struct timespec hour {
                3600, 0
            };
            nanosleep(&hour, nullptr);
        }
    }
    struct timespec rest {
        static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L
    };
    while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {}
}

void GetLocalTime(SYSTEMTIME* time) {
    GetWallTime(time, [](const time_t* t, struct tm* parts) { localtime_r(t, parts); });
}

void GetSystemTime(SYSTEMTIME* time) {
    GetWallTime(time, [](const time_t* t, struct tm* parts) { gmtime_r(t, parts); });
}
