#pragma once
// A connection to one database file, and the read-only recordsets that
// server-built queries answer.
//
// Open rules: the file must exist and be a database (a 0-byte file and a
// file whose schema cannot be read are refused); names are never URIs; a
// file the process cannot write opens read-only.  A read-only database in
// write-ahead-log mode whose folder cannot be written, and which no
// connection has open (no "-shm" file), is read without the shared-memory
// index: immutable, or with its log read into private memory when one was
// left behind.  A writable connection on a
// local file system keeps a write-ahead log with synchronous NORMAL; on a
// network file system it keeps a rollback journal.  Connections wait up to
// kBusyTimeoutMs for another process's lock.  A writer's log that grew past
// kLogSizeLimit (a reader's snapshot kept it from starting again) is cut
// back to that size when it starts again.
//
// Connections run defensive: the schema is not trusted, extensions cannot be
// loaded, no database can be attached (so VACUUM, which attaches, is refused
// too), double quotes only name things (text constants take single quotes:
// a misspelt quoted name fails), and an authorizer denies ATTACH, DETACH and
// PRAGMAs that write.
// Every text column orders by the layer's collation (TextCollation.h), which
// each connection registers.
//
// No statement stays open between calls: queries are read whole.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/ado/AdoErrors.h"
#include "Platform/ado/AdoTypes.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform::ado {

class Recordset;
class LogCheckpointer;

class Connection {
public:
    static constexpr int kBusyTimeoutMs = 5000;
    // The size, in bytes, to which a writable connection cuts its log file
    // when the log starts again from its beginning.  Above the 5,000 frames
    // of 4 KiB pages (20.6 MB) at which a commit copies the log itself
    // (AdoLogCheckpointer.h), the most it holds while no reader holds the
    // copy back: a log kept within that bound is never cut and grown again.
    static constexpr long long kLogSizeLimit = 32LL * 1024 * 1024;

    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the database file at a native path (UTF-8, '/').  E_FAIL for a
    // missing, empty or foreign file; an open connection is closed first.
    HRESULT Open(const std::string& nativePath);
    // A private database in memory (whether the layer works at all).
    HRESULT OpenInMemory();
    // Closes the connection; S_OK also when it was closed.
    HRESULT Close();

    bool IsOpen() const { return m_db != nullptr; }
    // A writable connection in write-ahead-log mode copies its log into the
    // file on a thread of its own from now on (AdoLogCheckpointer.h), so
    // that no commit waits for a checkpoint; until it closes.  Nothing for
    // other connections.
    void CheckpointInBackground();
    // Whether CheckpointInBackground took over the checkpoints, and how many
    // its thread has run.
    bool ChecksInBackground() const { return m_checkpointer != nullptr; }
    int BackgroundCheckpoints() const;
    bool IsReadOnly() const { return m_bReadOnly; }
    const std::string& GetPath() const { return m_path; }
    // The identity (device and file number) of the open file, as it was when
    // it was opened; both 0 when closed or in memory.
    std::uint64_t GetDevice() const { return m_device; }
    std::uint64_t GetFileNumber() const { return m_fileNumber; }
    // The journal mode in use ("wal", "delete", "memory"...); empty when closed.
    std::string GetJournalMode();

    // Client SQL (Windows-1252): exactly one statement and no parameters
    // (an unquoted $name is one), else DB_E_ERRORSINCOMMAND with nothing
    // run.  Rows a query yields are read and dropped.  `recordsAffected`
    // gets the rows changed when asked for.
    HRESULT Execute(std::string_view sql, long* recordsAffected = nullptr);

    // Server-built SQL: one statement whose names the caller validated and
    // quoted (AdoNames.h); the values are bound to its parameters in order
    // (their count must match).
    HRESULT ExecuteBound(std::string_view sql, const std::vector<FieldValue>& values, long* recordsAffected = nullptr);
    // A server-built statement without values that recurs (the savepoint of
    // a write), kept prepared until the connection closes.
    HRESULT ExecuteKept(std::string_view sql);
    // The rows of a server-built query, read whole into `recordset`.
    HRESULT OpenRecordset(std::string_view sql, const std::vector<FieldValue>& values, Recordset& recordset);
    // The rows of client SQL (Execute's rules), read whole into `recordset`.
    HRESULT OpenClientRecordset(std::string_view sql, Recordset& recordset);

    // Whether a transaction is open (BEGIN without its COMMIT or ROLLBACK,
    // and not ended by a failure that rolled it back).
    bool InTransaction() const;

    // The records of the last failure of this connection.
    Errors& GetErrors() { return m_errors; }

    // The layer's own: the handle and the failure report of its classes.
    sqlite3* Handle() const { return m_db; }
    // Makes the one error record (and the thread's error information) from
    // the connection's last SQLite error and answers `number`.
    HRESULT FailFromSqlite(HRESULT number, int resultCode);
    // The same from a text of the layer's own.
    HRESULT Fail(HRESULT number, int32_t nativeError, std::string_view description);
    // Clears the Errors and the thread's error information; called as each
    // operation starts.
    void BeginOperation();

private:
    friend class Catalog;
    // Opens a file; a new file (0 bytes, just made) gets its header.
    HRESULT OpenFile(const std::string& nativePath, bool newFile);
    HRESULT Run(std::string_view sqlUtf8, const std::vector<FieldValue>* values, bool clientSql, long* recordsAffected,
                Recordset* recordset);

    sqlite3* m_db = nullptr;
    std::unique_ptr<LogCheckpointer> m_checkpointer;
    // ExecuteKept's statements by their text (a few).
    std::vector<std::pair<std::string, sqlite3_stmt*>> m_kept;
    std::string m_path;
    bool m_bReadOnly = false;
    std::uint64_t m_device = 0;
    std::uint64_t m_fileNumber = 0;
    Errors m_errors;
};

// The rows of a query, read whole: no statement stays open.  Positioned on
// the first row after opening (BOF and EOF both when there is none).
class Recordset {
public:
    bool IsBOF() const { return m_rows.empty() || m_position < 0; }
    bool IsEOF() const { return m_rows.empty() || m_position >= static_cast<long>(m_rows.size()); }
    long GetRecordCount() const { return static_cast<long>(m_rows.size()); }
    HRESULT MoveFirst();
    HRESULT MoveNext();

    long GetFieldCount() const { return static_cast<long>(m_names.size()); }
    // The field's name as the query named it (Windows-1252).
    std::string GetFieldName(long index) const;
    // The declared type of the table column behind the field (as the table
    // declares it, e.g. "VARCHAR(20)"); empty for an expression.
    std::string GetFieldDeclaredType(long index) const;
    // The value of a field of the current row, by name without regard to
    // ASCII case: adErrItemNotFound for no such field, E_FAIL at BOF or EOF.
    HRESULT GetCollect(std::string_view field, FieldValue& value) const;

    void Close();

private:
    friend class Connection;
    std::vector<std::string> m_names;
    std::vector<std::string> m_declaredTypes;
    std::vector<std::vector<FieldValue>> m_rows;
    long m_position = 0;
};

}  // namespace platform::ado
