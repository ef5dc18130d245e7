#include "Platform/process/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "Platform/kernel/Error.h"

namespace {

const HANDLE kCurrentThread = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));

struct Level {
    int priority;
    int niceOffset;  // added to the process's nice value
};

// Five nice steps per level near normal (a nice step weighs about 1.25 in
// the scheduler, so a level is about three times the share of the next);
// idle and time-critical go to the ends of the range.
constexpr Level kLevels[] = {
    {THREAD_PRIORITY_IDLE, 39},          {THREAD_PRIORITY_LOWEST, 10},  {THREAD_PRIORITY_BELOW_NORMAL, 5},
    {THREAD_PRIORITY_NORMAL, 0},         {THREAD_PRIORITY_ABOVE_NORMAL, -5}, {THREAD_PRIORITY_HIGHEST, -10},
    {THREAD_PRIORITY_TIME_CRITICAL, -39},
};

int Clamp(int nice) { return nice < -20 ? -20 : (nice > 19 ? 19 : nice); }

// The process's nice value: its main thread's (whose id is the process id).
int ProcessNice() {
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    return errno == 0 ? nice : 0;
}

id_t ThisThread() { return static_cast<id_t>(syscall(SYS_gettid)); }

}  // namespace

HANDLE GetCurrentThread() { return kCurrentThread; }

BOOL SetThreadPriority(HANDLE thread, int priority) {
    if (thread != kCurrentThread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const Level* level = nullptr;
    for (const Level& candidate : kLevels) {
        if (candidate.priority == priority) level = &candidate;
    }
    if (level == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // On Linux PRIO_PROCESS with a thread id sets that thread's nice value.
    if (setpriority(PRIO_PROCESS, ThisThread(), Clamp(ProcessNice() + level->niceOffset)) != 0) {
        platform::SetLastErrorFromErrno(errno);
        return FALSE;
    }
    return TRUE;
}

int GetThreadPriority(HANDLE thread) {
    if (thread != kCurrentThread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return THREAD_PRIORITY_ERROR_RETURN;
    }
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, ThisThread());
    if (errno != 0) {
        platform::SetLastErrorFromErrno(errno);
        return THREAD_PRIORITY_ERROR_RETURN;
    }
    const int base = ProcessNice();
    const Level* best = &kLevels[3];
    for (const Level& candidate : kLevels) {
        if (std::abs(Clamp(base + candidate.niceOffset) - nice) < std::abs(Clamp(base + best->niceOffset) - nice))
            best = &candidate;
    }
    return best->priority;
}
