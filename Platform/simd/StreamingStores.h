#pragma once
// Copies whose destination is written with non-temporal (streaming) stores:
// the written lines go to memory without being read first and without
// pushing other data out of the caches.  For large results that nothing
// reads again soon (a kept work block, a caller's rows of a large picture),
// copied from rows that are in the cache.
//
// Streaming stores are weakly ordered: a thread that wrote with them calls
// FenceStreamingStores before another thread may read what it wrote (before
// it signals a lock, a flag or the end of its part of a job).  The writing
// thread itself reads its own stores as usual.
//
// The stores are 64 bytes wide where the processor runs AVX-512 and the
// filter kernels do not run at the scalar level (FilterKernels.h), else 16.
#include <cstddef>

namespace platform::simd {

// dest[i] = src[i] for i < n (the ranges must not overlap).  The aligned
// middle of dest is written with streaming stores, the ends as usual.
void CopyStreaming(void* dest, const void* src, std::size_t n);

// The same into two destinations at once (dest1 and dest2 get the same
// bytes): one pass over src, the two destinations written side by side,
// which memory takes faster than two passes one after the other.
void CopyStreamingTwice(void* dest1, void* dest2, const void* src, std::size_t n);

// Makes every streaming store of the calling thread visible to other
// threads before any later store of it.
void FenceStreamingStores();

}  // namespace platform::simd
