/*
 * Draws repeatable numbers from one shared atomic state and, separately, one-off numbers from the
 * kernel.
 */
#include "Platform/kernel/Random.h"

#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

namespace platform::crt {
namespace {

std::atomic<uint32_t> g_state{1};

uint32_t Step(uint32_t x) { return x * 214013u + 2531011u; }

}  // namespace

void srand(unsigned int seed) { g_state.store(seed, std::memory_order_relaxed); }

int rand() {
    uint32_t x = g_state.load(std::memory_order_relaxed);
    // A failed exchange reloads x, so the step is recomputed from the current state. On success x
    // still holds the old state, hence the second Step below: from state 1 the new state is
    // 2745024 and the draw 41.
    while (!g_state.compare_exchange_weak(x, Step(x), std::memory_order_relaxed)) {}
    return static_cast<int>((Step(x) >> 16) & 0x7FFF);
}

}  // namespace platform::crt

namespace platform {

unsigned UnpredictableNumber(unsigned bound) {
    // Keeps the modulo below from dividing by zero.
    if (bound == 0) return 0;
    uint64_t value = 0;
    if (getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value)) {
        struct timespec now {};
        clock_gettime(CLOCK_REALTIME, &now);
        value = static_cast<uint64_t>(now.tv_nsec) * 6364136223846793005ull + static_cast<uint64_t>(getpid());
    }
    return static_cast<unsigned>(value % bound);
}

}  // namespace platform
