#pragma once
// A time that tests set for the clocks of the kernel and WinMM: while one is
// set, timeGetTime and GetTickCount answer it, from any thread, until it is
// set again or released; the real clock is not touched.  It reaches the
// platform through its clock seam (Platform/time/Time.h).
#include <vector>

#include "Platform/time/Time.h"

namespace platform {

// The pauses (Sleep, in milliseconds, 0 and INFINITE as such) the calling
// thread asked for since the last call, oldest first (at most the latest
// 256), from the start of the program: a test counts the pauses a wait took
// instead of timing it.
std::vector<DWORD> TakeSleeps();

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
