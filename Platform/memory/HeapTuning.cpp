#include "Platform/memory/HeapTuning.h"

#include <climits>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void KeepFreedHeapMemory(std::size_t bytes) {
#if defined(__GLIBC__)
    const int limit = bytes > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(bytes);
    // Either setting also stops glibc from moving these thresholds itself.
    mallopt(M_TRIM_THRESHOLD, limit);
    mallopt(M_MMAP_THRESHOLD, limit);
#else
    (void)bytes;
#endif
}

}  // namespace platform
