#pragma once
// Byte-range locks on an open file, the way Windows LockFile/UnlockFile lock
// a region of a file against other handles.  Open-file-description locks are
// used so that two descriptors of one process exclude each other as two
// Windows handles do, and a lock goes away when its descriptor is closed.
#include <cstdint>

namespace platform {

// Takes an exclusive lock on [offset, offset + length) without waiting.
// False when another descriptor holds an overlapping lock (errno EAGAIN) or
// the range or descriptor is invalid.  A zero length locks nothing and fails,
// as on Windows.
bool LockFileRange(int fd, uint64_t offset, uint64_t length);

// Releases a lock taken with LockFileRange on the same range.  As on
// Windows, false (errno ENOLCK) when no lock overlaps the range; false also
// when the range is invalid or the descriptor cannot be used.  (A lock held
// on the range by another description is not told apart from one's own:
// unlocking then succeeds and changes nothing.)
bool UnlockFileRange(int fd, uint64_t offset, uint64_t length);

}  // namespace platform
