#pragma once
// The local wall-clock time for a caller that asks for it many times a
// second (a journal stamping every record).  Converting seconds to the local
// date and time is the dear part of GetLocalTime; a LocalClock keeps the
// converted time of the second it last saw and, while the clock stays in that
// second, only fills in the milliseconds.
//
// The cache is keyed on the exact second, not on its order: a clock set back
// (or forward) lands in another second and is converted afresh, and so is
// every second across a change of summer time, which happens on a whole
// second.  A change of the process's time-zone setting shows from the next
// second on.  Not shared between threads: each user keeps its own.
#include <cstdint>

#include "Platform/time/Time.h"

namespace platform {

class LocalClock {
public:
    // The local time of now, as GetLocalTime tells it.
    void Now(SYSTEMTIME* time);
    // The local time of `seconds` since 1970-01-01 00:00 UTC and
    // `nanoseconds` (0 to 999,999,999) into that second.
    void At(std::int64_t seconds, long nanoseconds, SYSTEMTIME* time);

private:
    bool known_ = false;
    std::int64_t second_ = 0;
    SYSTEMTIME parts_{};
};

}  // namespace platform
