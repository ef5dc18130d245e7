#pragma once
// Inside the kernel layer: a broken-down time of the C library as SYSTEMTIME.
#include <time.h>

#include "Platform/time/Time.h"

namespace platform {

// `nanoseconds` into the second give the milliseconds; a leap second shows
// as second 59.
void FillSystemTime(const struct tm& parts, long nanoseconds, SYSTEMTIME* time);

}  // namespace platform
