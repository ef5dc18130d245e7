#include "Platform/kernel/AppendFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform {

AppendFile::~AppendFile() { Close(); }

int AppendFile::Open(const std::string& native) {
    Close();
    int fd;
    do {
        fd = ::open(native.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno;
    descriptor_ = fd;
    return 0;
}

void AppendFile::Close() {
    const int fd = std::exchange(descriptor_, -1);
    if (fd >= 0) ::close(fd);
}

int AppendFile::Append(const void* data, std::size_t count) {
    if (descriptor_ < 0) return EBADF;
    const char* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(descriptor_, bytes + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return ENOSPC;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

bool AppendFile::Removed() const {
    if (descriptor_ < 0) return false;
    struct stat info {};
    return ::fstat(descriptor_, &info) == 0 && info.st_nlink == 0;
}

}  // namespace platform
