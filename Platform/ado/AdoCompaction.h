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
// connection (VACUUM INTO the bound destination name); CheckIntegrity runs
// SQLite's integrity check.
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
    // database, E_FAIL when the lock file cannot be had.
    HRESULT TryAcquire(const std::string& lockFilePath);
    void Release();
    bool IsHeld() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// Writes a compacted copy of the database at `sourcePath` to the new file
// `destinationPath` (made exclusively, mode 0600; E_FAIL when the name
// exists).  A failed copy is removed.
HRESULT CompactInto(const std::string& sourcePath, const std::string& destinationPath);

// S_OK when SQLite's integrity check finds the database sound, E_FAIL with
// its first finding as the error description otherwise.
HRESULT CheckIntegrity(const std::string& nativePath);

}  // namespace platform::ado
