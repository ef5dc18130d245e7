#pragma once
// How the C heap returns freed memory to the system.
#include <cstddef>

namespace platform {

// Keeps up to `bytes` of freed memory in the process instead of handing it
// back to the system at once, and serves requests up to that size from the
// heap rather than from their own mappings.  For long-running servers that
// allocate and free buffers of some hundred kilobytes in a loop: returning
// the memory each time costs a trim or unmap (a TLB flush on every core)
// and page faults when it is used again.  Without effect where the heap
// cannot be tuned.
void KeepFreedHeapMemory(std::size_t bytes);

}  // namespace platform
