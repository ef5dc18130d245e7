/*
 * Takes and releases byte-range locks through one helper that differs only in the lock type passed
 * to fcntl.
 */
#include "Platform/fs/HeldFileLock.h"

#include <fcntl.h>

#include <cerrno>
#include <limits>

namespace platform {
namespace {

bool SetLock(int fd, uint64_t offset, uint64_t length, short type) {
    constexpr uint64_t kMax = static_cast<uint64_t>(std::numeric_limits<off_t>::max());
    // Subtracting from kMax avoids the wrap that offset + length could suffer: at offset kMax,
    // even length 1 exceeds the 0 bytes left and is refused.
    if (fd < 0 || length == 0 || offset > kMax || length > kMax - offset) {
        errno = EINVAL;
        return false;
    }
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(offset);
    lock.l_len = static_cast<off_t>(length);
    lock.l_pid = 0;  // required to be zero for open-file-description locks
    int rc;
    do {
        rc = fcntl(fd, F_OFD_SETLK, &lock);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

}  // namespace

bool TakeHeldFileRange(int fd, uint64_t offset, uint64_t length) { return SetLock(fd, offset, length, F_WRLCK); }

bool GiveBackHeldFileRange(int fd, uint64_t offset, uint64_t length) { return SetLock(fd, offset, length, F_UNLCK); }

}  // namespace platform
