/*
 * Counts the processors in the calling thread's affinity mask, falling back to the hardware count
 * and finally to 1 when neither is known.
 */
#include "Platform/process/Processors.h"

#include <sched.h>

#include <thread>

namespace platform {

int UsableProcessorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return count;
    }
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(cores);
}

}  // namespace platform
