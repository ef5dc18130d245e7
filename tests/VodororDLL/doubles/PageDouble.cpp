// The page lock and the active-thread count, as the runtime will keep them.
#include "VodororDLL/runtime/Page.h"

#include <mutex>

namespace {

// Never destroyed: the job thread may still take them while the process ends.
std::recursive_mutex& PageLock() {
    static auto* lock = new std::recursive_mutex;
    return *lock;
}

std::mutex& ThreadUsageLock() {
    static auto* lock = new std::mutex;
    return *lock;
}

int g_nThreadUsage = 0;

}  // namespace

void Page::Lock() { PageLock().lock(); }

void Page::Unlock() { PageLock().unlock(); }

int Page::IncrementActiveThreads() {
    std::lock_guard<std::mutex> hold(ThreadUsageLock());
    return ++g_nThreadUsage;
}

int Page::DecrementActiveThreads() {
    std::lock_guard<std::mutex> hold(ThreadUsageLock());
    if (g_nThreadUsage > 0) --g_nThreadUsage;
    return g_nThreadUsage;
}
