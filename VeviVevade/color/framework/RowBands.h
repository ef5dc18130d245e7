#pragma once
// The row-band runner of the filter calculations: a loop over rows whose rows
// neither read nor write what another row writes is split into bands that the
// process-wide worker pool and the calling thread work on together.  The
// result is the same bytes as one thread gives; only the order in which the
// bands run differs.
//
// The pool is sized by the machine's cores and made on first use.  Its
// workers end when the library unloads (the pool is a static of the
// library), so none outlives it.
#include <functional>

namespace rowbands {

// Calls work(first, last) for consecutive bands [first, last) covering rows
// 0 .. rows - 1, each band once, on the calling thread and the pool's workers;
// returns when every band has run.  Bands are at least minRows rows (the last
// may be shorter).  Called on a pool worker, or with one thread, it runs every
// band on the calling thread, in order from the first.
void Run(int rows, int minRows, const std::function<void(int first, int last)>& work);

// The number of threads Run works with, the caller's included.
int ThreadCount();

// Test hook: n threads from now on (1 = the calling thread alone); 0 brings
// back the default, the number of cores.  Only while no Run is working.
void SetThreadCountForTesting(int n);

}  // namespace rowbands
