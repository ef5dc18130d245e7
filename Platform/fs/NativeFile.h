#pragma once
// The one file type under CFile, WyFile, the trace log, the DIB reader and
// the settings files: an open file of the operating system, owned (closed
// when the object goes) or wrapped (left open).  Names are native paths
// (UTF-8, '/'): callers map the system's names with platform::NativePath.
//
// Every call answers 0 or an errno value.  Reads, writes, seeks and syncs go
// on after a signal interrupts them and after partial transfers, so callers
// see whole results and real errors; each of them first asks the fault seam
// of Platform/fs/IoFaults.h.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

enum class FileAccess { Read, Write, ReadWrite };

// The Windows share modes.  Linux has no mandatory sharing: the value is
// accepted and not enforced; processes coordinate through explicit locks.
enum class FileShare { Exclusive, DenyWrite, DenyRead, DenyNone };

enum class FileCreation {
    OpenExisting,  // only an existing file (ENOENT otherwise)
    OpenAlways,    // an existing file as it is, or a new empty one
    CreateAlways,  // a new empty file, emptying an existing one
    CreateNew,     // only a new file (EEXIST when the name exists)
};

struct FileOpenOptions {
    FileAccess access = FileAccess::Read;
    FileShare share = FileShare::DenyNone;
    FileCreation creation = FileCreation::OpenExisting;
    unsigned mode = 0666;   // permission bits of a new file, less the umask
    bool append = false;    // every write goes to the end of the file
    bool noFollow = false;  // a symbolic link as the last component fails (ELOOP)
};

enum class FileKind { Regular, Directory, Link, Other };

struct FileStatus {
    FileKind kind = FileKind::Other;
    bool ownedByUser = false;  // owned by the process's effective user
    std::uint64_t length = 0;
    // The file's identity: two names or descriptors with equal device and
    // file numbers lead to one file.
    std::uint64_t device = 0;
    std::uint64_t fileNumber = 0;
    // The names the file has; 0 for an open file that was removed.
    std::uint64_t links = 0;
    // The last write, in seconds since 1970 (UTC).
    std::int64_t modified = 0;
};

class File {
public:
    File() = default;
    // An open descriptor that the object closes when it goes.
    static File Adopt(int descriptor);
    // An open descriptor that the object uses and leaves open.
    static File Wrap(int descriptor);

    // Closes an owned descriptor; an error there is lost (call Close to see it).
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens a file (close-on-exec, binary), closing what the object held
    // before.  A directory is refused with EISDIR.
    int Open(const std::string& native, const FileOpenOptions& options);

    bool IsOpen() const { return descriptor_ >= 0; }
    // The descriptor number, -1 when none is open.
    int Descriptor() const { return descriptor_; }
    // Gives the descriptor up without closing it; the object is then empty.
    int Release();
    // Closes an owned descriptor (a wrapped one is only let go); after an
    // error the descriptor is released all the same.
    int Close();

    // Reads until `count` bytes are in or the file ends; `done` tells how
    // many arrived, also when an error stopped the read.
    int Read(void* buffer, std::size_t count, std::size_t& done);
    // Reads the whole file, from its start to its end, into `contents`.
    int ReadToEnd(std::string& contents);
    // Writes all `count` bytes; on error `done` tells how many the file took
    // (ENOSPC when the system took none and gave no reason).
    int Write(const void* data, std::size_t count, std::size_t& done);
    // Moves the position from a Windows origin (0 the start, 1 the current
    // position, 2 the end) and answers it; EINVAL for another origin or a
    // target before the start.
    int Seek(std::int64_t offset, int origin, std::int64_t& position);
    int Position(std::int64_t& position) const;
    int Length(std::uint64_t& length) const;
    int SetLength(std::uint64_t length);
    // Makes the data (and, with Sync, every attribute) durable.
    int Sync();
    int DataSync();

    // Byte-range locks as platform::LockFileRange and UnlockFileRange.
    int LockRange(std::uint64_t offset, std::uint64_t length);
    int UnlockRange(std::uint64_t offset, std::uint64_t length);

    int Status(FileStatus& status) const;
    // The file's count of names (0 once every name is removed), for callers
    // that check it on every write.  Only the count is asked for: a status
    // read that takes the file's times makes the kernel stamp the next write
    // with a fine-grained time, which dirties the inode on every write.
    int LinkCount(std::uint64_t& links) const;

private:
    File(int descriptor, bool owned) : descriptor_(descriptor), owned_(owned) {}

    int descriptor_ = -1;
    bool owned_ = false;
};

// The status of a name; a symbolic link is described, not followed.
int LinkStatus(const std::string& native, FileStatus& status);
// Removes a name (not a directory).
int RemoveFile(const std::string& native);
// Creates one directory with these permission bits, less the umask (EEXIST
// when the name exists).
int MakeFolder(const std::string& native, unsigned mode);

// Gives `to` to the file named `from`, replacing a file of that name in one
// step (rename(2)).
int RenameFile(const std::string& from, const std::string& to);
// The same, but EEXIST when `to` exists (renameat2 with RENAME_NOREPLACE;
// EINVAL or ENOSYS where the file system cannot do it).
int RenameFileNoReplace(const std::string& from, const std::string& to);
// Makes `name` a second name of the file `existing` (link(2): EEXIST when
// the name exists, EPERM or EXDEV where the file system has no hard links).
// Asks the fault seam first (IoOperation::Link).
int LinkFile(const std::string& existing, const std::string& name);
// How CopyFileTo makes its copy.
struct FileCopyOptions {
    bool failIfExists = false;  // EEXIST when `to` exists; else it is replaced
    bool noFollow = false;      // a symbolic link as the last component of either name fails (ELOOP)
    bool sync = false;          // the copy's data and the folder's names are made durable
};

// Copies the bytes of the regular file `from` into the file `to`, which
// takes the source's permission bits (less the umask) when it is made.
// Sizes are 64-bit.  The kernel copies (copy_file_range) where the two file
// systems allow it, else the bytes go through a buffer; each step first asks
// the fault seam (a write of the step's size).  On failure the target name
// is removed, so no partial copy is left; the source is never changed.
int CopyFileTo(const std::string& from, const std::string& to, const FileCopyOptions& options = {});
// Makes the names in the folder holding `native` durable (fsync of the
// folder): after a rename or a link, the name survives a crash.
int SyncFolderOf(const std::string& native);
// Removes the temporaries "<name>.XXXXXX<suffix>" (six letters or digits)
// that writers of `native` left behind when they were killed.  A writer
// holds a lock on its temporary until the rename, and the kernel drops the
// lock of a dead one: a temporary whose lock can be had is stale.
void RemoveStaleTemporaries(const std::string& native, std::string_view suffix = {});
// Creates a new, empty temporary "<native>.XXXXXX<suffix>" beside the name,
// for a writer that renames it over the name once it is whole, and answers
// it open in `held`, locked (LockRange) for as long as `held` keeps it open:
// RemoveStaleTemporaries leaves it alone until then.  Other opens of the
// temporary do not release that lock.  It has the permission bits of the
// file it is to replace, or those of a new file (0666 less the umask) when
// there is none.
int CreateHeldTemporary(const std::string& native, File& held, std::string& temp, std::string_view suffix = {});
// Replaces the file's contents in one step: the text goes to a new file
// (these permission bits) beside it, is synced and renamed over the name,
// and the folder is synced; a crash leaves either the old or the new
// contents.  Nothing is changed when any step fails.  The new file is
// "<name>.XXXXXX" (six letters or digits), locked (LockRange) while it has
// that name; such files of the same name whose lock can be had were left by
// a writer that died, and each call removes them first.
int ReplaceFileContents(const std::string& native, std::string_view contents, unsigned mode);

}  // namespace platform
