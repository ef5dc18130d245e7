/*
 * Serialises the writers of one file through a lock on the open file, not on its name. Open leaves
 * the locked descriptor, the resolved path and the permission bits in the object; Read and Replace
 * work from these and answer EBADF without them. Replace puts a new file under the name while the
 * descriptor still refers to the old one, so a further change needs a fresh Open.
 */
#include "Platform/registry/LockedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace platform {
namespace {

int LockWhole(int fd) {
    // The braces also zero l_pid, which open-file-description locks require.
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

}  // namespace

int LockedFile::Open(const std::string& path, unsigned newMode, bool create) {
    FileOpenOptions existing;
    existing.access = FileAccess::ReadWrite;
    FileOpenOptions created = existing;
    created.creation = FileCreation::CreateNew;
    created.mode = newMode;
    for (;;) {
        created_ = false;
        File file;
        int err = file.Open(path, existing);
        if (err == ENOENT && create) {
            err = file.Open(path, created);
            if (err == EEXIST) continue;  // another process was quicker
            if (err == 0) {
                created_ = true;
                fchmod(file.Descriptor(), static_cast<mode_t>(newMode));  // exactly, whatever the umask
            }
        }
        if (err != 0) return err;
        if (const int lockErr = LockWhole(file.Descriptor())) return lockErr;
        // The file may have been replaced while we waited: then lock the new one.
        struct stat held {};
        struct stat named {};
        // A lock on a file that lost its name would not hold off writers opening the new one.
        // Device and inode together identify a file; on a mismatch the loop starts over.
        if (fstat(file.Descriptor(), &held) != 0 || stat(path.c_str(), &named) != 0 || held.st_dev != named.st_dev ||
            held.st_ino != named.st_ino)
            continue;
        char real[PATH_MAX];
        path_ = realpath(path.c_str(), real) != nullptr ? real : path;
        // Drops the file type and keeps the mode bits: 0100644 becomes 0644.
        mode_ = held.st_mode & 07777;
        file_ = std::move(file);
        return 0;
    }
}

int LockedFile::Read(std::string& contents) {
    if (!file_.IsOpen()) return EBADF;
    return file_.ReadToEnd(contents);
}

int LockedFile::Replace(std::string_view contents) {
    if (!file_.IsOpen()) return EBADF;
    std::vector<char> temp(path_.begin(), path_.end());
    const std::string suffix = ".XXXXXX";
    temp.insert(temp.end(), suffix.begin(), suffix.end());
    temp.push_back('\0');
    // Fills in the six X in place, so temp then holds the real name for rename and unlink.
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return errno;
    File out = File::Adopt(fd);
    // Only a temporary file that is whole and durable takes the name.
    int err = fchmod(out.Descriptor(), static_cast<mode_t>(mode_)) == 0 ? 0 : errno;
    std::size_t done = 0;
    if (err == 0) err = out.Write(contents.data(), contents.size(), done);
    if (err == 0) err = out.Sync();
    // Closes even after a failure, but the first error is the one reported.
    if (const int closeErr = out.Close(); err == 0) err = closeErr;
    if (err == 0 && rename(temp.data(), path_.c_str()) != 0) err = errno;
    if (err != 0) unlink(temp.data());
    return err;
}

int ReadWholeFile(const std::string& path, std::string& contents) {
    File file;
    if (const int err = file.Open(path, {})) return err;
    return file.ReadToEnd(contents);
}

}  // namespace platform
