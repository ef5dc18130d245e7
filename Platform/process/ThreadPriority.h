#pragma once
// Thread priorities in Win32 terms over the Linux nice value of a thread.
// A thread's level is an offset from the process's own nice value (that of
// its main thread): each level below normal is a higher nice value, each
// above normal a lower one.  The kernel lets every thread lower its own
// priority; raising it above the process's needs privileges
// (CAP_SYS_NICE or RLIMIT_NICE), and without them SetThreadPriority fails
// with ERROR_ACCESS_DENIED and leaves the priority as it was.  A new thread
// starts with its creator's priority (as Linux does), not at normal.
#include "Platform/win32/WinTypes.h"

#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF

// The pseudo-handle of the calling thread ((HANDLE)-2, as on Windows); it
// needs no CloseHandle.
HANDLE GetCurrentThread();

// Sets the calling thread's priority (the only thread handle the platform
// has is GetCurrentThread()'s; any other is ERROR_INVALID_HANDLE).  A level
// other than the seven above is ERROR_INVALID_PARAMETER.
BOOL SetThreadPriority(HANDLE thread, int priority);

// The calling thread's level: the one whose nice value is closest to the
// thread's; THREAD_PRIORITY_ERROR_RETURN for another handle.
int GetThreadPriority(HANDLE thread);
