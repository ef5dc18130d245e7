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

#include "Platform/process/Processors.h"
#include "VeviVevade/color/framework/RowBandsPool.h"

namespace rowbands {
namespace detail {

// One call of Run: its rows, handed out in bands through an atomic counter.
// (Named beside Pool, whose queue holds jobs.)
struct Job {
    const std::function<void(int, int)>* work;
    int rows;
    int minRows;
    int maxRows;  // 0: bands as large as the share
    int threads;
    std::atomic<int> next{0};  // the first row not yet taken
    int active = 0;            // workers inside the job (under the pool's mutex)
};

}  // namespace detail

namespace {

using detail::Job;

// Takes bands until no rows are left.  A band is a share of the rows still
// left (half of them over the threads), at least minRows: large bands
// first, small ones at the end, so that a thread held up (by a slower band,
// or by the system running something else) keeps the others waiting only
// for a small band.  Beside a pull the bands are at most maxRows, so that
// the threads take the rows in the order they come in.
void WorkOn(Job& job) {
    int first = job.next.load(std::memory_order_relaxed);
    for (;;) {
        int last = 0;
        do {
            if (first >= job.rows) return;
            int share = (job.rows - first) / (2 * job.threads);
            if (job.maxRows > 0) share = std::min(share, job.maxRows);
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
void RunBands(int rows, int minRows, int maxRows, const std::function<void(int first, int last)>& work,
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
    job.maxRows = maxRows;
    job.threads = threads;
    if (alongside == nullptr) {
        pool->Run(job);
        return;
    }
    const std::function<void()> besideWorkers = [alongside] { (*alongside)(true); };
    pool->Run(job, &besideWorkers);
}

// The Run with the stop flag, with `pulled` handed to every band.
Outcome RunStoppable(int rows, int minRows, int maxRows, const std::atomic<bool>& stop,
                     const detail::PullProgress* pulled, const std::function<void(const Band& band)>& work,
                     const std::function<void(bool besideWorkers)>* alongside) {
    std::atomic<bool> stopped{false};
    std::atomic<bool> failed{false};
    RunBands(
        rows, minRows, maxRows,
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

}  // namespace

// The progress of a pull in chunks: the source rows in so far (published
// with release, read with acquire by the bands), and one word per chunk on
// which a band that waits for rows of that chunk sleeps.  The end of a chunk
// so wakes only the bands that wait for it, not every band that waits for
// rows still to come: with a chunk every few dozen microseconds, waking
// them all each time costs the pulling thread more than the pull.
class detail::PullProgress {
public:
    PullProgress(int rows, int chunkRows)
        : rows_(rows),
          chunkRows_(std::max(chunkRows, 1)),
          chunks_(static_cast<std::size_t>((rows + chunkRows_ - 1) / chunkRows_)) {}

    // Source rows 0 .. last - 1 are in.
    void Publish(int last) {
        in_.store(last, std::memory_order_release);
        SetChunks(last / chunkRows_ + (last == rows_ ? 1 : 0), kChunkIn);
    }

    // The pull has ended; rows not in by now never will be.
    void End() {
        if (in_.load(std::memory_order_relaxed) >= rows_) return;
        in_.store(kPullEnded, std::memory_order_release);
        SetChunks(chunks_.size(), kChunkNever);
    }

    bool WaitFor(int rows) const {
        const int now = in_.load(std::memory_order_acquire);
        if (now >= rows) return true;
        if (now == kPullEnded || rows > rows_) return false;
        const std::atomic<int>& chunk = chunks_[static_cast<std::size_t>((rows - 1) / chunkRows_)];
        int state = chunk.load(std::memory_order_acquire);
        while (state == kChunkComing) {
            chunk.wait(kChunkComing, std::memory_order_acquire);
            state = chunk.load(std::memory_order_acquire);
        }
        return state == kChunkIn;
    }

private:
    // The value of in_ once the pull has ended short.
    static constexpr int kPullEnded = -1;
    enum : int { kChunkComing, kChunkIn, kChunkNever };

    // Marks the chunks from the first not yet marked up to (not including)
    // `end` and wakes their waiters; only the pulling thread calls it.
    void SetChunks(std::size_t end, int state) {
        end = std::min(end, chunks_.size());
        for (; marked_ < end; ++marked_) {
            chunks_[marked_].store(state, std::memory_order_release);
            chunks_[marked_].notify_all();
        }
    }

    const int rows_;
    const int chunkRows_;
    std::vector<std::atomic<int>> chunks_;
    std::atomic<int> in_{0};
    std::size_t marked_ = 0;
};

bool Band::WaitForPulled(const detail::PullProgress& pulled, int rows) {
    if (rows <= 0) return true;
    return pulled.WaitFor(rows);
}

void Run(int rows, int minRows, const std::function<void(int first, int last)>& work) {
    if (rows <= 0) return;
    RunBands(rows, minRows, 0, work, nullptr);
}

void RunAlongside(const std::function<void()>& alongside, int rows, int minRows,
                  const std::function<void(int first, int last)>& work) {
    const std::function<void(bool)> call = [&alongside](bool) { alongside(); };
    RunBands(rows, minRows, 0, work, &call);
}

Outcome Run(int rows, int minRows, const std::atomic<bool>& stop, const std::function<void(const Band& band)>& work) {
    return RunStoppable(rows, minRows, 0, stop, nullptr, work, nullptr);
}

Outcome RunBesidePull(int pulledRows, int chunkRows, const std::function<bool(int first, int last)>& pull, int rows,
                      int minRows, const std::atomic<bool>& stop, const std::function<void(const Band& band)>& work) {
    detail::PullProgress pulled(pulledRows, chunkRows);
    Outcome pullOutcome = Outcome::kDone;
    const std::function<void(bool)> pullChunks = [&](bool besideWorkers) {
        // However the pull ends, no band waits for rows that will not come.
        struct EndShort {
            detail::PullProgress& pulled;
            ~EndShort() { pulled.End(); }
        } endShort{pulled};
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
            pulled.Publish(last);
            first = last;
        }
    };
    const Outcome bands = RunStoppable(rows, minRows, std::max(minRows, chunkRows), stop, &pulled, work, &pullChunks);
    if (bands == Outcome::kFailed || pullOutcome == Outcome::kFailed) return Outcome::kFailed;
    return pullOutcome == Outcome::kStopped ? Outcome::kStopped : bands;
}

int ThreadCount() {
    detail::PoolHolder& holder = detail::Holder();
    std::lock_guard<std::mutex> lock(holder.mutex);
    return holder.threads;
}

}  // namespace rowbands
