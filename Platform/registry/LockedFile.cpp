#include "Platform/registry/LockedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "Platform/kernel/Io.h"

namespace platform {
namespace {

int LockWhole(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;  // to the end, however long the file grows
    while (fcntl(fd, F_OFD_SETLKW, &lock) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

int ReadAll(int fd, std::string& contents) {
    contents.clear();
    char chunk[16384];
    off_t offset = 0;
    for (;;) {
        const ssize_t got = pread(fd, chunk, sizeof chunk, offset);
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (got == 0) return 0;
        contents.append(chunk, static_cast<size_t>(got));
        offset += got;
    }
}

}  // namespace

LockedFile::~LockedFile() {
    if (fd_ >= 0) close(fd_);  // frees the lock
}

int LockedFile::Open(const std::string& path, mode_t newMode, bool create) {
    for (;;) {
        created_ = false;
        int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT && create) {
            fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_CREAT | O_EXCL, newMode);
            if (fd < 0 && errno == EEXIST) continue;  // another process was quicker
            if (fd >= 0) {
                created_ = true;
                fchmod(fd, newMode);  // exactly, whatever the umask
            }
        }
        if (fd < 0) return errno;
        if (const int err = LockWhole(fd)) {
            close(fd);
            return err;
        }
        // The file may have been replaced while we waited: then lock the new one.
        struct stat held {};
        struct stat named {};
        if (fstat(fd, &held) != 0 || stat(path.c_str(), &named) != 0 ||
            held.st_dev != named.st_dev || held.st_ino != named.st_ino) {
            close(fd);
            continue;
        }
        char real[PATH_MAX];
        path_ = realpath(path.c_str(), real) != nullptr ? real : path;
        mode_ = held.st_mode & 07777;
        if (fd_ >= 0) close(fd_);
        fd_ = fd;
        return 0;
    }
}

int LockedFile::Read(std::string& contents) const {
    if (fd_ < 0) return EBADF;
    return ReadAll(fd_, contents);
}

int LockedFile::Replace(std::string_view contents) {
    if (fd_ < 0) return EBADF;
    std::vector<char> temp(path_.begin(), path_.end());
    const std::string suffix = ".XXXXXX";
    temp.insert(temp.end(), suffix.begin(), suffix.end());
    temp.push_back('\0');
    const int out = mkostemp(temp.data(), O_CLOEXEC);
    if (out < 0) return errno;
    int err = fchmod(out, mode_) == 0 ? 0 : errno;
    if (err == 0 && WriteFully(out, contents.data(), contents.size()) != contents.size()) err = errno;
    if (err == 0 && fsync(out) != 0) err = errno;
    if (close(out) != 0 && err == 0) err = errno;
    if (err == 0 && rename(temp.data(), path_.c_str()) != 0) err = errno;
    if (err != 0) unlink(temp.data());
    return err;
}

int ReadWholeFile(const std::string& path, std::string& contents) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int err = ReadAll(fd, contents);
    close(fd);
    return err;
}

}  // namespace platform
