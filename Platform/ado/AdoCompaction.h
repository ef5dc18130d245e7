#pragma once
// What compaction needs of the layer.
//
// Every database object holds a shared lock on byte kOpenLockByte of its
// database's lock file (the "<database>.sem" file of the table locks, where
// that byte lies in the header slot that no table lock touches); compaction
// takes it exclusive, so it knows that no object of any process has the
// database open.  The locks are open-file-description locks: two objects of
// one process exclude each other as two processes do.
//
// CompactInto writes a compacted copy of a database through a private
// connection (VACUUM INTO the bound destination name); BackupInto copies it
// with SQLite's backup interface and vacuums the copy; CheckCompactedCopy
// tells whether a copy may take its database's place; CheckIntegrity runs
// SQLite's integrity check.  Both copies first fold the source's
// write-ahead log into the file (a TRUNCATE checkpoint) and close their
// connections before they answer, so while the caller holds the compaction
// lock no log with frames lies beside the source.
#include <cstdint>
#include <string>

#include "Platform/com/Unknown.h"

namespace platform::ado {

inline constexpr std::uint64_t kOpenLockByte = 31;

// The shared lock of a database object.
class DatabaseOpenLock {
public:
    DatabaseOpenLock() = default;
    ~DatabaseOpenLock() { Release(); }
    DatabaseOpenLock(const DatabaseOpenLock&) = delete;
    DatabaseOpenLock& operator=(const DatabaseOpenLock&) = delete;

    // Takes the shared lock on the lock file (native path; made 0600 when
    // missing).  E_FAIL when the file cannot be had or compaction holds it.
    HRESULT Acquire(const std::string& lockFilePath);
    void Release();
    bool IsHeld() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// The exclusive lock of a compaction.
class DatabaseCompactionLock {
public:
    DatabaseCompactionLock() = default;
    ~DatabaseCompactionLock() { Release(); }
    DatabaseCompactionLock(const DatabaseCompactionLock&) = delete;
    DatabaseCompactionLock& operator=(const DatabaseCompactionLock&) = delete;

    // One try: DB_E_OBJECTOPEN while any database object holds the
    // database; DB_SEC_E_PERMISSIONDENIED when the lock file cannot be
    // opened for writing for want of rights (EACCES, EPERM, a read-only
    // file system): the compaction could write nothing beside the database
    // either; E_FAIL when it cannot be had otherwise.
    HRESULT TryAcquire(const std::string& lockFilePath);
    void Release();
    bool IsHeld() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// Why a copy failed: SQLite's extended result code (or, for a step on a
// file, the errno value) and its message (Windows-1252), which names the
// step, the file and the reason (the system's words where a system call
// failed: "Input/output error", "No space left on device").
struct CompactionFailure {
    int code = 0;
    std::string message;
};

// Writes a compacted copy of the database at `sourcePath` to the new file
// `destinationPath` (made exclusively, mode 0600; E_FAIL when the name
// exists).  A failed copy is removed with the journal and log files SQLite
// made beside it; `failure` (when given) says why.
HRESULT CompactInto(const std::string& sourcePath, const std::string& destinationPath,
                    CompactionFailure* failure = nullptr);

// The same through the backup interface, then VACUUM on the copy (left in
// rollback-journal mode, as VACUUM INTO leaves its copy).  Answers:
// DB_E_DUPLICATEDATASOURCE when the destination exists; DB_E_OBJECTOPEN when
// the source is locked or busy; DB_SEC_E_PERMISSIONDENIED when access is
// refused (EACCES, EPERM, a read-only file system or SQLITE_PERM);
// E_INVALIDARG for a name the system refuses (empty, too long, a folder in
// its way); HRESULT_FROM_WIN32(ERROR_DISK_FULL) when the disk is full;
// E_FAIL otherwise.  A failed copy is removed with its side files; the
// description (step, file and reason, as for CompactInto) is the thread's
// error information.
HRESULT BackupInto(const std::string& sourcePath, const std::string& destinationPath);

// S_OK when the compacted copy at `copyPath` may take the place of the
// database at `sourcePath`: the copy exists, is not empty, its header's page
// count times its page size is its length, it opens as a database
// (read-only), it has the tables of the database, each with as many
// records, and SQLite's integrity check finds it sound.  E_FAIL otherwise,
// with the finding (naming the copy) as the error description.  The copy is
// read as outside bytes: a damaged or forged file is refused, never
// trusted.  Call it while holding the database's compaction lock, so that
// the counts compared are of one state.
HRESULT CheckCompactedCopy(const std::string& copyPath, const std::string& sourcePath);

// S_OK when SQLite's integrity check finds the database sound, E_FAIL with
// its first finding as the error description otherwise.
HRESULT CheckIntegrity(const std::string& nativePath);

}  // namespace platform::ado
