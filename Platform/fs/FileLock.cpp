#include "Platform/fs/FileLock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <limits>

namespace platform {
namespace {

bool MakeRange(int fd, uint64_t offset, uint64_t length, struct flock& lock) {
    // off_t is signed: a range that does not fit cannot be locked.
    constexpr uint64_t kMax = static_cast<uint64_t>(std::numeric_limits<off_t>::max());
    if (fd < 0 || length == 0 || offset > kMax || length > kMax - offset) {
        errno = EINVAL;
        return false;
    }
    lock = {};
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(offset);
    lock.l_len = static_cast<off_t>(length);
    lock.l_pid = 0;  // required to be zero for open-file-description locks
    return true;
}

bool SetRangeLock(int fd, struct flock& lock) {
    int rc;
    do {
        rc = fcntl(fd, F_OFD_SETLK, &lock);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

// Whether any open file description holds a lock overlapping the range, as
// seen from a new description of the same file (a description never
// conflicts with its own locks).  When that cannot be told, assume so.
bool RangeIsLocked(int fd, struct flock range) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    const int probe = open(path, O_RDONLY | O_CLOEXEC);
    if (probe < 0) return true;
    range.l_type = F_WRLCK;
    const int rc = fcntl(probe, F_OFD_GETLK, &range);
    close(probe);
    return rc != 0 || range.l_type != F_UNLCK;
}

}  // namespace

bool LockFileRange(int fd, uint64_t offset, uint64_t length) {
    struct flock lock;
    if (!MakeRange(fd, offset, length, lock)) return false;
    // The kernel grants a write lock only on a descriptor open for writing.
    // A read-only descriptor takes a read lock: it still excludes every
    // writer's lock on the range, though not other readers' read locks.
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0) return false;
    lock.l_type = (flags & O_ACCMODE) == O_RDONLY ? F_RDLCK : F_WRLCK;
    return SetRangeLock(fd, lock);
}

bool UnlockFileRange(int fd, uint64_t offset, uint64_t length) {
    struct flock lock;
    if (!MakeRange(fd, offset, length, lock)) return false;
    // As on Windows, unlocking a range that nobody locked fails.
    if (!RangeIsLocked(fd, lock)) {
        errno = ENOLCK;
        return false;
    }
    lock.l_type = F_UNLCK;
    return SetRangeLock(fd, lock);
}

}  // namespace platform
