#include "Sources/WyFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "Platform/fs/NativePath.h"
#include "Platform/kernel/FileLock.h"
#include "Platform/kernel/Io.h"
#include "Platform/qvimage/DebugMonitor.h"

namespace {

constexpr UINT kAccessMask = 0x0003;
constexpr UINT kShareMask = 0x0070;

// The open(2) flags for the open flags, or -1 for an unknown access or
// sharing value.
int OpenFlags(UINT flags) {
    int result;
    switch (flags & kAccessMask) {
        case WyFile::modeRead: result = O_RDONLY; break;
        case WyFile::modeWrite: result = O_WRONLY; break;
        case WyFile::modeReadWrite: result = O_RDWR; break;
        default: return -1;
    }
    if ((flags & kShareMask) > WyFile::shareDenyNone) return -1;
    if (flags & WyFile::modeCreate) {
        result |= O_CREAT;
        if (!(flags & WyFile::modeNoTruncate)) result |= O_TRUNC;
    }
    return result | O_CLOEXEC;
}

int OpenFile(const char* fileName, UINT flags) {
    const int openFlags = OpenFlags(flags);
    if (fileName == nullptr || openFlags < 0) return -1;
    const std::string path = platform::NativePath(fileName);
    const int fd = platform::OpenDescriptor(path.c_str(), openFlags, 0666);
    if (fd < 0) return -1;
    // A directory is not a file.
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

WyFile::WyFile(const char* fileName, UINT openFlags)
    : handle_(OpenFile(fileName, openFlags)), owned_(true) {
    if (handle_ < 0) throw WyStreamException(WyStreamException::kOpenFailed, fileName ? fileName : "");
}

WyFile::~WyFile() {
    if (owned_ && handle_ >= 0 && ::close(handle_) != 0)
        QVDebugMonitor("WyFile", "closing descriptor %d failed: %s", handle_, std::strerror(errno));
}

void WyFile::Close() {
    const int handle = handle_;
    const bool owned = owned_;
    handle_ = -1;
    owned_ = false;
    // The descriptor is released even when close reports an error, so it is
    // never closed twice.
    if (owned && handle >= 0 && ::close(handle) != 0)
        throw WyStreamException(WyStreamException::kCloseFailed);
}

DWORD WyFile::stRead(void* buffer, DWORD count) {
    const ssize_t done = platform::ReadFully(handle_, buffer, count);
    if (done < 0) throw WyStreamException(WyStreamException::kReadFailed);
    return static_cast<DWORD>(done);
}

DWORD WyFile::stWrite(const void* buffer, DWORD count) {
    const std::size_t done = platform::WriteFully(handle_, buffer, count);
    if (done < count)
        throw WyStreamException(done == 0 ? WyStreamException::kWriteFailed : WyStreamException::kShortWrite);
    return count;
}

DWORD WyFile::Seek(LONG offset, int origin) {
    const off_t pos = platform::SeekFrom(handle_, offset, origin);
    // Positions are 32-bit: one that does not fit is a failure, not a wrap.
    if (pos < 0 || static_cast<uint64_t>(pos) > std::numeric_limits<DWORD>::max())
        throw WyStreamException(WyStreamException::kSeekFailed);
    return static_cast<DWORD>(pos);
}

DWORD WyFile::stPosition() { return Seek(0, kCurrent); }

DWORD WyFile::stSeek(LONG offset, int origin) { return Seek(offset, origin); }

DWORD WyFile::stLength() {
    const DWORD pos = Seek(0, kCurrent);
    const off_t end = ::lseek(handle_, 0, SEEK_END);
    // Back to where we were before judging the end, so that a failure does
    // not leave the position moved.
    const off_t back = ::lseek(handle_, static_cast<off_t>(pos), SEEK_SET);
    if (end < 0 || back != static_cast<off_t>(pos) ||
        static_cast<uint64_t>(end) > std::numeric_limits<DWORD>::max())
        throw WyStreamException(WyStreamException::kSeekFailed);
    return static_cast<DWORD>(end);
}

int WyFile::stLock(DWORD offset, DWORD length, DWORD /*flags*/) {
    return platform::LockFileRange(handle_, offset, length) ? 0 : -1;
}

void WyFile::stUnlock(DWORD offset, DWORD length) {
    if (!platform::UnlockFileRange(handle_, offset, length))
        throw WyStreamException(WyStreamException::kUnlockFailed);
}
