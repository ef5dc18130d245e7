#include "VeviVevade/color/framework/RowBandsPool.h"

#include <algorithm>
#include <exception>

#include "Platform/process/Processors.h"

namespace rowbands::detail {
namespace {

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

Pool::Pool(int workers) {
    threads_.reserve(static_cast<std::size_t>(workers));
    for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { Loop(); });
}

Pool::~Pool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void Pool::Run(Job& job, const std::function<void()>* alongside) {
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

bool Pool::OnWorker() { return t_onWorker; }

void Pool::Loop() {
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

void Pool::Remove(Job* job) {
    auto it = std::find(queue_.begin(), queue_.end(), job);
    if (it != queue_.end()) queue_.erase(it);
}

int DefaultThreads() {
    // The processors this process may run on: more threads than those only
    // take turns.
    return platform::UsableProcessorCount();
}

PoolHolder& Holder() {
    static PoolHolder holder;
    return holder;
}

}  // namespace rowbands::detail
