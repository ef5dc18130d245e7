#pragma once
// The process-wide worker pool behind the row-band runner (RowBands.h): its
// workers, the jobs they take bands from, and the holder that sizes it.
// Used by the runner, which makes the pool on first use, and by the filter
// server's test-support library (VeviVevade/testing), which sets the number
// of threads.  Filters use RowBands.h alone.
//
// Threads: the holder's mutex guards `threads` and `pool`.  A running Run
// holds a reference to the pool of its own, so a pool that is replaced while
// a Run works ends with that Run.  The pool's mutex guards its queue and
// each job's count of workers inside it; a job's rows are handed out through
// its atomic counter.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace rowbands::detail {

// One call of Run: its rows, handed out in bands through an atomic counter.
struct Job {
    const std::function<void(int, int)>* work;
    int rows;
    int minRows;
    int maxRows;  // 0: bands as large as the share
    int threads;
    std::atomic<int> next{0};  // the first row not yet taken
    int active = 0;            // workers inside the job (under the pool's mutex)
};

// The workers: each takes the first job of the queue and works on its bands
// until none is left.
class Pool {
public:
    explicit Pool(int workers);
    ~Pool();
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // Runs the job's bands on the workers and the calling thread; the
    // caller first runs `alongside` (when given).  An exception of
    // `alongside` leaves after every band has run.
    void Run(Job& job, const std::function<void()>* alongside = nullptr);

    // Whether the calling thread is a worker of a pool (a Run there works
    // alone, as the pool's workers are busy with the job it belongs to).
    static bool OnWorker();

private:
    void Loop();
    void Remove(Job* job);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<Job*> queue_;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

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
