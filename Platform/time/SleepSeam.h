#pragma once
// The seam through which Sleep is watched, in a header of its own so that
// the many users of Time.h do not see it.
#include "Platform/win32/WinTypes.h"

namespace platform {
// Told of each Sleep on the thread that sleeps, before it sleeps, with the
// time asked for (0 and INFINITE as such).  (The tests' library installs one
// that keeps the times, so that a test counts the pauses a wait took instead
// of timing it.)
using SleepObserver = void (*)(DWORD milliseconds);
// Installs an observer (null: none) and answers the previous one.
SleepObserver InstallSleepObserver(SleepObserver observer);
}  // namespace platform
