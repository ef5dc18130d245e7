#pragma once
// The switches that tests and benchmarks of the filter server turn on
// process-wide state of the server: the row-band threads, the module path
// registration writes, the wait between storage attempts, and the
// once-per-process icon and string-table steps.  Part of the static library
// VeviVevadeTesting, which only tests, benchmarks and fuzzers link; the
// server keeps the state behind its internal seams (filter_detail,
// rowbands::detail) and carries none of these functions.
//
// Threads: each switch is for the program's set-up between runs, while no
// filter calculation, registration or storage opening is under way.
#include "VeviVevade/color/storage/WyStorage.h"

namespace filter_testing {

// n threads for the row-band runner from now on (1 = the calling thread
// alone); 0 brings back the default, the number of cores.
void SetRowBandThreads(int n);

// The path that registration writes for the server module; null or "" for
// the module's own (a program that runs the framework without the library
// sets one).
void SetModulePath(const char* path);

// What waits between two attempts of a storage opening; null: Sleep.
void SetStorageRetrySleep(WyStorage::SleepFunction sleep);

// Forgets which icon names went to a page in this process.
void ResetLoadedIcons();

// Forgets that the string table went to an engine page in this process.
void ResetStringTable();

}  // namespace filter_testing
