/*
 * Wraps descriptor and path calls so that they answer 0 or an errno; File keeps a descriptor and
 * whether it must close it. File's reads, writes, seeks and syncs ask CheckIoFault before the
 * system call, while opens and renames go straight to the kernel. A replacement removes stale
 * temporaries, fills a locked one, syncs it, renames it over the name and syncs the folder. The
 * lock on byte 0 tells a live temporary from an abandoned one, so creation and cleanup must lock
 * that same byte.
 */
#include "Platform/fs/NativeFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/fs/FileLock.h"
#include "Platform/fs/IoFaults.h"

namespace platform {
namespace {

// The `share` and `mode` options play no part here; Open passes the mode itself. Write access with
// CreateNew gives O_CLOEXEC | O_WRONLY | O_CREAT | O_EXCL.
int OpenFlags(const FileOpenOptions& options) {
    int flags = O_CLOEXEC;
    switch (options.access) {
        case FileAccess::Read: flags |= O_RDONLY; break;
        case FileAccess::Write: flags |= O_WRONLY; break;
        case FileAccess::ReadWrite: flags |= O_RDWR; break;
    }
    switch (options.creation) {
        case FileCreation::OpenExisting: break;
        case FileCreation::OpenAlways: flags |= O_CREAT; break;
        case FileCreation::CreateAlways: flags |= O_CREAT | O_TRUNC; break;
        // O_EXCL makes the existence test and the creation one step, so two processes cannot both
        // create the name.
        case FileCreation::CreateNew: flags |= O_CREAT | O_EXCL; break;
    }
    if (options.append) flags |= O_APPEND;
    if (options.noFollow) flags |= O_NOFOLLOW;
    return flags;
}

void Describe(const struct stat& info, FileStatus& status) {
    if (S_ISREG(info.st_mode)) {
        status.kind = FileKind::Regular;
    } else if (S_ISDIR(info.st_mode)) {
        status.kind = FileKind::Directory;
    } else if (S_ISLNK(info.st_mode)) {
        status.kind = FileKind::Link;
    } else {
        status.kind = FileKind::Other;
    }
    status.ownedByUser = info.st_uid == geteuid();
    // A negative size would turn into a huge unsigned length, so it becomes 0.
    status.length = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    status.device = static_cast<std::uint64_t>(info.st_dev);
    status.fileNumber = static_cast<std::uint64_t>(info.st_ino);
    status.links = static_cast<std::uint64_t>(info.st_nlink);
    status.modified = static_cast<std::int64_t>(info.st_mtim.tv_sec);
}

// Reads until `count` bytes are in or the file ends.
int ReadLoop(int fd, char* buffer, std::size_t count, std::size_t& done) {
    // The end of the file also answers 0, so a caller recognises a short file by `done` being less
    // than `count`. Both loops add to `done`, which must be 0 on entry.
    while (done < count) {
        const ssize_t n = ::read(fd, buffer + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

int WriteLoop(int fd, const char* data, std::size_t count, std::size_t& done) {
    while (done < count) {
        const ssize_t n = ::write(fd, data + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // Without this, a write that takes nothing and reports no error would be repeated forever.
        if (n == 0) return ENOSPC;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

}  // namespace

File File::Adopt(int descriptor) { return File(descriptor, true); }

File File::Wrap(int descriptor) { return File(descriptor, false); }

File::~File() {
    if (owned_ && descriptor_ >= 0) ::close(descriptor_);
}

File::File(File&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), owned_(std::exchange(other.owned_, false)) {}

File& File::operator=(File&& other) noexcept {
    // A self-move would otherwise close the very descriptor it is meant to keep.
    if (this != &other) {
        if (owned_ && descriptor_ >= 0) ::close(descriptor_);
        descriptor_ = std::exchange(other.descriptor_, -1);
        owned_ = std::exchange(other.owned_, false);
    }
    return *this;
}

int File::Open(const std::string& native, const FileOpenOptions& options) {
    // The old descriptor goes first, so a failed open leaves the object empty and not still
    // holding the previous file.
    Close();
    int fd;
    do {
        fd = ::open(native.c_str(), OpenFlags(options), static_cast<mode_t>(options.mode));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno;
    struct stat info {};
    // The system opens a directory for reading without complaint, so the kind is checked on the
    // descriptor before the object takes it.
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        return EISDIR;
    }
    descriptor_ = fd;
    owned_ = true;
    return 0;
}

int File::Release() {
    owned_ = false;
    return std::exchange(descriptor_, -1);
}

int File::Close() {
    // Both fields are cleared before the close, so a second Close or the destructor cannot close a
    // number the system has since given to another file.
    const int fd = std::exchange(descriptor_, -1);
    const bool owned = std::exchange(owned_, false);
    if (!owned || fd < 0) return 0;
    // After EINTR the descriptor is closed all the same on Linux.
    return ::close(fd) != 0 && errno != EINTR ? errno : 0;
}

int File::Read(void* buffer, std::size_t count, std::size_t& done) {
    done = 0;
    if (descriptor_ < 0) return EBADF;
    const IoFault fault = CheckIoFault(IoOperation::Read, count);
    // A fault can still let part of the transfer through: with count 10, passed 4 and error EIO,
    // four bytes move, `done` becomes 4 and EIO is answered. The minimum keeps a larger `passed`
    // from running beyond the buffer. An error from the real read takes precedence over the
    // policy's.
    const std::size_t allowed = fault.error != 0 ? std::min(fault.passed, count) : count;
    const int error = ReadLoop(descriptor_, static_cast<char*>(buffer), allowed, done);
    return error != 0 ? error : fault.error;
}

int File::ReadToEnd(std::string& contents) {
    contents.clear();
    std::int64_t position = 0;
    // Earlier reads may have moved the position, so it goes back to the start; afterwards it
    // stands at the end of what was read.
    if (const int err = Seek(0, 0, position)) return err;
    char chunk[65536];
    for (;;) {
        std::size_t got = 0;
        if (const int err = Read(chunk, sizeof chunk, got)) return err;
        contents.append(chunk, got);
        // Read fills the chunk unless the file ends, so a short count means the end. A file of
        // exactly 65536 bytes needs a second read, which brings 0 bytes.
        if (got < sizeof chunk) return 0;
    }
}

int File::Write(const void* data, std::size_t count, std::size_t& done) {
    done = 0;
    if (descriptor_ < 0) return EBADF;
    const IoFault fault = CheckIoFault(IoOperation::Write, count);
    // The same split as in Read: a policy answering ENOSPC with passed 3 leaves three new bytes in
    // the file, as a disk that fills up midway does.
    const std::size_t allowed = fault.error != 0 ? std::min(fault.passed, count) : count;
    const int error = WriteLoop(descriptor_, static_cast<const char*>(data), allowed, done);
    return error != 0 ? error : fault.error;
}

int File::Seek(std::int64_t offset, int origin, std::int64_t& position) {
    int whence;
    // The origin is checked before the descriptor, so a bad one answers EINVAL even when no file
    // is open. `position` is written only on success.
    switch (origin) {
        case 0: whence = SEEK_SET; break;
        case 1: whence = SEEK_CUR; break;
        case 2: whence = SEEK_END; break;
        default: return EINVAL;
    }
    if (descriptor_ < 0) return EBADF;
    if (const IoFault fault = CheckIoFault(IoOperation::Seek, 0); fault.error != 0) return fault.error;
    const off_t result = ::lseek(descriptor_, static_cast<off_t>(offset), whence);
    if (result < 0) return errno;
    position = result;
    return 0;
}

int File::Position(std::int64_t& position) const {
    if (descriptor_ < 0) return EBADF;
    // Asking for the position counts as a seek, so a policy that fails seeks also fails this call.
    if (const IoFault fault = CheckIoFault(IoOperation::Seek, 0); fault.error != 0) return fault.error;
    const off_t result = ::lseek(descriptor_, 0, SEEK_CUR);
    if (result < 0) return errno;
    position = result;
    return 0;
}

int File::Length(std::uint64_t& length) const {
    FileStatus status;
    const int error = Status(status);
    if (error == 0) length = status.length;
    return error;
}

int File::SetLength(std::uint64_t length) {
    // ftruncate takes a signed length; a value above its maximum would become negative in the
    // cast.
    if (length > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return EFBIG;
    int rc;
    do {
        rc = ::ftruncate(descriptor_, static_cast<off_t>(length));
    } while (rc != 0 && errno == EINTR);
    return rc != 0 ? errno : 0;
}

int File::Sync() {
    if (descriptor_ < 0) return EBADF;
    if (const IoFault fault = CheckIoFault(IoOperation::Sync, 0); fault.error != 0) return fault.error;
    return ::fsync(descriptor_) != 0 ? errno : 0;
}

int File::DataSync() {
    if (descriptor_ < 0) return EBADF;
    if (const IoFault fault = CheckIoFault(IoOperation::Sync, 0); fault.error != 0) return fault.error;
    return ::fdatasync(descriptor_) != 0 ? errno : 0;
}

int File::LockRange(std::uint64_t offset, std::uint64_t length) {
    return LockFileRange(descriptor_, offset, length) ? 0 : errno;
}

int File::UnlockRange(std::uint64_t offset, std::uint64_t length) {
    return UnlockFileRange(descriptor_, offset, length) ? 0 : errno;
}

int File::Status(FileStatus& status) const {
    struct stat info {};
    if (::fstat(descriptor_, &info) != 0) return errno;
    Describe(info, status);
    return 0;
}

int File::LinkCount(std::uint64_t& links) const {
    struct statx info {};
    // The empty path with AT_EMPTY_PATH makes statx describe the descriptor itself, so the count
    // is right even after the name was removed or renamed.
    if (::statx(descriptor_, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, STATX_NLINK, &info) != 0) return errno;
    // The kernel marks in stx_mask the fields it filled; without this bit the count would be
    // meaningless.
    if ((info.stx_mask & STATX_NLINK) == 0) return ENOTSUP;
    links = static_cast<std::uint64_t>(info.stx_nlink);
    return 0;
}

int LinkStatus(const std::string& native, FileStatus& status) {
    struct stat info {};
    if (::lstat(native.c_str(), &info) != 0) return errno;
    Describe(info, status);
    return 0;
}

int RemoveFile(const std::string& native) { return ::unlink(native.c_str()) != 0 ? errno : 0; }

int MakeFolder(const std::string& native, unsigned mode) {
    return ::mkdir(native.c_str(), static_cast<mode_t>(mode)) != 0 ? errno : 0;
}

int RenameFile(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) != 0 ? errno : 0;
}

int RenameFileNoReplace(const std::string& from, const std::string& to) {
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0 ? errno : 0;
}

int LinkFile(const std::string& existing, const std::string& name) {
    if (const IoFault fault = CheckIoFault(IoOperation::Link, 0); fault.error != 0) return fault.error;
    return ::link(existing.c_str(), name.c_str()) != 0 ? errno : 0;
}

namespace {

// "a/b.txt" gives "a", "/b.txt" gives "/" and "b.txt" gives ".", so the answer can always be
// opened as a folder name and is not empty for these forms.
std::string FolderOf(const std::string& native) {
    const std::size_t slash = native.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return native.substr(0, slash);
}

}  // namespace

int SyncFolderOf(const std::string& native) {
    const int fd = ::open(FolderOf(native).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    // Adopting the descriptor closes it on return, and lets the sync pass through the fault seam
    // like a file's.
    File folder = File::Adopt(fd);
    return folder.Sync();
}

namespace {

// The largest step of one copy: the fault seam and an interrupted copy see
// progress at this grain.
constexpr std::size_t kCopyStep = std::size_t{1} << 26;

// Copies `length` bytes from the start of `source` into `target`, by the
// kernel while it can, else through a buffer.
int CopyBytes(File& source, File& target, std::uint64_t length) {
    bool kernel = true;
    std::vector<char> buffer;
    std::uint64_t copied = 0;
    while (copied < length) {
        // A 150 MiB file goes in steps of 64, 64 and 22 MiB when each is taken whole. After a
        // shorter transfer, `copied` grows by what was moved and the next step is computed from
        // there.
        const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(length - copied, kCopyStep));
        if (const IoFault fault = CheckIoFault(IoOperation::Write, step); fault.error != 0) return fault.error;
        if (kernel) {
            // Null offsets make the kernel use and advance both descriptors' own positions, which
            // the buffered path relies on to continue at the right byte.
            const ssize_t done = ::copy_file_range(source.Descriptor(), nullptr, target.Descriptor(), nullptr, step, 0);
            if (done > 0) {
                copied += static_cast<std::uint64_t>(done);
                continue;
            }
            if (done == 0) return EIO;  // the source became shorter while it was copied
            if (errno == EINTR) continue;
            // Across file systems or on one that cannot: the plain way, from
            // where the kernel stopped (both positions moved together).
            if (errno != EXDEV && errno != ENOSYS && errno != EOPNOTSUPP && errno != EINVAL) return errno;
            // Once refused, the kernel is not tried again for this copy. No bytes moved in this
            // pass, so the next one asks the policy again before the first buffered read.
            kernel = false;
            buffer.resize(std::min<std::size_t>(kCopyStep, 1 << 20));
            continue;
        }
        std::size_t got = 0;
        const std::size_t want = std::min(step, buffer.size());
        if (const int error = ReadLoop(source.Descriptor(), buffer.data(), want, got); error != 0) return error;
        // The source ended before `length` bytes were copied; going on would loop without
        // progress.
        if (got == 0) return EIO;
        std::size_t written = 0;
        if (const int error = WriteLoop(target.Descriptor(), buffer.data(), got, written); error != 0) return error;
        copied += got;
    }
    return 0;
}

}  // namespace

int CopyFileTo(const std::string& from, const std::string& to, const FileCopyOptions& options) {
    FileOpenOptions readOptions;
    readOptions.noFollow = options.noFollow;
    File source;
    if (const int error = source.Open(from, readOptions); error != 0) return error;
    struct stat info {};
    // Size, kind and permissions come from the open descriptor, so they belong to the file being
    // read even if its name is given to another meanwhile.
    if (::fstat(source.Descriptor(), &info) != 0) return errno;
    if (!S_ISREG(info.st_mode)) return EINVAL;

    FileOpenOptions writeOptions;
    writeOptions.access = FileAccess::Write;
    writeOptions.creation = options.failIfExists ? FileCreation::CreateNew : FileCreation::CreateAlways;
    writeOptions.noFollow = options.noFollow;
    writeOptions.mode = info.st_mode & 07777;
    File target;
    // A failed open returns before the cleanup at the end, so with failIfExists an existing target
    // keeps its name and contents.
    if (const int error = target.Open(to, writeOptions); error != 0) return error;

    // The first error is the one answered: a later close can add its own only when all went well
    // before it. The folder is synced last, once the data behind the name is durable.
    int error = CopyBytes(source, target, static_cast<std::uint64_t>(info.st_size));
    if (error == 0 && options.sync) error = target.Sync();
    if (const int closed = target.Close(); error == 0) error = closed;
    if (error == 0 && options.sync) error = SyncFolderOf(to);
    if (error != 0) ::unlink(to.c_str());
    return error;
}

namespace {

// mkostemp's six characters.
bool IsTemporarySuffix(std::string_view suffix) {
    // The explicit ranges below keep the test independent of the locale.
    if (suffix.size() != 6) return false;
    return std::all_of(suffix.begin(), suffix.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

}  // namespace

void RemoveStaleTemporaries(const std::string& native, std::string_view suffix) {
    const std::string folder = FolderOf(native);
    const std::size_t slash = native.rfind('/');
    // The dot belongs to the prefix: for "cfg/app.ini" it is "app.ini.", so with no suffix
    // "app.ini.a1B2c3" matches and "app.ini2.a1B2c3" does not.
    const std::string prefix = (slash == std::string::npos ? native : native.substr(slash + 1)) + ".";
    DIR* dir = ::opendir(folder.c_str());
    // The cleanup is best effort: a folder or candidate that cannot be opened is passed over
    // without an error.
    if (dir == nullptr) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        // The length is compared first, which keeps each substr that follows within the name.
        if (name.size() != prefix.size() + 6 + suffix.size() || name.substr(0, prefix.size()) != prefix ||
            !IsTemporarySuffix(name.substr(prefix.size(), 6)) || name.substr(prefix.size() + 6) != suffix)
            continue;
        const std::string path = folder + "/" + std::string(name);
        // O_NOFOLLOW keeps a symbolic link of a matching name from leading elsewhere, and
        // O_NONBLOCK keeps a FIFO or device from stalling the scan before its kind is known.
        const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        File candidate = File::Adopt(fd);
        struct stat info {};
        // The name is removed while `candidate` still holds the lock; the lock goes when the
        // descriptor closes at the end of this pass.
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && candidate.LockRange(0, 1) == 0)
            ::unlink(path.c_str());
    }
    ::closedir(dir);
}

namespace {

// The permission bits a new file gets: 0666 less the process's umask (read
// from the process status, which leaves the umask alone).
mode_t NewFilePermissions() {
    // This common default stands when the process status cannot be read or has no such line.
    mode_t mask = 022;
    File status;
    std::string text;
    if (status.Open("/proc/self/status", {}) == 0 && status.ReadToEnd(text) == 0) {
        const std::size_t at = text.find("\nUmask:");
        // The 8 skips the seven characters of "\nUmask:" and the tab after them. "0022" read as
        // octal gives 022, and 0666 without those bits is 0644.
        if (at != std::string::npos) mask = static_cast<mode_t>(std::strtoul(text.c_str() + at + 8, nullptr, 8));
    }
    return 0666 & ~mask;
}

}  // namespace

int CreateHeldTemporary(const std::string& native, File& held, std::string& temp, std::string_view suffix) {
    std::string name = native + ".XXXXXX" + std::string(suffix);
    // The X's are overwritten in place, so `name` becomes the real name; the suffix length tells
    // where they end.
    const int fd = ::mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (fd < 0) return errno;
    File out = File::Adopt(fd);
    struct stat replaced {};
    // stat follows a symbolic link, so a link to a regular file yields that file's permissions.
    const mode_t mode = ::stat(native.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode) ? replaced.st_mode & 07777
                                                                                            : NewFilePermissions();
    // Until this lock is held, another process's cleanup may take the new file for stale and
    // remove it; ReplaceFileContents retries for that case.
    int err = out.LockRange(0, 1);
    // mkostemps creates the file for its owner alone, and fchmod sets the bits exactly, without
    // applying the umask.
    if (err == 0 && ::fchmod(out.Descriptor(), mode) != 0) err = errno;
    if (err != 0) {
        ::unlink(name.c_str());
        return err;
    }
    // The outputs change only on success. The lock moves along with the descriptor, so closing
    // `held` ends the protection.
    held = std::move(out);
    temp = std::move(name);
    return 0;
}

namespace {

// One write of the contents through a new temporary; ENOENT from the rename
// when another writer took the temporary for stale before it was locked.
int WriteThroughTemporary(const std::string& native, std::string_view contents, unsigned mode) {
    File out;
    std::string temp;
    if (const int created = CreateHeldTemporary(native, out, temp); created != 0) return created;
    // The caller's mode replaces the bits CreateHeldTemporary chose, again without the umask.
    int err = ::fchmod(out.Descriptor(), static_cast<mode_t>(mode)) == 0 ? 0 : errno;
    std::size_t done = 0;
    if (err == 0) err = out.Write(contents.data(), contents.size(), done);
    // The data must be durable before the rename, or a crash could leave the name on a file with
    // missing contents.
    if (err == 0) err = out.Sync();
    // The rename comes before the close, so the lock guards the temporary
    // for as long as it has its name.
    if (err == 0) err = RenameFile(temp, native);
    if (err != 0) ::unlink(temp.c_str());
    if (const int closeErr = out.Close(); err == 0) err = closeErr;
    return err;
}

}  // namespace

int ReplaceFileContents(const std::string& native, std::string_view contents, unsigned mode) {
    RemoveStaleTemporaries(native);
    int err = WriteThroughTemporary(native, contents, mode);
    // One retry covers a temporary lost to another writer's cleanup. A missing folder also gives
    // ENOENT, and then the second try fails the same way.
    if (err == ENOENT) err = WriteThroughTemporary(native, contents, mode);
    if (err != 0) return err;
    return SyncFolderOf(native);
}

}  // namespace platform
