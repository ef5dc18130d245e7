#pragma once
// Clocks of the Win32 kernel and WinMM.
#include "Platform/win32/WinTypes.h"

// Milliseconds of the monotonic clock in 32 bits: the count wraps after about
// 49.7 days, so compare two readings by their signed difference,
// static_cast<LONG>(later - earlier), never by their order.
// Both answer the installed millisecond clock's reading while it gives one
// (see below).
DWORD timeGetTime();
DWORD GetTickCount();

namespace platform {
// A clock that stands in for the monotonic one: while one is installed and
// it answers true, timeGetTime and GetTickCount answer the milliseconds it
// wrote.  Called from any thread.  (The tests' library installs one that
// holds a time they set.)
using MillisecondClock = bool (*)(DWORD* milliseconds);
// Installs a clock (null: none) and answers the previous one.
MillisecondClock InstallMillisecondClock(MillisecondClock clock);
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
