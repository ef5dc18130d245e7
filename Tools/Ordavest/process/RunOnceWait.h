#pragma once
// The guard against a second running server: the named mutex
// "OrdavestRunOnceMutex" marks a running server.  A server that finds it
// tries again every 100 ms, 300 tries in all, then asks the user whether to
// go on trying (100 tries per further round).
#include "Platform/kernel/Locale.h"
#include "Platform/win32/WinTypes.h"
#include "Tools/Ordavest/process/ServerModule.h"

namespace ordavest {

constexpr int kFirstRoundTries = 300;
constexpr int kFurtherRoundTries = 100;
constexpr DWORD kTryPause = 100;

// Waits until no other server holds the run-once mutex, pausing through
// `clock`.  True when the server may run: `mutex` is then the handle of the
// successful create, to be kept open for the life of the process (null when
// the mutex could not be made at all).  False when the user refused to
// wait.  `tries`, when given, receives the number of creates made.
bool WaitForEarlierInstance(ServerClock& clock, HANDLE& mutex, int* tries = nullptr);

// The question of the box, in Windows-1252, for a primary language (7
// German, 12 French, 16 Italian, anything else English).
const char* RunOnceQuestion(WORD primaryLanguage);
// The primary language of the user's default language, or the system's
// when the user has none.
WORD RunOnceLanguage();

}  // namespace ordavest
