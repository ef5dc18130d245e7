#pragma once
// The processors this process may run on: the machine's cores less those
// its affinity mask leaves out (a program started under taskset, a
// container's share), for sizing worker pools.  Thread-safe.

namespace platform {

// At least 1.
int UsableProcessorCount();

}  // namespace platform
