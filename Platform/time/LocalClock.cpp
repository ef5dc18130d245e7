#include "Platform/time/LocalClock.h"

#include <time.h>

#include "Platform/time/SystemTimeParts.h"

namespace platform {

void LocalClock::Now(SYSTEMTIME* time) {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    At(now.tv_sec, now.tv_nsec, time);
}

void LocalClock::At(std::int64_t seconds, long nanoseconds, SYSTEMTIME* time) {
    if (time == nullptr) return;
    if (!known_ || seconds != second_) {
        const time_t t = static_cast<time_t>(seconds);
        struct tm parts {};
        localtime_r(&t, &parts);
        FillSystemTime(parts, 0, &parts_);
        second_ = seconds;
        known_ = true;
    }
    *time = parts_;
    time->wMilliseconds = static_cast<WORD>(nanoseconds / 1000000);
}

}  // namespace platform
