#pragma once
// The recordset behind a query: a cursor over a table in an index's order
// or over the rows of a SQL text taken at open, as the query and its pool
// use it.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ado/AdoConnection.h"
#include "Platform/ado/AdoRecordCursor.h"
#include "Platform/ado/AdoTypes.h"

namespace ordavest {

// The server's write generation: the database layer's, which every change
// raises.  Clients read it from a shared page (GenerationPageDescriptor, -1
// when there is none) that PublishWriteGeneration brings up to date; the
// server publishes before it answers any call.
uint64_t WriteGeneration();
void PublishWriteGeneration();
int GenerationPageDescriptor();

enum class SeekOption { FirstEqual = 1, AfterOrEqual = 4 };

// A cursor's position, kept to return to it later: BOF, EOF or a record
// (its bookmark).
struct CursorPosition {
    enum class Where { BOF, Record, EOF_ } where = Where::BOF;
    double bookmark = 0;
};

// A saved state of a cursor (QueryCursor::Mark).
class CursorMark {
public:
    virtual ~CursorMark() = default;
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
    // The fields of the current record in the order of GetFieldNames, as
    // stored (text UTF-8) and without copies (RecordCursor::ViewRow).
    virtual HRESULT ViewFields(std::vector<platform::ado::RecordCursor::FieldView>& views) = 0;
    // Assigns a field of the current record in the edit buffer.
    virtual HRESULT PutCollect(const std::string& field, const platform::ado::FieldValue& value) = 0;
    // Drops pending assignments.
    virtual HRESULT CancelUpdate() = 0;
    virtual bool HasPendingEdit() const = 0;
    virtual void Close() = 0;
    // The names of the current record's fields.
    virtual void GetFieldNames(std::vector<std::string>& names) = 0;
    virtual CursorPosition GetPosition() = 0;
    // Returns to a position; a record deleted meanwhile stays the position.
    virtual HRESULT SetPosition(const CursorPosition& position) = 0;
    // The position with what was read after it, and the return to it as if
    // the cursor had not moved since (no pending edits when marked).
    virtual std::unique_ptr<CursorMark> Mark() = 0;
    virtual void ReturnTo(CursorMark& mark) = 0;

    // Writing (table cursors): AddNew starts a record in the edit buffer;
    // Update stores the pending edits as one statement, committed before it
    // answers, the record staying current at its place in the order; Delete
    // removes the current record at once.
    virtual HRESULT AddNew() = 0;
    virtual HRESULT Update() = 0;
    virtual HRESULT Delete() = 0;
    // The current record's ADO status bits (adRecUnmodified, adRecModified,
    // adRecNew); its 1-based place in the order (below 1 without one).
    virtual HRESULT GetStatus(LONG& status) = 0;
    virtual HRESULT GetAbsolutePosition(LONG& position) = 0;
    // The types of the fields, in the order of GetFieldNames.
    virtual void GetFieldTypes(std::vector<platform::ado::DataTypeEnum>& types) = 0;

    // Closes and opens again on the same source and connection (keyset,
    // pessimistic), ordered by `index`.
    virtual HRESULT Reopen(const std::string& index) = 0;
};

// The query recordsets of the database layer (AdoRecordCursor.h): a
// table-direct cursor over an index order, or a snapshot of a SQL text.
class RecordsetCursor final : public QueryCursor {
public:
    // A table in the order of an index ("" the row-id order):
    // adErrItemNotFound for an index the table does not have.
    HRESULT OpenTable(platform::ado::Connection* connection, const std::string& table, const std::string& index);
    // The rows of client SQL, taken now.
    HRESULT OpenSql(platform::ado::Connection* connection, const std::string& sql);

    HRESULT MoveFirst() override { return m_cursor.MoveFirst(); }
    HRESULT MoveNext() override { return m_cursor.MoveNext(); }
    bool IsBOF() const override { return m_cursor.IsBOF(); }
    bool IsEOF() const override { return m_cursor.IsEOF(); }
    HRESULT Seek(const std::vector<platform::ado::FieldValue>& keys, SeekOption option) override;
    HRESULT GetBookmark(double& bookmark) override;
    HRESULT SetBookmark(double bookmark) override;
    HRESULT GetIndex(std::string& index) const override;
    HRESULT PutIndex(const std::string& index) override;
    HRESULT GetCollect(const std::string& field, platform::ado::FieldValue& value) override {
        return m_cursor.GetFieldValue(field, value);
    }
    HRESULT ViewFields(std::vector<platform::ado::RecordCursor::FieldView>& views) override {
        return m_cursor.ViewRow(views);
    }
    HRESULT PutCollect(const std::string& field, const platform::ado::FieldValue& value) override {
        return m_cursor.PutFieldValue(field, value);
    }
    HRESULT CancelUpdate() override { return m_cursor.CancelUpdate(); }
    bool HasPendingEdit() const override { return m_cursor.HasPendingEdits(); }
    void Close() override { m_cursor.Close(); }
    void GetFieldNames(std::vector<std::string>& names) override;
    CursorPosition GetPosition() override;
    HRESULT SetPosition(const CursorPosition& position) override;
    std::unique_ptr<CursorMark> Mark() override;
    void ReturnTo(CursorMark& mark) override;
    HRESULT AddNew() override { return m_cursor.AddNew(); }
    HRESULT Update() override { return m_cursor.Update(); }
    HRESULT Delete() override { return m_cursor.Delete(); }
    HRESULT GetStatus(LONG& status) override;
    HRESULT GetAbsolutePosition(LONG& position) override;
    void GetFieldTypes(std::vector<platform::ado::DataTypeEnum>& types) override;
    // Opens again on the same source, ordered by `index`.
    HRESULT Reopen(const std::string& index) override;

private:
    platform::ado::RecordCursor m_cursor;
};

}  // namespace ordavest
