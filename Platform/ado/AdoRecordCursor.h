#pragma once
// The recordsets behind the database server's queries.  A RecordCursor is
// opened in one of two kinds:
//
// Table-direct (adCmdTableDirect, the source is a table name): a cursor over
// the order of the index named by PutIndex before Open (the index's columns
// with their directions, text by the layer's collation, then rowid; the
// index "" is rowid order).  The position is the current record's key and
// rowid, or BOF or EOF.  MoveFirst, MoveNext and Seek each run one indexed
// statement from the position, so the cursor sees every committed change:
// a record whose key changed is met again at its new place, a record
// inserted ahead of the position appears, and a current record that was
// deleted stays the position (its fields answer DB_E_DELETEDROW, MoveNext
// goes on after it).  Rows following the position are read in chunks that
// are kept only while the layer's write generation (AdoWriteGeneration.h) is
// unchanged; no statement stays open between calls.  Such a cursor edits
// records: AddNew, PutCollect, Update, CancelUpdate and Delete.
//
// SQL (adCmdText, the source is client SQL, Connection::Execute's rules): a
// read-only snapshot of the rows taken at Open.  Bookmarks are row numbers;
// Seek, PutIndex, AddNew, PutCollect, Update and Delete answer
// adErrFeatureNotAvailable.
//
// Field values travel as VARIANTs: a whole number that fits 32 bits is
// VT_I4, a REAL or a wider whole number VT_R8, text (a GUID too) VT_BSTR,
// NULL VT_NULL, and binary data a byte array (VT_ARRAY | VT_UI1, first
// index 0, SafeArray.h).  Assigning text longer
// than a VARCHAR column's size, a malformed GUID or a value the column's type
// cannot hold fails with DB_E_ERRORSOCCURRED and stores nothing.  GUIDs are
// the 38-character braced form (either case), stored upper-case.
//
// The connection must outlive its recordsets.  Failures set the thread's
// error information and the connection's error record.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/ado/AdoTypes.h"
#include "Platform/com/Variant.h"

struct sqlite3_stmt;

namespace platform::ado {

class Connection;

// A record that was deleted after it became the position.
inline constexpr HRESULT DB_E_DELETEDROW = static_cast<HRESULT>(0x80040E23u);
// A value that the field cannot take (too long, malformed, wrong type).
inline constexpr HRESULT DB_E_ERRORSOCCURRED = static_cast<HRESULT>(0x80040E21u);
// A bookmark that is no bookmark of this recordset.
inline constexpr HRESULT DB_E_BADBOOKMARK = static_cast<HRESULT>(0x80040E0Eu);
// An operation that this kind of recordset does not offer.
inline constexpr HRESULT adErrFeatureNotAvailable = static_cast<HRESULT>(0x800A0CB3u);
// BOF or EOF where a current record is needed.
inline constexpr HRESULT adErrNoCurrentRecord = static_cast<HRESULT>(0x800A0BCDu);
// An operation on a closed recordset.
inline constexpr HRESULT adErrObjectClosed = static_cast<HRESULT>(0x800A0E78u);

enum CursorTypeEnum : int32_t { adOpenKeyset = 1 };
enum LockTypeEnum : int32_t { adLockPessimistic = 2, adLockOptimistic = 3 };
enum CommandTypeEnum : int32_t { adCmdText = 1, adCmdTableDirect = 512 };
enum SeekEnum : int32_t { adSeekFirstEQ = 1, adSeekAfterEQ = 4 };
// Record status bits of GetStatus.
enum RecordStatusEnum : int32_t { adRecOK = 0, adRecNew = 1, adRecModified = 2, adRecDeleted = 4, adRecUnmodified = 8 };
// AbsolutePosition where there is no current record.
enum PositionEnum : int32_t { adPosUnknown = -1, adPosBOF = -2, adPosEOF = -3 };

class RecordCursor {
public:
    RecordCursor();
    ~RecordCursor();
    RecordCursor(const RecordCursor&) = delete;
    RecordCursor& operator=(const RecordCursor&) = delete;

    // Opens on a table (adCmdTableDirect, in the order of the index set
    // before) or on client SQL (adCmdText).  A table-direct cursor stands on
    // its first record (BOF and EOF both when there is none); a snapshot on
    // its first row.  adErrItemNotFound for a missing table or index, the
    // statement's failure for SQL; an open recordset is closed first.  The
    // cursor type is keyset only; the lock type is recorded.
    HRESULT Open(Connection& connection, std::string_view source, CursorTypeEnum cursor, LockTypeEnum lock,
                 CommandTypeEnum options);
    // Closes and opens again on the same source and kind with `lock`; a
    // table-direct cursor then orders by `index`.
    HRESULT Reopen(LockTypeEnum lock, std::string_view index);
    // Drops pending edits and the position; S_OK also when closed.
    HRESULT Close();

    bool IsOpen() const { return m_kind != Kind::Closed; }
    bool IsTableDirect() const { return m_kind == Kind::Table; }
    const std::string& GetSource() const { return m_source; }
    Connection* GetActiveConnection() const { return m_connection; }
    LockTypeEnum GetLockType() const { return m_lock; }

    // The index the table-direct cursor orders by ("" for rowid order).
    const std::string& GetIndex() const { return m_index; }
    // On a closed recordset records the index for Open; on an open
    // table-direct cursor switches to it (adErrItemNotFound when the table
    // has none of that name), keeping the current record.  An SQL recordset:
    // adErrFeatureNotAvailable.
    HRESULT PutIndex(std::string_view index);

    bool IsBOF() const { return m_pos.bof; }
    bool IsEOF() const { return m_pos.eof; }
    // Pending edits are dropped first.  MoveFirst on no record leaves BOF and
    // EOF both and answers adErrNoCurrentRecord; MoveNext at EOF answers
    // adErrNoCurrentRecord, from BOF it moves to the first record.
    HRESULT MoveFirst();
    HRESULT MoveNext();

    // Positions by the leading index columns: `keys` holds one element per
    // index column, the given ones first (VT_I4, VT_R8, VT_BSTR, VT_NULL),
    // the rest VT_EMPTY.  adSeekFirstEQ: the first record whose leading
    // columns equal the keys; adSeekAfterEQ: the first record at or after the
    // keys in index order (each column in its direction, text by the
    // collation).  No such record: EOF with S_OK.  The index "" and SQL
    // recordsets: adErrFeatureNotAvailable.
    HRESULT Seek(const std::vector<VARIANT>& keys, SeekEnum option);

    // The current record's bookmark: its rowid (table-direct) or its row
    // number from 1 (SQL), as VT_R8.  adErrNoCurrentRecord at BOF, EOF or on
    // a record being added.
    HRESULT GetBookmark(VARIANT* bookmark);
    // Makes the record of a bookmark current: DB_E_BADBOOKMARK for a value
    // that is no bookmark (not an integral VT_R8), DB_E_DELETEDROW when its
    // record is gone; the position is then unchanged.
    HRESULT PutBookmark(const VARIANT& bookmark);
    // 1-based place of the current record in the order; adPosBOF, adPosEOF,
    // adPosUnknown (a record being added or deleted).
    HRESULT GetAbsolutePosition(long& position);
    // adRecUnmodified, adRecModified (pending edits), adRecNew (being added)
    // or adRecDeleted; adErrNoCurrentRecord at BOF or EOF.
    HRESULT GetStatus(long& status);

    // Fields: the table's columns (table-direct) or the statement's (SQL).
    long GetFieldCount() const { return static_cast<long>(m_fields.size()); }
    std::string GetFieldName(long index) const;
    // The column's type (AdoTypes.h; adEmpty when it has no type of the
    // layer) and, for adVarWChar, its size.
    DataTypeEnum GetFieldType(long index) const;
    long GetFieldDefinedSize(long index) const;

    // The value of a field (by name, ASCII case ignored) of the current
    // record, pending edits included.  adErrItemNotFound, adErrNoCurrentRecord,
    // DB_E_DELETEDROW; E_OUTOFMEMORY when the byte array cannot be made.
    // `value` is cleared first and receives a new BSTR for text, a new array
    // for binary data.
    HRESULT GetCollect(std::string_view field, VARIANT* value);
    // The same as the layer's value (binary data included).
    HRESULT GetFieldValue(std::string_view field, FieldValue& value);
    // Every field of the current record (in the order of the fields, one
    // view each) as stored, without copies, for readers of many records:
    // text is UTF-8 and, like binary data, points into the cursor's rows or
    // edit buffer until the cursor moves or changes.  The failures of
    // GetFieldValue, `views` then empty.
    struct FieldView {
        FieldValue::Kind kind = FieldValue::Kind::Null;
        int64_t integer = 0;
        double real = 0;
        std::string_view bytes;
    };
    HRESULT ViewRow(std::vector<FieldView>& views);
    // Assigns a field of the current record (or of the record being added)
    // in the edit buffer; Update stores it.  VT_I4, VT_R8 (whole numbers),
    // VT_BSTR, VT_NULL/VT_EMPTY; DB_E_ERRORSOCCURRED with nothing changed
    // when the column cannot take the value.
    HRESULT PutCollect(std::string_view field, const VARIANT& value);
    HRESULT PutFieldValue(std::string_view field, const FieldValue& value);

    // Starts a new record (every field NULL) in the edit buffer; Update
    // inserts it and makes it current, CancelUpdate returns to the record
    // that was current.
    HRESULT AddNew();
    // Stores pending edits (S_OK when there are none): DB_E_DELETEDROW when
    // the record was deleted, E_FAIL with SQLite's message for a refused
    // change (a unique index), the edits then still pending.
    HRESULT Update();
    // Drops pending edits; S_OK also when there are none.
    HRESULT CancelUpdate();
    bool HasPendingEdits() const { return m_editing != Editing::None; }
    // Deletes the current record at once (pending edits are dropped first);
    // it stays the position.  adErrNoCurrentRecord at BOF or EOF,
    // DB_E_DELETEDROW when it is gone already.
    HRESULT Delete();

private:
    enum class Kind { Closed, Table, Sql };
    enum class Editing { None, Edit, AddNew };

public:
    // The texts of the statements the cursor keeps prepared (for looking at
    // their query plans).
    std::vector<std::string> GetStatementTexts() const;

    struct Field {
        std::string name;  // Windows-1252
        std::string utf8Name;
        DataTypeEnum type = adEmpty;
        long definedSize = 0;
        bool textAffinity = false;
    };
    // Rows as read by one statement: their rowids (row numbers of a
    // snapshot) and one cell per field, text (UTF-8, as in the file) and
    // binary data in one buffer.
    struct Cell {
        FieldValue::Kind kind = FieldValue::Kind::Null;
        int64_t integer = 0;
        double real = 0;
        uint32_t offset = 0;
        uint32_t length = 0;
    };
    struct Block {
        std::size_t width = 0;
        std::vector<int64_t> rowids;
        std::vector<Cell> cells;
        std::string bytes;
        uint64_t generation = 0;
        bool complete = false;  // the read found no row after the last
        std::size_t Rows() const { return rowids.size(); }
    };
    struct KeyColumn {
        std::string name;  // Windows-1252, as the index names it
        bool descending = false;
        long field = -1;   // its place among the fields
    };
    struct Level;
    struct Statements;

    // The position with the rows read after it, to return to later as if
    // the cursor had not moved meanwhile (a read-ahead that is given up).
    // Taken without pending edits; changes made meanwhile are seen as after
    // any move, by the write generation.
    struct PositionMark {
        bool bof = true;
        bool eof = true;
        bool hasRow = false;
        bool rowDeleted = false;
        std::shared_ptr<Block> block;
        std::size_t rowIndex = 0;
        std::vector<FieldValue> positionKey;
        bool positionDetached = false;
        uint64_t rowGeneration = 0;
        std::size_t chunkSize = 0;
    };
    PositionMark MarkPosition() const;
    void ReturnToMark(PositionMark mark);

private:
    HRESULT Fail(HRESULT number, std::string_view description);
    HRESULT FailSqlite(int resultCode);
    HRESULT CheckOpen();
    HRESULT OpenTable();
    HRESULT OpenSql();
    HRESULT LoadIndex(std::string_view index, std::string& stored, std::vector<KeyColumn>& columns);
    HRESULT MapKeyColumns(std::vector<KeyColumn>& columns) const;
    HRESULT RefreshFields(void* stmt);
    HRESULT RunLevels(const std::vector<Level>& levels, std::size_t limit, std::shared_ptr<Block>& block);
    HRESULT CountLevels(const std::vector<Level>& levels, int64_t& count);
    HRESULT ReadByRowid(int64_t rowid, std::shared_ptr<Block>& block);
    const Cell& CurrentCell(long field) const;
    int64_t CurrentRowid() const { return m_pos.block->rowids[m_pos.rowIndex]; }
    FieldValue CurrentValue(long field) const;
    std::vector<Level> LevelsFrom(const std::vector<FieldValue>& start, bool inclusive, bool reversed) const;
    std::vector<FieldValue> PositionKey() const;
    HRESULT CheckCurrent();
    long FindField(std::string_view name) const;
    HRESULT ConvertIn(const Field& field, const FieldValue& given, FieldValue& stored);
    HRESULT ReadNext(std::size_t limit);
    HRESULT ReadFirst();
    // The kept statement of `sql` with `binds` bound (an SQLite result code).
    int KeptBound(const std::string& sql, const std::vector<FieldValue>& binds, sqlite3_stmt*& stmt);
    HRESULT Execute(const std::string& sql, const std::vector<FieldValue>& binds, long& changes);
    // Execute of a change whose text ends in RETURNING the rowid and every
    // field; `block` receives the changed record as ReadByRowid reads it, or
    // stays empty when the result's columns are not the known fields.
    HRESULT ExecuteReturning(const std::string& sql, const std::vector<FieldValue>& binds, long& changes,
                             std::shared_ptr<Block>& block);
    void SetRow(std::shared_ptr<Block> block, std::size_t index);
    void SetBof();
    void SetEof();
    void LeaveRows(bool atEnd);
    void DropChunk();

    Kind m_kind = Kind::Closed;
    Connection* m_connection = nullptr;
    std::string m_source;
    std::string m_table;  // the table's name as stored
    std::string m_index;
    std::string m_storedIndex;  // "" for rowid order
    LockTypeEnum m_lock = adLockOptimistic;
    std::vector<Field> m_fields;
    std::vector<KeyColumn> m_keys;
    std::string m_rowidName;
    std::string m_selectHead;  // SELECT ... FROM ... INDEXED BY ...
    std::string m_orderTail;   // ORDER BY ... in the index order
    mutable long m_lastField = 0;

    // Position: the current row (its key and rowid are the position), or
    // BOF / EOF.  The current row is row rowIndex of block, whose later
    // rows follow it in the order (while the write generation is the
    // block's); its values are those read at rowGeneration.  A snapshot
    // is one block.
    PositionMark m_pos;

    // Edit buffer: assigned fields by place, values in the stored form.
    Editing m_editing = Editing::None;
    std::map<long, FieldValue> m_edits;
    // The position to return to when an AddNew is cancelled.
    bool m_savedBof = false;
    bool m_savedEof = false;
    bool m_savedHasRow = false;
    bool m_savedDeleted = false;
    std::shared_ptr<Block> m_savedBlock;
    std::size_t m_savedIndex = 0;
    uint64_t m_savedGeneration = 0;
    std::vector<FieldValue> m_savedKey;

    std::unique_ptr<Statements> m_statements;
};

}  // namespace platform::ado
