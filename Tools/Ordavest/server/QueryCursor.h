#pragma once
// The recordset behind a query: a cursor over a table in an index's order
// (TableCursor) or over the rows of a SQL text taken at open
// (SnapshotCursor).
//
// A table cursor's position is the current record's key and row id, or BOF
// or EOF; every move runs one statement from that position, so the walk
// sees every committed change: a record whose key changes moves, a current
// record deleted elsewhere stays the position (reading it fails with
// DB_E_DELETEDROW, MoveNext goes on from it).  Rows come in chunks kept
// while the server's write generation is unchanged.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Platform/ado/AdoConnection.h"
#include "Platform/ado/AdoTypes.h"

namespace ordavest {

inline constexpr HRESULT DB_E_DELETEDROW = static_cast<HRESULT>(0x80040E23u);
// The operation is not allowed in this context (a cursor without an index
// cannot seek, a snapshot cannot be written).
inline constexpr HRESULT adErrIllegalOperation = static_cast<HRESULT>(0x800A0CB3u);

// The server's write generation: bumped by every change the server makes
// to any database, before the writer is answered.  Clients read it from a
// shared page (GenerationPageDescriptor, -1 when there is none).
uint64_t WriteGeneration();
void BumpWriteGeneration();
int GenerationPageDescriptor();

enum class SeekOption { FirstEqual = 1, AfterOrEqual = 4 };

// A cursor's position, kept to return to it later: BOF, EOF or a record
// (its key and row id; the place of a snapshot row).
struct CursorPosition {
    enum class Where { BOF, Record, EOF_ } where = Where::BOF;
    std::vector<platform::ado::FieldValue> key;
    int64_t rowid = 0;
};

class QueryCursor {
public:
    virtual ~QueryCursor() = default;

    virtual HRESULT MoveFirst() = 0;
    virtual HRESULT MoveNext() = 0;
    virtual bool IsBOF() const = 0;
    virtual bool IsEOF() const = 0;
    // Keys for the leading index columns (fewer than the columns is a
    // prefix).
    virtual HRESULT Seek(const std::vector<platform::ado::FieldValue>& keys, SeekOption option) = 0;
    virtual HRESULT GetBookmark(double& bookmark) = 0;
    virtual HRESULT SetBookmark(double bookmark) = 0;
    virtual HRESULT GetIndex(std::string& index) const = 0;
    virtual HRESULT PutIndex(const std::string& index) = 0;
    // A field of the current record (a pending assignment first).
    virtual HRESULT GetCollect(const std::string& field, platform::ado::FieldValue& value) = 0;
    // Assigns a field of the current record in the edit buffer.
    virtual HRESULT PutCollect(const std::string& field, const platform::ado::FieldValue& value) = 0;
    // Drops pending assignments.
    virtual HRESULT CancelUpdate() = 0;
    virtual bool HasPendingEdit() const = 0;
    virtual void Close() = 0;
    // The names of the current record's fields.
    virtual void GetFieldNames(std::vector<std::string>& names) = 0;
    virtual CursorPosition GetPosition() const = 0;
    // Returns to a position; a record deleted meanwhile stays the position.
    virtual HRESULT SetPosition(const CursorPosition& position) = 0;
};

class TableCursor final : public QueryCursor {
public:
    // The connection outlives the cursor (the database keeps it).
    TableCursor(platform::ado::Connection* connection, std::string table);

    // Takes the index by name: "" walks the row-id order.  Fails with
    // adErrItemNotFound for an index the table does not have.
    HRESULT Open(const std::string& index);

    HRESULT MoveFirst() override;
    HRESULT MoveNext() override;
    bool IsBOF() const override { return m_state == State::BOF; }
    bool IsEOF() const override { return m_state == State::EOF_; }
    HRESULT Seek(const std::vector<platform::ado::FieldValue>& keys, SeekOption option) override;
    HRESULT GetBookmark(double& bookmark) override;
    HRESULT SetBookmark(double bookmark) override;
    HRESULT GetIndex(std::string& index) const override;
    HRESULT PutIndex(const std::string& index) override;
    HRESULT GetCollect(const std::string& field, platform::ado::FieldValue& value) override;
    HRESULT PutCollect(const std::string& field, const platform::ado::FieldValue& value) override;
    HRESULT CancelUpdate() override;
    bool HasPendingEdit() const override { return !m_edits.empty(); }
    void Close() override;
    void GetFieldNames(std::vector<std::string>& names) override;
    CursorPosition GetPosition() const override;
    HRESULT SetPosition(const CursorPosition& position) override;

    // Rows a move reads ahead.
    static constexpr int kChunkRows = 256;

private:
    enum class State { Closed, BOF, OnRow, EOF_ };
    struct KeyColumn {
        std::string name;
        bool descending = false;
    };

    // Reads rows in index order after (or, `inclusive`, from) a key prefix
    // into the chunk and stands on its first; none: EOF.
    HRESULT Fetch(const std::vector<platform::ado::FieldValue>& keys, int64_t rowid, bool hasRowid, bool inclusive,
                  bool equalOnly);
    HRESULT StandOn(size_t row);
    // The current record read again (after a change elsewhere).
    HRESULT Refresh();
    std::string OrderBy() const;

    platform::ado::Connection* m_connection;
    std::string m_table;
    std::string m_index;
    bool m_bHasIndex = false;
    std::vector<KeyColumn> m_keys;
    State m_state = State::Closed;
    // The current row: its key values and row id, and its fields.
    std::vector<platform::ado::FieldValue> m_key;
    int64_t m_rowid = 0;
    bool m_bDeleted = false;
    std::vector<std::string> m_names;
    std::vector<std::vector<platform::ado::FieldValue>> m_chunk;
    size_t m_row = 0;
    bool m_bChunkEnds = false;
    uint64_t m_generation = 0;
    std::map<std::string, platform::ado::FieldValue> m_edits;
};

// The rows of a SQL text read whole at open; bookmarks are row numbers.
class SnapshotCursor final : public QueryCursor {
public:
    HRESULT Open(platform::ado::Connection* connection, const std::string& sql);

    HRESULT MoveFirst() override;
    HRESULT MoveNext() override;
    bool IsBOF() const override { return m_rows.IsBOF(); }
    bool IsEOF() const override { return m_rows.IsEOF(); }
    HRESULT Seek(const std::vector<platform::ado::FieldValue>&, SeekOption) override { return adErrIllegalOperation; }
    HRESULT GetBookmark(double& bookmark) override;
    HRESULT SetBookmark(double bookmark) override;
    HRESULT GetIndex(std::string& index) const override {
        index.clear();
        return S_OK;
    }
    HRESULT PutIndex(const std::string&) override { return adErrIllegalOperation; }
    HRESULT GetCollect(const std::string& field, platform::ado::FieldValue& value) override;
    HRESULT PutCollect(const std::string&, const platform::ado::FieldValue&) override { return adErrIllegalOperation; }
    HRESULT CancelUpdate() override { return S_OK; }
    bool HasPendingEdit() const override { return false; }
    void Close() override { m_rows.Close(); }
    void GetFieldNames(std::vector<std::string>& names) override;
    CursorPosition GetPosition() const override;
    HRESULT SetPosition(const CursorPosition& position) override;

private:
    platform::ado::Recordset m_rows;
    long m_position = 0;
};

}  // namespace ordavest
