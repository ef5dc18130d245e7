#pragma once
// Clocks of the Win32 kernel and WinMM.
#include "Platform/win32/WinTypes.h"

// Milliseconds of the monotonic clock in 32 bits: the count wraps after about
// 49.7 days, so compare two readings by their signed difference,
// static_cast<LONG>(later - earlier), never by their order.
// Both follow a time set for tests while one is set (see below).
DWORD timeGetTime();
DWORD GetTickCount();

namespace platform {
// Tests: timeGetTime and GetTickCount answer this value, from any thread,
// until the time is set again or released; the real clock is not touched.
void SetTestTime(DWORD milliseconds);
// The real clock again.
void ReleaseTestTime();

// Sets the test time while the object lives (Set moves it), then releases it.
class ScopedTestTime {
public:
    explicit ScopedTestTime(DWORD milliseconds) { SetTestTime(milliseconds); }
    ~ScopedTestTime() { ReleaseTestTime(); }
    ScopedTestTime(const ScopedTestTime&) = delete;
    ScopedTestTime& operator=(const ScopedTestTime&) = delete;
    void Set(DWORD milliseconds) { SetTestTime(milliseconds); }
};
}  // namespace platform

// Suspends the calling thread for at least that many milliseconds (INFINITE
// included, which never returns); 0 only yields.
void Sleep(DWORD milliseconds);

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;      // 1..12
    WORD wDayOfWeek;  // 0 = Sunday
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
typedef SYSTEMTIME* LPSYSTEMTIME;

// 100-nanosecond intervals since 1 January 1601 (UTC).
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
typedef FILETIME* LPFILETIME;
typedef FILETIME* PFILETIME;

// The wall clock in the local time zone and in UTC.
void GetLocalTime(SYSTEMTIME* time);
void GetSystemTime(SYSTEMTIME* time);
