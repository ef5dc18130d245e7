#pragma once
// Memory for large scratch blocks (pictures of tens of megabytes) that the
// system backs with huge pages where it can: a block walked across its rows
// (a column at a time) then misses the address cache once per two megabytes
// rather than once per row, and faulting it in takes one fault per huge page.
// The memory starts zeroed.  Thread-safe.
#include <cstddef>

namespace platform {

// At least `bytes` bytes, or null when the system has none.
void* AllocateLargeMemory(std::size_t bytes);

// Gives back what AllocateLargeMemory gave for the same `bytes`.
void FreeLargeMemory(void* memory, std::size_t bytes);

}  // namespace platform
