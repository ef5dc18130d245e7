// The page lock and the count of background threads working for pages.
#include <mutex>

#include "VodororDLL/runtime/pages/Page.h"

namespace {

// Held for the work of a whole turn of a page; other threads that touch pages
// or screens take it first.  Recursive, as a critical section is.  Made on
// first use and never destroyed: the job thread may still take it while the
// process ends.
std::recursive_mutex& PageSync() {
    static auto* lock = new std::recursive_mutex;
    return *lock;
}

struct ThreadUsage {
    std::mutex mutex_;
    int count_ = 0;  // never below 0
};

ThreadUsage& Usage() {
    static auto* usage = new ThreadUsage;
    return *usage;
}

}  // namespace

bool Page::sm_bIdle = false;

void Page::Lock() { PageSync().lock(); }

void Page::Unlock() { PageSync().unlock(); }

bool Page::GetIdleState() {
    ThreadUsage& usage = Usage();
    std::lock_guard<std::mutex> hold(usage.mutex_);
    return sm_bIdle && usage.count_ <= 0;
}

int Page::IncrementActiveThreads() {
    ThreadUsage& usage = Usage();
    std::lock_guard<std::mutex> hold(usage.mutex_);
    return ++usage.count_;
}

int Page::DecrementActiveThreads() {
    ThreadUsage& usage = Usage();
    std::lock_guard<std::mutex> hold(usage.mutex_);
    if (usage.count_ > 0) --usage.count_;
    return usage.count_;
}
