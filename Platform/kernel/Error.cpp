/*
 * Keeps one last-error value for each thread and turns errno values into Windows error numbers or
 * into words. The mapping is many to one, so an errno value cannot be recovered from the last
 * error.
 */
#include "Platform/kernel/Error.h"

#include <cerrno>
#include <cstring>

#include "Platform/text/Cp1252.h"

namespace {
thread_local DWORD t_lastError = ERROR_SUCCESS;
}

DWORD GetLastError() { return t_lastError; }

void SetLastError(DWORD error) { t_lastError = error; }

namespace platform {

DWORD Win32ErrorFromErrno(int err) {
    switch (err) {
        case 0: return ERROR_SUCCESS;
        case ENOENT: return ERROR_FILE_NOT_FOUND;
        case ENOTDIR: return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EISDIR: return ERROR_ACCESS_DENIED;
        case EROFS: return ERROR_WRITE_PROTECT;
        case EBADF: return ERROR_INVALID_HANDLE;
        case EMFILE:
        case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
        case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
        case EEXIST: return ERROR_ALREADY_EXISTS;
        case EINVAL: return ERROR_INVALID_PARAMETER;
        case ENOSPC:
        case EDQUOT: return ERROR_DISK_FULL;
        case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
        case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
        case EBUSY: return ERROR_BUSY;
        // EWOULDBLOCK has this same value on Linux, so a lock attempt that would have to wait ends
        // here too.
        case EAGAIN: return ERROR_LOCK_VIOLATION;
        case EXDEV: return ERROR_NOT_SAME_DEVICE;
        case EPIPE: return ERROR_BROKEN_PIPE;
        case ESPIPE: return ERROR_SEEK;
        case ETIMEDOUT: return ERROR_TIMEOUT;
        case ENOTSUP: return ERROR_NOT_SUPPORTED;
        // An open that refuses symbolic links fails with ELOOP when the path's last part is one.
        case ELOOP: return ERROR_CANTOPEN;
        case EIO: return ERROR_GEN_FAILURE;
        default: return ERROR_GEN_FAILURE;
    }
}

// Takes the errno value as an argument, so a caller can save it before cleanup calls overwrite
// errno.
void SetLastErrorFromErrno(int err) { SetLastError(Win32ErrorFromErrno(err)); }

std::string ErrnoReason(int err) {
    char buffer[256] = {};
    // The GNU strerror_r answers its text, which may not be the buffer.
    return Utf8ToCp1252(strerror_r(err, buffer, sizeof buffer));
}

}  // namespace platform
