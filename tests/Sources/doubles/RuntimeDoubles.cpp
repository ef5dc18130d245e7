/*
 * Keeps one memory pool per project address and one language number, and hands both out through
 * the installed runtime services. One mutex guards the two, and it is not recursive, so TestPoolOf
 * leaves the locking to PoolOf. Ending the services resets the language but keeps the pools, so a
 * reference from PoolOf holds until ForgetProject.
 */
#include "tests/Sources/doubles/RuntimeDoubles.h"

#include <map>
#include <memory>
#include <mutex>

namespace {

std::mutex g_mutex;
std::map<const Project*, std::unique_ptr<MemoryPool>> g_pools;
int g_language = 0;

MemoryPool* TestPoolOf(Project* project) { return &doubles::PoolOf(project); }

int TestLanguage() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_language;
}

}  // namespace

namespace doubles {

MemoryPool& PoolOf(Project* project) {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::unique_ptr<MemoryPool>& pool = g_pools[project];
    if (!pool) pool = std::make_unique<MemoryPool>(kProjectBlockSize);
    return *pool;
}

void ForgetProject(Project* project) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_pools.erase(project);
}

ScopedRuntimeServices::ScopedRuntimeServices() {
    RuntimeServices services;
    services.memoryPoolOf = &TestPoolOf;
    services.language = &TestLanguage;
    SetRuntimeServices(services);
}

ScopedRuntimeServices::~ScopedRuntimeServices() {
    SetRuntimeServices(RuntimeServices{});
    std::lock_guard<std::mutex> lock(g_mutex);
    g_language = 0;
}

ScopedLanguage::ScopedLanguage(int language) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_language = language;
}

}  // namespace doubles
