#include "Platform/ado/AdoCompaction.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Platform/ado/AdoConnection.h"
#include "Platform/ado/AdoSqlite.h"
#include "Platform/ado/AdoTypes.h"
#include "Platform/com/ErrorInfo.h"
#include "Platform/fs/NativePath.h"
#include "Platform/text/Cp1252.h"

namespace platform::ado {

namespace {

HRESULT ReportCompactionError(HRESULT number, const std::string& description) {
    return platform::com::ReportError(number, kErrorSource, description);
}

HRESULT ReportErrno(const char* what, const std::string& path, int error) {
    return ReportCompactionError(E_FAIL, std::string(what) + " '" + SystemPath(path) + "': " + Utf8ToCp1252(std::strerror(error)));
}

// One try at an open-file-description lock on the byte: F_RDLCK shared,
// F_WRLCK exclusive.  0 or an errno value (EAGAIN while another holds it).
int LockOpenByte(int fd, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(kOpenLockByte);
    lock.l_len = 1;
    int rc;
    do {
        rc = fcntl(fd, F_OFD_SETLK, &lock);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

// The lock file for reading and writing (made 0600 when missing), or for
// reading only when it cannot be written.
int OpenLockFile(const std::string& path, bool needWrite, int& error) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && !needWrite && (errno == EACCES || errno == EROFS))
        fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    error = fd < 0 ? errno : 0;
    return fd;
}

// A private connection for compaction's own statements: the defensive
// settings, one attached database (VACUUM INTO attaches its target) and no
// authorizer, since only the layer's fixed statements run on it.
int OpenPrivate(const std::string& path, sqlite3*& db) {
    db = nullptr;
    const int flags = access(path.c_str(), W_OK) == 0 ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    int rc = sqlite3_open_v2(NonUriName(path).c_str(), &db, flags | SQLITE_OPEN_EXRESCODE, nullptr);
    if (rc == SQLITE_OK) rc = ConfigureConnection(db, Connection::kBusyTimeoutMs, 1);
    return rc;
}

// Why SQLite failed, in the system's words where it failed on a system
// call ("Input/output error", "No space left on device"), else in its own
// ("file is not a database").
std::string SqliteReason(sqlite3* db, int rc) {
    int error = db != nullptr ? sqlite3_system_errno(db) : 0;
    if (error == 0 && (rc & 0xff) == SQLITE_FULL) error = ENOSPC;
    if (error != 0) return Utf8ToCp1252(std::strerror(error));
    const char* message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return Utf8ToCp1252(message != nullptr ? message : "");
}

// A failed step of a copy: what was done, on which file, and why.
std::string SqliteFailure(const char* what, const std::string& path, sqlite3* db, int rc) {
    return std::string(what) + " '" + SystemPath(path) + "': " + SqliteReason(db, rc);
}

// A failed copy leaves nothing behind: the copy and the side files SQLite
// made for it.
void RemoveCopyFiles(const std::string& path) {
    for (const char* side : {"", "-journal", "-wal", "-shm"}) unlink((path + side).c_str());
}

}  // namespace

HRESULT DatabaseOpenLock::Acquire(const std::string& lockFilePath) {
    Release();
    int error = 0;
    const int fd = OpenLockFile(lockFilePath, false, error);
    if (fd < 0) return ReportErrno("Could not open the lock file", lockFilePath, error);
    error = LockOpenByte(fd, F_RDLCK);
    if (error != 0) {
        close(fd);
        if (error == EAGAIN || error == EACCES)
            return ReportCompactionError(E_FAIL, "The database '" + SystemPath(lockFilePath) + "' is being compacted.");
        return ReportErrno("Could not lock the lock file", lockFilePath, error);
    }
    m_fd = fd;
    return S_OK;
}

void DatabaseOpenLock::Release() {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
}

HRESULT DatabaseCompactionLock::TryAcquire(const std::string& lockFilePath) {
    Release();
    int error = 0;
    const int fd = OpenLockFile(lockFilePath, true, error);
    if (fd < 0) {
        // A folder the user may not write (or a read-only file system) is a
        // matter of rights, not an unknown failure.
        const HRESULT hr = ReportErrno("Could not open the lock file", lockFilePath, error);
        return error == EACCES || error == EPERM || error == EROFS ? DB_SEC_E_PERMISSIONDENIED : hr;
    }
    error = LockOpenByte(fd, F_WRLCK);
    if (error != 0) {
        close(fd);
        if (error == EAGAIN || error == EACCES)
            return ReportCompactionError(DB_E_OBJECTOPEN,
                                         "The lock file '" + SystemPath(lockFilePath) + "' is held: the database is open.");
        return ReportErrno("Could not lock the lock file", lockFilePath, error);
    }
    m_fd = fd;
    return S_OK;
}

void DatabaseCompactionLock::Release() {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
}

namespace {

// Folds the write-ahead log into the database file and empties the log.
// SQLITE_BUSY when a reader kept the checkpoint from finishing; a database
// in rollback-journal mode has nothing to fold.
int FoldLog(sqlite3* db) {
    Statement checkpoint;
    int rc = sqlite3_prepare_v2(db, "PRAGMA wal_checkpoint(TRUNCATE)", -1, checkpoint.Out(), nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(checkpoint.Get());
    if (rc == SQLITE_ROW) return sqlite3_column_int(checkpoint.Get(), 0) != 0 ? SQLITE_BUSY : SQLITE_OK;
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The source for a copy: opened, a database (a file that is none fails
// here), its log folded.
int OpenSource(const std::string& path, sqlite3*& db) {
    int rc = OpenPrivate(path, db);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = FoldLog(db);
    return rc;
}

std::string MessageOf(sqlite3* db, int rc) {
    const char* message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return Utf8ToCp1252(message != nullptr ? message : "");
}

// The answer of a copy for an errno value of a file step.
HRESULT BackupNumberForErrno(int error) {
    switch (error) {
        case EEXIST:
            return DB_E_DUPLICATEDATASOURCE;
        case EACCES:
        case EPERM:
        case EROFS:
            return DB_SEC_E_PERMISSIONDENIED;
        case ENOSPC:
        case EDQUOT:
            return HRESULT_FROM_WIN32(112);  // ERROR_DISK_FULL
        case ENAMETOOLONG:
        case ENOTDIR:
        case EISDIR:
        case ENOENT:
        case ELOOP:
        case EINVAL:
            return E_INVALIDARG;
        default:
            return E_FAIL;
    }
}

// The answer of a copy for an SQLite code (and the errno value behind an
// I/O error).
HRESULT BackupNumberForSqlite(int rc, int systemError) {
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return DB_E_OBJECTOPEN;
        case SQLITE_PERM:
        case SQLITE_READONLY:
        case SQLITE_AUTH:
            return DB_SEC_E_PERMISSIONDENIED;
        case SQLITE_FULL:
            return HRESULT_FROM_WIN32(112);  // ERROR_DISK_FULL
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
            if (systemError == ENOSPC || systemError == EDQUOT || systemError == EACCES || systemError == EPERM ||
                systemError == EROFS)
                return BackupNumberForErrno(systemError);
            return E_FAIL;
        default:
            return E_FAIL;
    }
}

// The empty file a copy is written into, the user's own (0600); 0 or an
// errno value.
int CreateCopyFile(const std::string& path) {
    if (path.empty()) return EINVAL;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    close(fd);
    return 0;
}

}  // namespace

HRESULT CompactInto(const std::string& sourcePath, const std::string& destinationPath, CompactionFailure* failure) {
    SetErrorInfo(0, nullptr);
    // The copy is made as the user's own file before SQLite writes into it
    // (VACUUM INTO takes an empty file).
    if (const int error = CreateCopyFile(destinationPath); error != 0) {
        if (failure != nullptr)
            *failure = {error, "Could not create the compacted copy '" + SystemPath(destinationPath) +
                                   "': " + Utf8ToCp1252(std::strerror(error))};
        return ReportErrno("Could not create the compacted copy", destinationPath, error);
    }
    sqlite3* db = nullptr;
    int rc = OpenSource(sourcePath, db);
    const bool opened = rc == SQLITE_OK;
    if (rc == SQLITE_OK) {
        Statement vacuum;
        rc = sqlite3_prepare_v2(db, "VACUUM INTO ?1", -1, vacuum.Out(), nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_bind_text(vacuum.Get(), 1, NonUriName(destinationPath).c_str(), -1, SQLITE_TRANSIENT);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(vacuum.Get());
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
        }
    }
    HRESULT hr = S_OK;
    if (rc != SQLITE_OK) {
        const std::string text =
            opened ? SqliteFailure(("Could not compact '" + SystemPath(sourcePath) + "' into").c_str(), destinationPath,
                                   db, rc)
                   : SqliteFailure("Could not open the database", sourcePath, db, rc);
        if (failure != nullptr) *failure = {db != nullptr ? sqlite3_extended_errcode(db) : rc, text};
        hr = ReportCompactionError(E_FAIL, text);
        RemoveCopyFiles(destinationPath);
    }
    sqlite3_close_v2(db);
    return hr;
}

HRESULT BackupInto(const std::string& sourcePath, const std::string& destinationPath) {
    SetErrorInfo(0, nullptr);
    if (const int error = CreateCopyFile(destinationPath); error != 0) {
        ReportErrno("Could not create the copy", destinationPath, error);
        return BackupNumberForErrno(error);
    }
    sqlite3* source = nullptr;
    sqlite3* copy = nullptr;
    sqlite3* failed = nullptr;  // the connection whose error stopped the copy
    int rc = OpenSource(sourcePath, source);
    if (rc != SQLITE_OK) failed = source;
    const bool opened = rc == SQLITE_OK;
    if (rc == SQLITE_OK) {
        rc = sqlite3_open_v2(NonUriName(destinationPath).c_str(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_EXRESCODE,
                             nullptr);
        // VACUUM attaches its temporary database.
        if (rc == SQLITE_OK) rc = ConfigureConnection(copy, Connection::kBusyTimeoutMs, 1);
        if (rc != SQLITE_OK) failed = copy;
    }
    if (rc == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(copy, "main", source, "main");
        if (backup == nullptr) {
            rc = sqlite3_extended_errcode(copy);
            failed = copy;
        } else {
            rc = sqlite3_backup_step(backup, -1);
            const int finished = sqlite3_backup_finish(backup);
            rc = rc == SQLITE_DONE ? finished : rc;
            // A failing step reports on the copy's connection, or, for a
            // lock or a read on the source, on the source's.
            if (rc != SQLITE_OK) failed = sqlite3_errcode(copy) != SQLITE_OK ? copy : source;
        }
    }
    // The copy keeps the source's pages, its log mode among them: back to a
    // rollback journal, then rebuilt without free pages.
    if (rc == SQLITE_OK) {
        rc = sqlite3_exec(copy, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_exec(copy, "VACUUM", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) failed = copy;
    }
    HRESULT hr = S_OK;
    if (rc != SQLITE_OK) {
        const int systemError = failed != nullptr ? sqlite3_system_errno(failed) : 0;
        hr = BackupNumberForSqlite(rc, systemError);
        const std::string text =
            failed != source ? SqliteFailure("Could not write the copy", destinationPath, failed, rc)
            : opened         ? SqliteFailure("Could not read the database", sourcePath, failed, rc)
                             : SqliteFailure("Could not open the database", sourcePath, failed, rc);
        ReportCompactionError(hr, text);
    }
    sqlite3_close_v2(copy);
    sqlite3_close_v2(source);
    if (FAILED(hr)) RemoveCopyFiles(destinationPath);
    return hr;
}

namespace {

// The tables of a database in byte order, the order std::string compares in.
constexpr const char* kCopyCheckTables =
    "SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name COLLATE BINARY";

// The names of a database's tables (UTF-8), in byte order; an SQLite code.
int CopyCheckTableNames(sqlite3* db, std::vector<std::string>& names) {
    names.clear();
    Statement list;
    int rc = sqlite3_prepare_v2(db, kCopyCheckTables, -1, list.Out(), nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(list.Get())) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(list.Get(), 0));
        names.emplace_back(text != nullptr ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(list.Get(), 0)));
        rc = SQLITE_OK;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The records of a table named by the database being compacted (the name
// goes into the statement quoted, never a name read from the copy alone);
// an SQLite code.
int CopyCheckRowCount(sqlite3* db, const std::string& table, sqlite3_int64& count) {
    std::string quoted = "\"";
    for (const char c : table) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    quoted += '"';
    Statement statement;
    int rc = sqlite3_prepare_v2(db, ("SELECT count(*) FROM " + quoted).c_str(), -1, statement.Out(), nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(statement.Get());
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_ERROR : rc;
    count = sqlite3_column_int64(statement.Get(), 0);
    return SQLITE_OK;
}

// SQLite's integrity check, stopped at its first finding: SQLITE_OK with
// the finding ("ok" for a sound file), or an SQLite code.
int CopyCheckIntegrity(sqlite3* db, std::string& finding) {
    Statement check;
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, check.Out(), nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(check.Get());
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_ERROR : rc;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check.Get(), 0));
    finding = text != nullptr ? text : "";
    // The first finding comes after a line naming the schema ("main").
    if (finding.rfind("*** in database ", 0) == 0 && finding.find('\n') != std::string::npos)
        finding.erase(0, finding.find('\n') + 1);
    return SQLITE_OK;
}

// Compares the copy's tables and their records with the database's, then
// checks the copy's integrity: "" when the copy may take the database's
// place, else the finding.  `copyName` and `sourceName` are the files'
// quoted system names.
std::string CompareCopyWithSource(sqlite3* copy, sqlite3* source, const std::string& copyName,
                                  const std::string& sourceName) {
    const std::string unreadableSource = "The database " + sourceName + " could not be read: ";
    const std::string unreadableCopy = "The compacted copy " + copyName + " could not be read: ";
    std::vector<std::string> sourceTables, copyTables;
    if (CopyCheckTableNames(source, sourceTables) != SQLITE_OK)
        return unreadableSource + MessageOf(source, SQLITE_ERROR);
    if (CopyCheckTableNames(copy, copyTables) != SQLITE_OK) return unreadableCopy + MessageOf(copy, SQLITE_ERROR);
    // Both lists are in byte order: one walk finds the first difference.
    for (std::size_t i = 0, j = 0; i < sourceTables.size() || j < copyTables.size(); ++i, ++j) {
        if (j == copyTables.size() || (i < sourceTables.size() && sourceTables[i] < copyTables[j]))
            return "The compacted copy " + copyName + " lacks the table '" + Utf8ToCp1252(sourceTables[i]) +
                   "' of the database " + sourceName + ".";
        if (i == sourceTables.size() || copyTables[j] < sourceTables[i])
            return "The compacted copy " + copyName + " has a table '" + Utf8ToCp1252(copyTables[j]) +
                   "' that the database " + sourceName + " has not.";
    }
    for (const std::string& table : sourceTables) {
        sqlite3_int64 inSource = 0, inCopy = 0;
        if (CopyCheckRowCount(source, table, inSource) != SQLITE_OK)
            return unreadableSource + MessageOf(source, SQLITE_ERROR);
        if (CopyCheckRowCount(copy, table, inCopy) != SQLITE_OK) return unreadableCopy + MessageOf(copy, SQLITE_ERROR);
        if (inCopy != inSource)
            return "The compacted copy " + copyName + " holds " + std::to_string(inCopy) + " records in the table '" +
                   Utf8ToCp1252(table) + "', the database " + sourceName + " " + std::to_string(inSource) + ".";
    }
    std::string finding;
    if (CopyCheckIntegrity(copy, finding) != SQLITE_OK)
        return "The compacted copy " + copyName + " could not be checked: " + MessageOf(copy, SQLITE_ERROR);
    if (finding != "ok") return "The compacted copy " + copyName + " is damaged: " + Utf8ToCp1252(finding);
    return "";
}

}  // namespace

HRESULT CheckCompactedCopy(const std::string& copyPath, const std::string& sourcePath) {
    SetErrorInfo(0, nullptr);
    const int fd = open(copyPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return ReportErrno("Could not open the compacted copy", copyPath, errno);
    struct stat info {};
    unsigned char header[100] = {};
    ssize_t got = 0;
    if (fstat(fd, &info) == 0) {
        do {
            got = pread(fd, header, sizeof header, 0);
        } while (got < 0 && errno == EINTR);
    }
    close(fd);
    const std::string name = "'" + SystemPath(copyPath) + "'";
    if (info.st_size == 0) return ReportCompactionError(E_FAIL, "The compacted copy " + name + " is empty.");
    if (got != static_cast<ssize_t>(sizeof header) || std::memcmp(header, "SQLite format 3", 16) != 0)
        return ReportCompactionError(E_FAIL, "The compacted copy " + name + " is no database.");
    auto big = [&](int at, int bytes) {
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i) value = (value << 8) | header[at + i];
        return value;
    };
    const std::uint64_t pageSize = big(16, 2) == 1 ? 65536 : big(16, 2);
    const std::uint64_t pageCount = big(28, 4);
    // The header's page count holds only while its change counter matches
    // the version it was written with.
    if (big(24, 4) != big(92, 4) || pageSize * pageCount != static_cast<std::uint64_t>(info.st_size))
        return ReportCompactionError(E_FAIL, "The compacted copy " + name + " is not whole: its header names " +
                                  std::to_string(pageCount) + " pages of " + std::to_string(pageSize) +
                                  " bytes, the file has " + std::to_string(info.st_size) + " bytes.");
    sqlite3* copy = nullptr;
    int rc =
        sqlite3_open_v2(NonUriName(copyPath).c_str(), &copy, SQLITE_OPEN_READONLY | SQLITE_OPEN_EXRESCODE, nullptr);
    if (rc == SQLITE_OK) rc = ConfigureConnection(copy, Connection::kBusyTimeoutMs, 0);
    if (rc != SQLITE_OK) {
        const std::string message = MessageOf(copy, rc);
        sqlite3_close_v2(copy);
        return ReportCompactionError(E_FAIL, "The compacted copy " + name + " could not be opened: " + message);
    }
    const std::string sourceName = "'" + SystemPath(sourcePath) + "'";
    sqlite3* source = nullptr;
    rc = OpenPrivate(sourcePath, source);
    std::string finding;
    if (rc != SQLITE_OK) {
        finding = "The database " + sourceName + " could not be opened: " + MessageOf(source, rc);
    } else {
        finding = CompareCopyWithSource(copy, source, name, sourceName);
    }
    sqlite3_close_v2(source);
    sqlite3_close_v2(copy);
    return finding.empty() ? S_OK : ReportCompactionError(E_FAIL, finding);
}

HRESULT CheckIntegrity(const std::string& nativePath) {
    SetErrorInfo(0, nullptr);
    sqlite3* db = nullptr;
    int rc = OpenPrivate(nativePath, db);
    HRESULT hr = S_OK;
    std::string finding;
    if (rc == SQLITE_OK) {
        Statement check;
        rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, check.Out(), nullptr);
        if (rc == SQLITE_OK && (rc = sqlite3_step(check.Get())) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check.Get(), 0));
            finding = text != nullptr ? text : "";
            rc = SQLITE_OK;
        }
    }
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        hr = ReportCompactionError(E_FAIL, SqliteFailure("Could not check the database", nativePath, db, rc));
    } else if (finding != "ok") {
        hr = ReportCompactionError(E_FAIL, Utf8ToCp1252(finding));
    }
    sqlite3_close_v2(db);
    return hr;
}

}  // namespace platform::ado
