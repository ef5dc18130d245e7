#include "Platform/ado/AdoCompaction.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Platform/ado/AdoConnection.h"
#include "Platform/ado/AdoSqlite.h"
#include "Platform/ado/AdoTypes.h"
#include "Platform/com/ErrorInfo.h"
#include "Platform/fs/NativePath.h"
#include "Platform/text/Cp1252.h"

namespace platform::ado {

namespace {

HRESULT Report(HRESULT number, const std::string& description) {
    return platform::com::ReportError(number, kErrorSource, description);
}

HRESULT ReportErrno(const char* what, const std::string& path, int error) {
    return Report(E_FAIL, std::string(what) + " '" + SystemPath(path) + "': " + Utf8ToCp1252(std::strerror(error)));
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

HRESULT ReportSqlite(sqlite3* db, int rc) {
    const char* message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return Report(E_FAIL, Utf8ToCp1252(message != nullptr ? message : ""));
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
            return Report(E_FAIL, "The database '" + SystemPath(lockFilePath) + "' is being compacted.");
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
    if (fd < 0) return ReportErrno("Could not open the lock file", lockFilePath, error);
    error = LockOpenByte(fd, F_WRLCK);
    if (error != 0) {
        close(fd);
        if (error == EAGAIN || error == EACCES)
            return Report(DB_E_OBJECTOPEN, "The database '" + SystemPath(lockFilePath) + "' is open.");
        return ReportErrno("Could not lock the lock file", lockFilePath, error);
    }
    m_fd = fd;
    return S_OK;
}

void DatabaseCompactionLock::Release() {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
}

HRESULT CompactInto(const std::string& sourcePath, const std::string& destinationPath) {
    SetErrorInfo(0, nullptr);
    // The copy is made as the user's own file before SQLite writes into it
    // (VACUUM INTO takes an empty file).
    const int fd = open(destinationPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return ReportErrno("Could not create the compacted copy", destinationPath, errno);
    close(fd);
    sqlite3* db = nullptr;
    int rc = OpenPrivate(sourcePath, db);
    // A file that is no database fails here.
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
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
        hr = ReportSqlite(db, rc);
        unlink(destinationPath.c_str());
    }
    sqlite3_close_v2(db);
    return hr;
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
        hr = ReportSqlite(db, rc);
    } else if (finding != "ok") {
        hr = Report(E_FAIL, Utf8ToCp1252(finding));
    }
    sqlite3_close_v2(db);
    return hr;
}

}  // namespace platform::ado
