#pragma once
// The bare byte-range lock calls for a caller that keeps track of which
// ranges its own descriptor holds (the database lock file's held flags).
// LockFileRange and UnlockFileRange (FileLock.h) ask the system first what
// kind of descriptor it is and whether anybody holds the range; a caller
// that knows both saves those calls.  Locks are open-file-description locks
// as there, so the two sets of calls mix.
#include <cstdint>

namespace platform {

// An exclusive lock on [offset, offset + length) without waiting, on a
// descriptor open for writing.  False when another description holds an
// overlapping lock or the range or descriptor is invalid.
bool TakeHeldFileRange(int fd, uint64_t offset, uint64_t length);

// Releases a range that this descriptor holds (locked with
// TakeHeldFileRange or LockFileRange).  False when the range or descriptor
// is invalid.
bool GiveBackHeldFileRange(int fd, uint64_t offset, uint64_t length);

}  // namespace platform
