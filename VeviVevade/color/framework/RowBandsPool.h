#pragma once
// The process-wide worker pool behind the row-band runner (RowBands.h), for
// the code that sizes it: the runner, which makes the pool on first use, and
// the filter server's test-support library (VeviVevade/testing), which sets
// the number of threads.  Filters use RowBands.h alone.
//
// Threads: the holder's mutex guards `threads` and `pool`.  A running Run
// holds a reference to the pool of its own, so a pool that is replaced while
// a Run works ends with that Run.
#include <memory>
#include <mutex>

namespace rowbands::detail {

// The workers; made and used by the runner (RowBands.cpp).
class Pool;

// The number of threads by default: the processors the process may run on
// (its affinity), at least 1.
int DefaultThreads();

// The pool and the number of threads a Run works with, the caller's
// included (the pool has one worker less; none for 1 thread).
struct PoolHolder {
    std::mutex mutex;
    int threads = DefaultThreads();
    std::shared_ptr<Pool> pool;
};

// The one holder of the process.
PoolHolder& Holder();

}  // namespace rowbands::detail
