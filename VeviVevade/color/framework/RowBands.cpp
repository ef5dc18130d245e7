#include "VeviVevade/color/framework/RowBands.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/kernel/Processors.h"
#include "VeviVevade/color/framework/RowBandsPool.h"

namespace rowbands {
namespace {

// One call of Run: its rows, handed out in bands through an atomic counter.
struct Job {
    const std::function<void(int, int)>* work;
    int rows;
    int minRows;
    int threads;
    std::atomic<int> next{0};  // the first row not yet taken
    int active = 0;            // workers inside the job (under the pool's mutex)
};

// Takes bands until no rows are left.  A band is a share of the rows still
// left (half of them over the threads), at least minRows: large bands
// first, small ones at the end, so that a thread held up (by a slower band,
// or by the system running something else) keeps the others waiting only
// for a small band.
void WorkOn(Job& job) {
    int first = job.next.load(std::memory_order_relaxed);
    for (;;) {
        int last = 0;
        do {
            if (first >= job.rows) return;
            const int share = (job.rows - first) / (2 * job.threads);
            last = first + std::min(std::max(share, job.minRows), job.rows - first);
        } while (!job.next.compare_exchange_weak(first, last, std::memory_order_relaxed));
        (*job.work)(first, last);
        first = job.next.load(std::memory_order_relaxed);
    }
}

thread_local bool t_onWorker = false;

}  // namespace

class detail::Pool {
public:
    explicit Pool(int workers) {
        threads_.reserve(static_cast<std::size_t>(workers));
        for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { Loop(); });
    }
    ~Pool() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_) t.join();
    }
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // Runs the job's bands on the workers and the calling thread; the
    // caller first runs `alongside` (when given).  An exception of
    // `alongside` leaves after every band has run.
    void Run(Job& job, const std::function<void()>* alongside = nullptr) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(&job);
        }
        wake_.notify_all();
        std::exception_ptr failure;
        if (alongside != nullptr) {
            try {
                (*alongside)();
            } catch (...) {
                failure = std::current_exception();
            }
        }
        WorkOn(job);
        // Every band is taken; wait for the workers still inside the job.  Once
        // it is off the queue no worker enters it any more.
        std::unique_lock<std::mutex> lock(mutex_);
        Remove(&job);
        done_.wait(lock, [&] { return job.active == 0; });
        lock.unlock();
        if (failure) std::rethrow_exception(failure);
    }

private:
    void Loop() {
        t_onWorker = true;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (stop_) return;
            Job* job = queue_.front();
            ++job->active;
            lock.unlock();
            WorkOn(*job);
            lock.lock();
            Remove(job);
            if (--job->active == 0) done_.notify_all();
        }
    }
    void Remove(Job* job) {
        auto it = std::find(queue_.begin(), queue_.end(), job);
        if (it != queue_.end()) queue_.erase(it);
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<Job*> queue_;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

int detail::DefaultThreads() {
    // The processors this process may run on: more threads than those only
    // take turns.
    return platform::UsableProcessorCount();
}

detail::PoolHolder& detail::Holder() {
    static PoolHolder holder;
    return holder;
}

namespace {

using detail::Pool;

std::shared_ptr<Pool> CurrentPool(int& threads) {
    detail::PoolHolder& holder = detail::Holder();
    std::lock_guard<std::mutex> lock(holder.mutex);
    threads = holder.threads;
    if (threads > 1 && !holder.pool) holder.pool = std::make_shared<Pool>(threads - 1);
    return holder.pool;
}

}  // namespace

namespace {

// Run, with `alongside` (when given) run first on the calling thread: told
// true when the workers start on the bands meanwhile, false when the bands
// follow it on the calling thread (one thread, or on a pool worker).
void RunBands(int rows, int minRows, const std::function<void(int first, int last)>& work,
              const std::function<void(bool besideWorkers)>* alongside) {
    minRows = std::max(minRows, 1);
    int threads = 1;
    std::shared_ptr<Pool> pool = t_onWorker || rows <= 0 ? nullptr : CurrentPool(threads);
    if (!pool || threads <= 1 || (minRows >= rows && alongside == nullptr)) {
        std::exception_ptr failure;
        try {
            if (alongside != nullptr) (*alongside)(false);
        } catch (...) {
            failure = std::current_exception();
        }
        if (rows > 0) work(0, rows);
        if (failure) std::rethrow_exception(failure);
        return;
    }
    Job job;
    job.work = &work;
    job.rows = rows;
    job.minRows = minRows;
    job.threads = threads;
    if (alongside == nullptr) {
        pool->Run(job);
        return;
    }
    const std::function<void()> besideWorkers = [alongside] { (*alongside)(true); };
    pool->Run(job, &besideWorkers);
}

// The Run with the stop flag, with `pulled` handed to every band.
Outcome RunStoppable(int rows, int minRows, const std::atomic<bool>& stop, const std::atomic<int>* pulled,
                     const std::function<void(const Band& band)>& work,
                     const std::function<void(bool besideWorkers)>* alongside) {
    std::atomic<bool> stopped{false};
    std::atomic<bool> failed{false};
    RunBands(
        rows, minRows,
        [&](int first, int last) {
            try {
                work(Band(first, last, stop, stopped, pulled));
            } catch (...) {
                failed.store(true, std::memory_order_relaxed);
            }
        },
        alongside);
    if (failed.load()) return Outcome::kFailed;
    return stopped.load() ? Outcome::kStopped : Outcome::kDone;
}

// The value of the pull's progress once the pull has ended short.
constexpr int kPullEnded = -1;

}  // namespace

bool Band::WaitForPulled(const std::atomic<int>& pulled, int rows) {
    if (rows <= 0) return true;
    int now = pulled.load(std::memory_order_acquire);
    while (now != kPullEnded && now < rows) {
        pulled.wait(now, std::memory_order_acquire);
        now = pulled.load(std::memory_order_acquire);
    }
    return now >= rows;
}

void Run(int rows, int minRows, const std::function<void(int first, int last)>& work) {
    if (rows <= 0) return;
    RunBands(rows, minRows, work, nullptr);
}

void RunAlongside(const std::function<void()>& alongside, int rows, int minRows,
                  const std::function<void(int first, int last)>& work) {
    const std::function<void(bool)> call = [&alongside](bool) { alongside(); };
    RunBands(rows, minRows, work, &call);
}

Outcome Run(int rows, int minRows, const std::atomic<bool>& stop, const std::function<void(const Band& band)>& work) {
    return RunStoppable(rows, minRows, stop, nullptr, work, nullptr);
}

Outcome RunBesidePull(int pulledRows, int chunkRows, const std::function<bool(int first, int last)>& pull, int rows,
                      int minRows, const std::atomic<bool>& stop, const std::function<void(const Band& band)>& work) {
    // The source rows in so far (published with release, read with acquire
    // by the bands), or kPullEnded once the pull has ended short.
    std::atomic<int> pulled{0};
    Outcome pullOutcome = Outcome::kDone;
    const std::function<void(bool)> pullChunks = [&](bool besideWorkers) {
        // However the pull ends, no band waits for rows that will not come.
        struct EndShort {
            std::atomic<int>& pulled;
            int all;
            ~EndShort() {
                if (pulled.load(std::memory_order_relaxed) >= all) return;
                pulled.store(kPullEnded, std::memory_order_release);
                pulled.notify_all();
            }
        } endShort{pulled, pulledRows};
        const int chunk = besideWorkers ? std::max(chunkRows, 1) : std::max(pulledRows, 1);
        for (int first = 0; first < pulledRows;) {
            if (stop.load(std::memory_order_acquire)) {
                pullOutcome = Outcome::kStopped;
                return;
            }
            const int last = std::min(pulledRows, first + chunk);
            if (!pull(first, last)) {
                pullOutcome = Outcome::kFailed;
                return;
            }
            pulled.store(last, std::memory_order_release);
            pulled.notify_all();
            first = last;
        }
    };
    const Outcome bands = RunStoppable(rows, minRows, stop, &pulled, work, &pullChunks);
    if (bands == Outcome::kFailed || pullOutcome == Outcome::kFailed) return Outcome::kFailed;
    return pullOutcome == Outcome::kStopped ? Outcome::kStopped : bands;
}

int ThreadCount() {
    detail::PoolHolder& holder = detail::Holder();
    std::lock_guard<std::mutex> lock(holder.mutex);
    return holder.threads;
}

}  // namespace rowbands
