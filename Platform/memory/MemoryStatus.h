#pragma once
// How much memory the machine has and how much of it is still available to
// new allocations without pushing other pages out (the kernel's estimate
// "MemAvailable"), for caches that give memory back under pressure.
// Thread-safe; each call reads the kernel's figures anew.
#include <cstdint>

namespace platform {

struct MemoryStatus {
    std::uint64_t totalBytes = 0;
    std::uint64_t availableBytes = 0;
};

// False (the status left as it was) when the figures cannot be read.
bool QueryMemoryStatus(MemoryStatus& status);

}  // namespace platform
