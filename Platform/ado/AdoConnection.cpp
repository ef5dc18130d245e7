#include "Platform/ado/AdoConnection.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <string>

#include "Platform/ado/AdoFrameWrites.h"
#include "Platform/ado/AdoLogCheckpointer.h"
#include "Platform/ado/AdoSqlite.h"
#include "Platform/com/ErrorInfo.h"
#include "Platform/fs/NativePath.h"
#include "Platform/text/Cp1252.h"

namespace platform::ado {

namespace {

// File systems where SQLite's shared-memory index of a write-ahead log
// cannot be trusted between machines: the connection keeps a rollback
// journal there.
bool IsNetworkFileSystem(const std::string& path) {
    struct statfs info {};
    if (statfs(path.c_str(), &info) != 0) return false;
    const auto type = static_cast<unsigned long>(info.f_type);
    for (const unsigned long network : {0x6969UL /* NFS */, 0x517BUL /* SMB */, 0xFF534D42UL /* CIFS */,
                                        0xFE534D42UL /* SMB2 */, 0x01021997UL /* 9P */, 0x5346414FUL /* AFS */,
                                        0x73757245UL /* Coda */, 0x00C36400UL /* Ceph */, 0x65735546UL /* FUSE */})
        if (type == network) return true;
    return false;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// PRAGMAs that take an argument and only read.
bool IsReadingPragma(const char* name) {
    for (const char* reading : {"table_info", "table_xinfo", "index_info", "index_xinfo", "index_list",
                                "foreign_key_list", "integrity_check", "quick_check"})
        if (sqlite3_stricmp(name, reading) == 0) return true;
    return false;
}

int Authorize(void*, int action, const char* first, const char* second, const char*, const char*) {
    switch (action) {
        case SQLITE_ATTACH:
        case SQLITE_DETACH:
            return SQLITE_DENY;
        case SQLITE_PRAGMA:
            if (second == nullptr || (first != nullptr && IsReadingPragma(first))) return SQLITE_OK;
            return SQLITE_DENY;
        default:
            return SQLITE_OK;
    }
}

// Whether the rest of a statement text holds nothing but blanks and
// comments.
bool IsOnlyComments(sqlite3* db, const char* tail) {
    if (tail == nullptr || *tail == 0) return true;
    Statement next;
    const int rc = sqlite3_prepare_v2(db, tail, -1, next.Out(), nullptr);
    return rc == SQLITE_OK && next.Get() == nullptr;
}

int Bind(sqlite3_stmt* stmt, int position, const FieldValue& value) {
    switch (value.kind) {
        case FieldValue::Kind::Null:
            return sqlite3_bind_null(stmt, position);
        case FieldValue::Kind::Integer:
            return sqlite3_bind_int64(stmt, position, value.integer);
        case FieldValue::Kind::Real:
            return sqlite3_bind_double(stmt, position, value.real);
        case FieldValue::Kind::Text: {
            const std::string utf8 = Cp1252ToUtf8(value.bytes);
            return sqlite3_bind_text64(stmt, position, utf8.data(), utf8.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        case FieldValue::Kind::Binary:
            return sqlite3_bind_blob64(stmt, position, value.bytes.data(), value.bytes.size(), SQLITE_TRANSIENT);
    }
    return SQLITE_MISUSE;
}

FieldValue ColumnValue(sqlite3_stmt* stmt, int column) {
    switch (sqlite3_column_type(stmt, column)) {
        case SQLITE_INTEGER:
            return FieldValue::Integer(sqlite3_column_int64(stmt, column));
        case SQLITE_FLOAT:
            return FieldValue::Real(sqlite3_column_double(stmt, column));
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
            const int length = sqlite3_column_bytes(stmt, column);
            return FieldValue::Text(Utf8ToCp1252(std::string_view(text, static_cast<std::size_t>(length))));
        }
        case SQLITE_BLOB: {
            const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, column));
            const int length = sqlite3_column_bytes(stmt, column);
            return FieldValue::Binary(data == nullptr ? std::string_view()
                                                      : std::string_view(data, static_cast<std::size_t>(length)));
        }
        default:
            return FieldValue::Null();
    }
}

bool Exists(const std::string& path) {
    struct stat status {};
    return lstat(path.c_str(), &status) == 0;
}

// A native path as an SQLite URI with one parameter: every byte but
// unreserved ones and '/' is %-escaped; an absolute path gets an empty
// authority, so that a path starting "//" is no host.
std::string UriWith(const std::string& nativePath, const char* parameter) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = nativePath.starts_with('/') ? "file://" : "file:";
    for (const unsigned char c : nativePath) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~' || c == '/') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri + "?" + parameter;
}

// Opens a connection and reads its schema; an SQLite code, the handle in
// `db` whether or not it failed.  `exclusive`: the log's index is kept in
// the connection's own memory (exclusive locking mode, asked before the
// first read).
int OpenAndRead(const std::string& name, int flags, const char* vfs, bool exclusive, sqlite3*& db) {
    db = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &db, flags, vfs);
    if (rc == SQLITE_OK) rc = ConfigureConnection(db, Connection::kBusyTimeoutMs, 0);
    if (rc == SQLITE_OK && exclusive) rc = sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr);
    // A file that is no database fails here: its schema cannot be read.
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    return rc;
}

// A read-only database in write-ahead-log mode whose shared-memory file
// ("-shm") neither exists nor can be made (its folder cannot be written)
// cannot be read with the shared-memory index.  No "-shm" means that no
// connection has the log open, so the file does not change under a reader
// that takes no locks:
// - without a log ("-wal"), the database file holds every committed
//   transaction: it opens immutable;
// - with a log left behind, its transactions count as well, which an
//   immutable open would not read: the log is read into the connection's
//   own memory (no locks, exclusive locking mode).
// SQLITE_OK with the connection in `db`, else the code of the attempt.
int OpenReadOnlyLog(const std::string& nativePath, sqlite3*& db) {
    const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_EXRESCODE;
    if (Exists(nativePath + "-wal")) return OpenAndRead(NonUriName(nativePath), flags, "unix-none", true, db);
    return OpenAndRead(UriWith(nativePath, "immutable=1"), flags | SQLITE_OPEN_URI, nullptr, false, db);
}

bool EqualAsciiNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

Connection::Connection() = default;

Connection::~Connection() { Close(); }

void Connection::BeginOperation() {
    m_errors.Clear();
    SetErrorInfo(0, nullptr);
}

HRESULT Connection::Fail(HRESULT number, int32_t nativeError, std::string_view description) {
    m_errors.Clear();
    Error error;
    error.Number = number;
    error.NativeError = nativeError;
    error.Description = std::string(description);
    m_errors.Append(error);
    return platform::com::ReportError(number, kErrorSource, description);
}

HRESULT Connection::FailFromSqlite(HRESULT number, int resultCode) {
    const char* message = m_db != nullptr ? sqlite3_errmsg(m_db) : sqlite3_errstr(resultCode);
    return Fail(number, resultCode, Utf8ToCp1252(message != nullptr ? message : ""));
}

HRESULT Connection::Open(const std::string& nativePath) {
    BeginOperation();
    return OpenFile(nativePath, false);
}

HRESULT Connection::OpenFile(const std::string& nativePath, bool newFile) {
    Close();
    struct stat status {};
    if (stat(nativePath.c_str(), &status) != 0) {
        const int error = errno;
        return Fail(E_FAIL, SQLITE_CANTOPEN, "Could not open the database file '" + SystemPath(nativePath) +
                                                 "': " + Utf8ToCp1252(std::strerror(error)));
    }
    if (!S_ISREG(status.st_mode))
        return Fail(E_FAIL, SQLITE_CANTOPEN, "'" + SystemPath(nativePath) + "' is not a file.");
    if (status.st_size == 0 && !newFile)
        return Fail(E_FAIL, SQLITE_NOTADB, "The file '" + SystemPath(nativePath) + "' is empty, not a database.");

    const std::string folder = FolderOf(nativePath);
    const bool writable = access(nativePath.c_str(), W_OK) == 0 && access(folder.c_str(), W_OK) == 0;
    const int flags = (writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_EXRESCODE;
    sqlite3* db = nullptr;
    // A writer's log frames go to the file one write each.
    int rc = OpenAndRead(NonUriName(nativePath), flags, writable ? FrameWritingVfsName() : nullptr, false, db);
    m_db = db;
    if (rc != SQLITE_OK && !writable && !Exists(nativePath + "-shm") &&
        ((rc & 0xFF) == SQLITE_CANTOPEN || rc == SQLITE_READONLY_DIRECTORY)) {
        sqlite3* second = nullptr;
        if (OpenReadOnlyLog(nativePath, second) == SQLITE_OK) {
            sqlite3_close_v2(db);
            m_db = db = second;
            rc = SQLITE_OK;
        } else {
            sqlite3_close_v2(second);  // the first attempt's failure is reported
        }
    }
    // A new file gets its header now, so that it is a database at once.
    if (rc == SQLITE_OK && newFile) rc = sqlite3_exec(db, "PRAGMA user_version = 0", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK && writable) {
        if (IsNetworkFileSystem(nativePath)) {
            // A log left by a local use gives way to a rollback journal; when
            // another connection keeps it, the log stays.
            sqlite3_exec(db, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
        } else {
            // A rollback journal syncs each commit; the log with synchronous
            // NORMAL syncs at checkpoints and keeps the file consistent.
            sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
            rc = sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
            // SQLite keeps the log file at the largest size it reached; a
            // reader that held a snapshot through many writes would leave
            // it that large until the last connection closes.
            const std::string limit = "PRAGMA journal_size_limit = " + std::to_string(kLogSizeLimit);
            if (rc == SQLITE_OK) rc = sqlite3_exec(db, limit.c_str(), nullptr, nullptr, nullptr);
        }
    }
    if (rc == SQLITE_OK) rc = sqlite3_set_authorizer(db, Authorize, nullptr);
    if (rc != SQLITE_OK) {
        const HRESULT hr = FailFromSqlite(E_FAIL, rc);
        Close();
        return hr;
    }
    m_path = nativePath;
    m_bReadOnly = !writable;
    m_device = static_cast<std::uint64_t>(status.st_dev);
    m_fileNumber = static_cast<std::uint64_t>(status.st_ino);
    return S_OK;
}

HRESULT Connection::OpenInMemory() {
    BeginOperation();
    Close();
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXRESCODE,
                             nullptr);
    m_db = db;
    if (rc == SQLITE_OK) rc = ConfigureConnection(db, kBusyTimeoutMs, 0);
    if (rc == SQLITE_OK) rc = sqlite3_set_authorizer(db, Authorize, nullptr);
    if (rc != SQLITE_OK) {
        const HRESULT hr = FailFromSqlite(E_FAIL, rc);
        Close();
        return hr;
    }
    m_path = ":memory:";
    return S_OK;
}

void Connection::CheckpointInBackground() {
    if (m_db == nullptr || m_bReadOnly || m_checkpointer != nullptr || GetJournalMode() != "wal") return;
    m_checkpointer = std::make_unique<LogCheckpointer>(m_db, NonUriName(m_path));
}

int Connection::BackgroundCheckpoints() const { return m_checkpointer ? m_checkpointer->Checkpoints() : 0; }

HRESULT Connection::Close() {
    // Before the handle: the thread's connection is never the last to close,
    // so the last one folds the log into the file as before.
    m_checkpointer.reset();
    for (auto& [text, stmt] : m_kept) sqlite3_finalize(stmt);
    m_kept.clear();
    if (m_db != nullptr) {
        // The handle closes once the last statement of a cursor on it is
        // finalised.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    m_path.clear();
    m_bReadOnly = false;
    m_device = 0;
    m_fileNumber = 0;
    return S_OK;
}

bool Connection::InTransaction() const { return m_db != nullptr && sqlite3_get_autocommit(m_db) == 0; }

std::string Connection::GetJournalMode() {
    if (m_db == nullptr) return {};
    Statement stmt;
    if (sqlite3_prepare_v2(m_db, "PRAGMA journal_mode", -1, stmt.Out(), nullptr) != SQLITE_OK ||
        sqlite3_step(stmt.Get()) != SQLITE_ROW)
        return {};
    const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(stmt.Get(), 0));
    return mode != nullptr ? mode : "";
}

HRESULT Connection::Execute(std::string_view sql, long* recordsAffected) {
    BeginOperation();
    return Run(Cp1252ToUtf8(sql), nullptr, true, recordsAffected, nullptr);
}

HRESULT Connection::ExecuteBound(std::string_view sql, const std::vector<FieldValue>& values, long* recordsAffected) {
    BeginOperation();
    return Run(Cp1252ToUtf8(sql), &values, false, recordsAffected, nullptr);
}

HRESULT Connection::ExecuteKept(std::string_view sql) {
    constexpr std::size_t kMaxKept = 8;
    BeginOperation();
    if (m_db == nullptr) return Fail(E_FAIL, SQLITE_MISUSE, "The connection is not open.");
    sqlite3_stmt* stmt = nullptr;
    for (const auto& [text, kept] : m_kept)
        if (text == sql) stmt = kept;
    if (stmt == nullptr) {
        if (m_kept.size() >= kMaxKept) return ExecuteBound(sql, {});
        const std::string text = Cp1252ToUtf8(sql);
        const int rc = sqlite3_prepare_v3(m_db, text.c_str(), static_cast<int>(text.size()) + 1,
                                          SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        if (rc != SQLITE_OK || stmt == nullptr) {
            sqlite3_finalize(stmt);
            return ExecuteBound(sql, {});
        }
        m_kept.emplace_back(std::string(sql), stmt);
    }
    const int rc = sqlite3_step(stmt);
    const HRESULT hr = rc == SQLITE_DONE || rc == SQLITE_ROW ? S_OK : FailFromSqlite(NumberForSqliteCode(rc), rc);
    sqlite3_reset(stmt);
    return hr;
}

HRESULT Connection::OpenRecordset(std::string_view sql, const std::vector<FieldValue>& values, Recordset& recordset) {
    BeginOperation();
    recordset.Close();
    return Run(Cp1252ToUtf8(sql), &values, false, nullptr, &recordset);
}

HRESULT Connection::OpenClientRecordset(std::string_view sql, Recordset& recordset) {
    BeginOperation();
    recordset.Close();
    return Run(Cp1252ToUtf8(sql), nullptr, true, nullptr, &recordset);
}

HRESULT Connection::Run(std::string_view sqlUtf8, const std::vector<FieldValue>* values, bool clientSql,
                        long* recordsAffected, Recordset* recordset) {
    if (recordsAffected != nullptr) *recordsAffected = 0;
    if (m_db == nullptr) return Fail(E_FAIL, SQLITE_MISUSE, "The connection is not open.");
    // SQLite would stop reading at a zero byte and run the text before it.
    if (sqlUtf8.find('\0') != std::string_view::npos)
        return Fail(DB_E_ERRORSINCOMMAND, SQLITE_ERROR, "The command holds a zero byte.");
    const std::string text(sqlUtf8);
    Statement stmt;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(m_db, text.c_str(), static_cast<int>(text.size()) + 1, stmt.Out(), &tail);
    if (rc != SQLITE_OK) return FailFromSqlite(NumberForSqliteCode(rc), rc);
    if (stmt.Get() == nullptr) return Fail(DB_E_ERRORSINCOMMAND, SQLITE_ERROR, "The command holds no statement.");
    if (!IsOnlyComments(m_db, tail))
        return Fail(DB_E_ERRORSINCOMMAND, SQLITE_ERROR, "The command holds more than one statement.");
    const int parameters = sqlite3_bind_parameter_count(stmt.Get());
    if (clientSql && parameters != 0)
        return Fail(DB_E_ERRORSINCOMMAND, SQLITE_RANGE,
                    "The statement has parameters (names like $ID$ must be quoted): " + Utf8ToCp1252(text));
    if (values != nullptr) {
        if (static_cast<std::size_t>(parameters) != values->size())
            return Fail(DB_E_ERRORSINCOMMAND, SQLITE_RANGE, "The statement's parameters and values differ in number.");
        for (std::size_t i = 0; i < values->size(); ++i) {
            rc = Bind(stmt.Get(), static_cast<int>(i) + 1, (*values)[i]);
            if (rc != SQLITE_OK) return FailFromSqlite(NumberForSqliteCode(rc), rc);
        }
    }
    if (recordset != nullptr) {
        const int columns = sqlite3_column_count(stmt.Get());
        for (int c = 0; c < columns; ++c) {
            const char* name = sqlite3_column_name(stmt.Get(), c);
            recordset->m_names.push_back(Utf8ToCp1252(name != nullptr ? name : ""));
            const char* declared = sqlite3_column_decltype(stmt.Get(), c);
            recordset->m_declaredTypes.push_back(declared != nullptr ? declared : "");
        }
    }
    while ((rc = sqlite3_step(stmt.Get())) == SQLITE_ROW) {
        if (recordset == nullptr) continue;
        std::vector<FieldValue> row;
        row.reserve(recordset->m_names.size());
        for (std::size_t c = 0; c < recordset->m_names.size(); ++c)
            row.push_back(ColumnValue(stmt.Get(), static_cast<int>(c)));
        recordset->m_rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        if (recordset != nullptr) recordset->Close();
        return FailFromSqlite(NumberForSqliteCode(rc), rc);
    }
    if (recordsAffected != nullptr) *recordsAffected = static_cast<long>(sqlite3_changes64(m_db));
    return S_OK;
}

HRESULT Recordset::MoveFirst() {
    m_position = 0;
    return m_rows.empty() ? E_FAIL : S_OK;
}

HRESULT Recordset::MoveNext() {
    if (IsEOF()) return E_FAIL;
    ++m_position;
    return S_OK;
}

std::string Recordset::GetFieldName(long index) const {
    if (index < 0 || index >= GetFieldCount()) return {};
    return m_names[static_cast<std::size_t>(index)];
}

std::string Recordset::GetFieldDeclaredType(long index) const {
    if (index < 0 || index >= static_cast<long>(m_declaredTypes.size())) return {};
    return m_declaredTypes[static_cast<std::size_t>(index)];
}

HRESULT Recordset::GetCollect(std::string_view field, FieldValue& value) const {
    value = FieldValue::Null();
    for (std::size_t c = 0; c < m_names.size(); ++c) {
        if (!EqualAsciiNoCase(m_names[c], field)) continue;
        if (IsBOF() || IsEOF()) return E_FAIL;
        value = m_rows[static_cast<std::size_t>(m_position)][c];
        return S_OK;
    }
    return adErrItemNotFound;
}

void Recordset::Close() {
    m_names.clear();
    m_declaredTypes.clear();
    m_rows.clear();
    m_position = 0;
}

}  // namespace platform::ado
