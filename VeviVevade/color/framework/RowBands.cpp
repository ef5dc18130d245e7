#include "VeviVevade/color/framework/RowBands.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "VeviVevade/color/framework/RowBandsPool.h"

namespace rowbands {

namespace {

using detail::Job;
using detail::Pool;

std::shared_ptr<Pool> CurrentPool(int& threads) {
    detail::PoolHolder& holder = detail::Holder();
    std::lock_guard<std::mutex> lock(holder.mutex);
    threads = holder.threads;
    if (threads > 1 && !holder.pool) holder.pool = std::make_shared<Pool>(threads - 1);
    return holder.pool;
}

// Run, with `alongside` (when given) run first on the calling thread: told
// true when the workers start on the bands meanwhile, false when the bands
// follow it on the calling thread (one thread, or on a pool worker).
void RunBands(int rows, int minRows, int maxRows, const std::function<void(int first, int last)>& work,
              const std::function<void(bool besideWorkers)>* alongside) {
    minRows = std::max(minRows, 1);
    int threads = 1;
    std::shared_ptr<Pool> pool = Pool::OnWorker() || rows <= 0 ? nullptr : CurrentPool(threads);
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
