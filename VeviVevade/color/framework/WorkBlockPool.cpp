#include "VeviVevade/color/framework/WorkBlockPool.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include "Platform/memory/LargeMemory.h"
#include "Platform/memory/MemoryStatus.h"

namespace workblocks {
namespace {

struct Kept {
    unsigned char* memory;
    std::size_t capacity;
};

struct Pool {
    std::mutex mutex;
    std::vector<Kept> kept;  // oldest first
    std::size_t idleBytes = 0;
    int filters = 0;
    // The last budget read from the kernel's figures (under budgetMutex).
    std::mutex budgetMutex;
    std::size_t budget = 0;
    std::chrono::steady_clock::time_point budgetReadAt;
    bool budgetRead = false;
};

Pool& ThePool() {
    // Never destroyed: filters of other libraries may drop blocks while the
    // process ends.
    static Pool* pool = new Pool;
    return *pool;
}

// Frees the kept blocks (under the mutex) until no more than `limit` bytes
// are kept, the oldest first; the memory is freed by the caller, outside it.
void TrimTo(Pool& pool, std::size_t limit, std::vector<Kept>& freed) {
    while (pool.idleBytes > limit && !pool.kept.empty()) {
        freed.push_back(pool.kept.front());
        pool.idleBytes -= pool.kept.front().capacity;
        pool.kept.erase(pool.kept.begin());
    }
}

// Large blocks live in memory of their own (huge pages where the system
// has them), the rest on the heap.
unsigned char* Allocate(std::size_t bytes) {
    if (bytes >= kPooledBytes) return static_cast<unsigned char*>(platform::AllocateLargeMemory(bytes));
    return static_cast<unsigned char*>(std::malloc(bytes == 0 ? 1 : bytes));
}

void Free(unsigned char* memory, std::size_t capacity) {
    if (capacity >= kPooledBytes) {
        platform::FreeLargeMemory(memory, capacity);
    } else {
        std::free(memory);
    }
}

void FreeAll(const std::vector<Kept>& freed) {
    for (const Kept& k : freed) Free(k.memory, k.capacity);
}

// The most the pool may keep, from the machine's figures now; 0 when the
// machine is short of memory.
std::size_t BudgetNow() {
    platform::MemoryStatus status;
    if (!platform::QueryMemoryStatus(status)) return std::size_t{256} << 20;
    // Short of memory: less than an eighth of it left.
    if (status.availableBytes < status.totalBytes / 8) return 0;
    const std::uint64_t budget = std::min(status.totalBytes / 4, status.availableBytes / 2);
    return static_cast<std::size_t>(std::min<std::uint64_t>(budget, SIZE_MAX));
}

// How long a budget read from the kernel's figures stays good: blocks come
// back several times per pull, and reading the figures costs more than
// handing a block over; memory that runs short is still seen within this
// time.
constexpr auto kBudgetLifetime = std::chrono::milliseconds(250);

// The budget, read anew when the last reading is older than its lifetime.
std::size_t Budget(Pool& pool) {
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(pool.budgetMutex);
    if (!pool.budgetRead || now - pool.budgetReadAt >= kBudgetLifetime) {
        pool.budget = BudgetNow();
        pool.budgetReadAt = now;
        pool.budgetRead = true;
    }
    return pool.budget;
}

}  // namespace

unsigned char* Take(std::size_t bytes, std::size_t& capacity) {
    if (bytes >= kPooledBytes) {
        Pool& pool = ThePool();
        std::lock_guard<std::mutex> lock(pool.mutex);
        // The smallest kept block that holds the request without wasting
        // more than half of itself.
        auto best = pool.kept.end();
        for (auto it = pool.kept.begin(); it != pool.kept.end(); ++it) {
            if (it->capacity >= bytes && it->capacity / 2 <= bytes &&
                (best == pool.kept.end() || it->capacity < best->capacity))
                best = it;
        }
        if (best != pool.kept.end()) {
            unsigned char* memory = best->memory;
            capacity = best->capacity;
            pool.idleBytes -= best->capacity;
            pool.kept.erase(best);
            return memory;
        }
    }
    unsigned char* memory = Allocate(bytes);
    if (memory == nullptr) {
        // Kept blocks that did not fit may make room.
        ReleaseIdle();
        memory = Allocate(bytes);
        if (memory == nullptr) throw std::bad_alloc();
    }
    capacity = bytes;
    return memory;
}

void Give(unsigned char* memory, std::size_t capacity) {
    if (memory == nullptr) return;
    if (capacity < kPooledBytes) {
        Free(memory, capacity);
        return;
    }
    Pool& pool = ThePool();
    const std::size_t budget = Budget(pool);
    std::vector<Kept> freed;
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        if (pool.filters > 0 && capacity <= budget) {
            pool.kept.push_back({memory, capacity});
            pool.idleBytes += capacity;
            memory = nullptr;
        }
        TrimTo(pool, budget, freed);
    }
    if (memory != nullptr) Free(memory, capacity);
    FreeAll(freed);
}

PooledBytes PooledBytes::TryTake(std::size_t bytes) noexcept {
    PooledBytes taken;
    try {
        taken.memory_ = Take(bytes, taken.capacity_);
    } catch (const std::bad_alloc&) {
        taken.memory_ = nullptr;
        taken.capacity_ = 0;
    }
    return taken;
}

void ReleaseIdle() {
    Pool& pool = ThePool();
    std::vector<Kept> freed;
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        TrimTo(pool, 0, freed);
    }
    FreeAll(freed);
}

std::size_t IdleBytes() {
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    return pool.idleBytes;
}

void FilterMade() {
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    ++pool.filters;
}

void FilterGone() {
    Pool& pool = ThePool();
    std::vector<Kept> freed;
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        if (--pool.filters <= 0) {
            pool.filters = 0;
            TrimTo(pool, 0, freed);
        }
    }
    FreeAll(freed);
}

}  // namespace workblocks
