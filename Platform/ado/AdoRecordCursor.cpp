/*
 * Walks the records of a table in the order of an index, or the rows of an SQL text read whole at
 * Open, and edits the table's records. Between calls a table cursor has no statement running: its
 * place is the current row's key values and rowid, which LevelsFrom turns into conditions and
 * RunLevels into a block of rows. Blocks carry the WriteGeneration they were read under; once it
 * differs, CheckCurrent reads the record again and MoveNext reads on from the key. Assignments
 * gather in m_edits, in stored form, until Update writes them; a move drops them. Blocks hold
 * UTF-8, callers mostly see Windows-1252.
 */
#include "Platform/ado/AdoRecordCursor.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>

#include "Platform/ado/AdoConnection.h"
#include "Platform/ado/AdoSqlite.h"
#include "Platform/ado/AdoWriteGeneration.h"
#include "Platform/com/ErrorInfo.h"
#include "Platform/com/SafeArray.h"
#include "Platform/text/Cp1252.h"

namespace platform::ado {

namespace {

// Rows read by MoveFirst; MoveNext reads from kSmallestChunk, doubling up to
// kLargestChunk while the walk goes on; a seek reads one.
constexpr std::size_t kFirstChunk = 16;
constexpr std::size_t kSmallestChunk = 32;
constexpr std::size_t kLargestChunk = 1024;
// Prepared statements a cursor keeps (one per shape of position).
constexpr std::size_t kMaxStatements = 64;

// A quote inside the name is doubled: a"b becomes "a""b".
std::string Quote(std::string_view utf8) {
    std::string quoted = "\"";
    for (const char c : utf8) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// Changes A to Z alone and does not depend on the locale, as SQLite's NOCASE does; other bytes
// must match exactly.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

std::string UpperAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

// The layer's type of a declared column type, and whether SQLite gives the
// column text affinity.
RecordCursor::Field FieldFromDeclaration(const char* name, const char* declared) {
    // The name is kept in both encodings: utf8Name for SQL texts and for comparing with SQLite's
    // column names, name for the callers. A declared type that fits none of the cases leaves the
    // field's default type in place, as does a result column without one (an expression).
    RecordCursor::Field field;
    field.utf8Name = name != nullptr ? name : "";
    field.name = Utf8ToCp1252(field.utf8Name);
    const std::string upper = UpperAscii(declared != nullptr ? declared : "");
    if (upper == "INTEGER") {
        field.type = adInteger;
    } else if (upper == "TEXT") {
        field.type = adLongVarWChar;
    } else if (upper == "BLOB") {
        field.type = adLongVarBinary;
    } else if (upper == "GUID") {
        field.type = adGUID;
    } else if (upper.size() > 9 && upper.compare(0, 8, "VARCHAR(") == 0 && upper.back() == ')') {
        // "VARCHAR(40)" has 11 characters: from place 8, 11 - 9 = 2 of them are the digits. The
        // length test above asks for at least one character between the brackets.
        const std::string digits = upper.substr(8, upper.size() - 9);
        char* end = nullptr;
        const long size = std::strtol(digits.c_str(), &end, 10);
        // The number must reach up to the closing bracket, so "VARCHAR(10,2)" is not taken as a
        // text of size 10.
        if (!digits.empty() && end != nullptr && *end == 0 && size > 0) {
            field.type = adVarWChar;
            field.definedSize = size;
        }
    }
    // SQLite looks for INT before the text words, so a type such as CHARINT has integer affinity.
    // LevelsFrom picks the lowest bound of a column by this flag.
    field.textAffinity = upper.find("INT") == std::string::npos &&
                         (upper.find("CHAR") != std::string::npos || upper.find("CLOB") != std::string::npos ||
                          upper.find("TEXT") != std::string::npos);
    return field;
}

// Values in the stored form: text is UTF-8.
int BindValue(sqlite3_stmt* stmt, int position, const FieldValue& value) {
    // Text and blobs are bound without a copy (SQLITE_STATIC), so the value must live until the
    // statement has been stepped and reset. A kept statement still points to its last values
    // afterwards; whoever takes it from the cache binds every parameter again before stepping.
    switch (value.kind) {
        case FieldValue::Kind::Null:
            return sqlite3_bind_null(stmt, position);
        case FieldValue::Kind::Integer:
            return sqlite3_bind_int64(stmt, position, value.integer);
        case FieldValue::Kind::Real:
            return sqlite3_bind_double(stmt, position, value.real);
        case FieldValue::Kind::Text:
            return sqlite3_bind_text64(stmt, position, value.bytes.data(), value.bytes.size(), SQLITE_STATIC,
                                       SQLITE_UTF8);
        case FieldValue::Kind::Binary:
            return sqlite3_bind_blob64(stmt, position, value.bytes.data(), value.bytes.size(), SQLITE_STATIC);
    }
    return SQLITE_MISUSE;
}


// Appends the value of a result column to a block.  The caller holds the
// connection's mutex (HoldConnection), so the value is read in place.
void AppendCell(RecordCursor::Block& block, sqlite3_stmt* stmt, int column) {
    RecordCursor::Cell cell;
    sqlite3_value* value = sqlite3_column_value(stmt, column);
    switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER:
            cell.kind = FieldValue::Kind::Integer;
            cell.integer = sqlite3_value_int64(value);
            break;
        case SQLITE_FLOAT:
            cell.kind = FieldValue::Kind::Real;
            cell.real = sqlite3_value_double(value);
            break;
        case SQLITE_TEXT: {
            cell.kind = FieldValue::Kind::Text;
            // The text is asked for before its length: the first call may convert the value to
            // UTF-8, and the length then is that of the converted text.
            const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
            cell.length = static_cast<uint32_t>(sqlite3_value_bytes(value));
            // An offset, not a pointer, because `bytes` moves in memory as it grows.
            cell.offset = static_cast<uint32_t>(block.bytes.size());
            block.bytes.append(text, cell.length);
            break;
        }
        case SQLITE_BLOB: {
            cell.kind = FieldValue::Kind::Binary;
            const auto* data = static_cast<const char*>(sqlite3_value_blob(value));
            cell.length = static_cast<uint32_t>(sqlite3_value_bytes(value));
            cell.offset = static_cast<uint32_t>(block.bytes.size());
            // SQLite gives a null pointer for a blob of length 0; the cell then stays an empty
            // blob, which is not NULL.
            if (data != nullptr) block.bytes.append(data, cell.length);
            break;
        }
        default:
            break;
    }
    // NULL takes a cell too. CurrentCell finds a value by row * width + field, so a row must have
    // exactly `width` cells.
    block.cells.push_back(cell);
}

// Whether SQLite stores a bound value in a column of the field's declared
// type exactly as bound: no column affinity converts it.  INTEGER keeps
// integers, VARCHAR(n) and TEXT (text affinity) keep text, BLOB keeps
// both, GUID (numeric affinity) keeps integers and text that cannot be a
// number (a braced GUID); blobs are never converted.  NULL and real values,
// and columns of other declared types, answer false.
bool StoredAsBound(const RecordCursor::Field& field, const FieldValue& value) {
    switch (value.kind) {
        case FieldValue::Kind::Binary:
            return true;
        case FieldValue::Kind::Integer:
            return field.type == adInteger || field.type == adGUID || field.type == adLongVarBinary;
        case FieldValue::Kind::Text:
            return field.type == adVarWChar || field.type == adLongVarWChar || field.type == adLongVarBinary ||
                   (field.type == adGUID && !value.bytes.empty() && value.bytes[0] == '{');
        default:
            // Real values and NULL have to stay out: insertAsBound in Update makes its cells from
            // the integer and the bytes of a value and compares nothing else.
            return false;
    }
}

// The statement that reads one record by its rowid (rowid first, then the
// fields).
std::string RowidSelect(const std::string& rowidName, const std::string& quotedTable) {
    // Update looks this statement up in the cache by its text after ReadByRowid has run it, so
    // both must take the text from here.
    return "SELECT " + rowidName + ", * FROM " + quotedTable + " WHERE " + rowidName + " = ?";
}

// Appends a row of the current result (rowid first, then the fields).
void AppendRow(RecordCursor::Block& block, sqlite3_stmt* stmt) {
    // Column 0 is the rowid, so field c is result column c + 1. The caller sets `width` first.
    block.rowids.push_back(sqlite3_column_int64(stmt, 0));
    for (std::size_t c = 0; c < block.width; ++c) AppendCell(block, stmt, static_cast<int>(c) + 1);
}

// The view points into the block: it ends with the block and with any further append to its bytes.
std::string_view CellBytes(const RecordCursor::Block& block, const RecordCursor::Cell& cell) {
    return std::string_view(block.bytes).substr(cell.offset, cell.length);
}

FieldValue CellToStored(const RecordCursor::Block& block, const RecordCursor::Cell& cell) {
    switch (cell.kind) {
        case FieldValue::Kind::Integer:
            return FieldValue::Integer(cell.integer);
        case FieldValue::Kind::Real:
            return FieldValue::Real(cell.real);
        case FieldValue::Kind::Text:
            return FieldValue::Text(CellBytes(block, cell));
        case FieldValue::Kind::Binary:
            return FieldValue::Binary(CellBytes(block, cell));
        default:
            return FieldValue::Null();
    }
}

// A VARIANT as a value of the layer (text Windows-1252); false for a type
// that is no field value.
bool VariantToValue(const VARIANT& variant, FieldValue& value) {
    switch (variant.vt) {
        // An empty variant is taken as NULL when a value is assigned. In Seek it never gets here,
        // since there it ends the list of keys.
        case VT_EMPTY:
        case VT_NULL:
            value = FieldValue::Null();
            return true;
        case VT_I2:
            value = FieldValue::Integer(variant.iVal);
            return true;
        case VT_I4:
        case VT_INT:
            value = FieldValue::Integer(variant.lVal);
            return true;
        case VT_R8:
            value = FieldValue::Real(variant.dblVal);
            return true;
        case VT_BSTR:
            value = FieldValue::Text(platform::com::Cp1252FromBstr(variant.bstrVal));
            return true;
        default:
            return false;
    }
}

// ASCII is the same in UTF-8 and Windows-1252.
bool IsAscii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

BSTR BstrFromUtf8(std::string_view utf8) {
    // ASCII is the same in UTF-8 and Windows-1252.
    if (IsAscii(utf8)) {
        // Each ASCII byte is one UTF-16 unit, so the length is known and the two conversions
        // further down are saved.
        BSTR text = SysAllocStringLen(nullptr, static_cast<UINT>(utf8.size()));
        if (text == nullptr) return nullptr;
        for (std::size_t i = 0; i < utf8.size(); ++i) text[i] = static_cast<OLECHAR>(utf8[i]);
        return text;
    }
    return platform::com::BstrFromCp1252(Utf8ToCp1252(utf8));
}

// The variant a value reads as: integers that fit a LONG as VT_I4, larger
// ones as VT_R8; binary data as a byte array (VT_ARRAY | VT_UI1, first index
// 0).  `bytes` is read only for text and binary data.  False when the
// memory for the array cannot be had (the variant is then empty).
bool ValueToVariant(FieldValue::Kind kind, int64_t integer, double real, std::string_view bytes, VARIANT* variant) {
    switch (kind) {
        case FieldValue::Kind::Text:
            variant->vt = VT_BSTR;
            variant->bstrVal = BstrFromUtf8(bytes);
            return true;
        case FieldValue::Kind::Integer:
            // 2147483647 is still a VT_I4, 2147483648 becomes a VT_R8. A double holds whole
            // numbers exactly up to 2 to the power of 53.
            if (integer >= std::numeric_limits<int32_t>::min() && integer <= std::numeric_limits<int32_t>::max()) {
                variant->vt = VT_I4;
                variant->lVal = static_cast<LONG>(integer);
            } else {
                variant->vt = VT_R8;
                variant->dblVal = static_cast<double>(integer);
            }
            return true;
        case FieldValue::Kind::Real:
            variant->vt = VT_R8;
            variant->dblVal = real;
            return true;
        case FieldValue::Kind::Binary: {
            // The length of the array is handled as a LONG by those who read it, so longer data is
            // refused like a lack of memory.
            if (bytes.size() > std::numeric_limits<LONG>::max()) return false;
            SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
            if (array == nullptr) return false;
            void* data = nullptr;
            SafeArrayAccessData(array, &data);
            if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
            SafeArrayUnaccessData(array);
            // The type is set after the array exists, so that on failure the variant stays as
            // empty as the caller made it.
            variant->vt = VT_ARRAY | VT_UI1;
            variant->parray = array;
            return true;
        }
        default:
            variant->vt = VT_NULL;
            return true;
    }
}

bool CellToVariant(const RecordCursor::Block& block, const RecordCursor::Cell& cell, VARIANT* variant) {
    // Offset and length mean something for text and binary cells alone; the others pass an empty
    // view.
    const bool hasBytes = cell.kind == FieldValue::Kind::Text || cell.kind == FieldValue::Kind::Binary;
    return ValueToVariant(cell.kind, cell.integer, cell.real, hasBytes ? CellBytes(block, cell) : std::string_view(),
                          variant);
}

bool StoredToVariant(const FieldValue& stored, VARIANT* variant) {
    return ValueToVariant(stored.kind, stored.integer, stored.real, stored.bytes, variant);
}

// Text is the one kind that differs between the stored form and the layer's form; other kinds pass
// unchanged.
FieldValue StoredToLayer(const FieldValue& stored) {
    if (stored.kind != FieldValue::Kind::Text) return stored;
    return FieldValue::Text(Utf8ToCp1252(stored.bytes));
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The braced form {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
bool IsGuidText(std::string_view text) {
    // 38 characters are two braces and 36 inside. Groups of 8, 4, 4, 4 and 12 put the dashes at
    // places 9, 14, 19 and 24, counted with the opening brace at 0.
    if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
    for (std::size_t i = 1; i < 37; ++i) {
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        if (dash ? text[i] != '-' : !IsHex(text[i])) return false;
    }
    return true;
}

// A strict decimal 32-bit number.
bool ParseLong(std::string_view text, int64_t& value) {
    // Eleven characters are a sign and ten digits, as in -2147483648. Even eleven digits fit 64
    // bits, so the sum below cannot overflow before the range is tested.
    if (text.empty() || text.size() > 11) return false;
    std::size_t i = 0;
    const bool negative = text[0] == '-';
    if (negative || text[0] == '+') ++i;
    // A sign alone is no number.
    if (i == text.size()) return false;
    int64_t number = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        number = number * 10 + (text[i] - '0');
    }
    if (negative) number = -number;
    if (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max()) return false;
    // `value` is written on success alone; ConvertIn relies on the return value, not on what stood
    // there.
    value = number;
    return true;
}

// Holds the connection's (recursive) mutex while a statement's rows are
// read: the calls inside take it again without an atomic operation each.
class HoldConnection {
public:
    // The mutex is null when SQLite runs without one per connection; entering and leaving null
    // does nothing.
    explicit HoldConnection(sqlite3* db) : m_mutex(sqlite3_db_mutex(db)) { sqlite3_mutex_enter(m_mutex); }
    ~HoldConnection() { sqlite3_mutex_leave(m_mutex); }
    HoldConnection(const HoldConnection&) = delete;
    HoldConnection& operator=(const HoldConnection&) = delete;

private:
    sqlite3_mutex* m_mutex;
};

// Resets a statement when the holder goes, so that none stays open.
class ResetOnExit {
public:
    // A statement that is not reset keeps its read transaction open. The holder must go before the
    // cache can finalize the statement, so it is declared in the narrowest block that steps it.
    explicit ResetOnExit(sqlite3_stmt* stmt) : m_stmt(stmt) {}
    ~ResetOnExit() { sqlite3_reset(m_stmt); }
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

private:
    sqlite3_stmt* m_stmt;
};

// Chunk blocks are recycled: a walk reads one block of up to 1,024 rows
// after another, and allocating each anew made the heap grow and shrink
// (page faults, trims) for every chunk.  A few freed blocks keep their
// storage for the next chunk, of any cursor of the process; large ones are
// let go.
constexpr std::size_t kKeptBlocks = 4;
constexpr std::size_t kMostKeptBytes = 1024 * 1024;
constexpr std::size_t kMostKeptCells = 16 * 1024;

// The mutex is needed because cursors on different threads share the list.
struct BlockPool {
    std::mutex mutex;
    std::vector<RecordCursor::Block*> free;
};

BlockPool& Pool() {
    // Never destroyed: blocks may be freed during the process's exit.
    static BlockPool* pool = new BlockPool;
    return *pool;
}

void RecycleBlock(RecordCursor::Block* block) {
    // The capacity is what a kept block costs, not its present size: clear() below empties the
    // vectors but keeps their memory.
    if (block->bytes.capacity() <= kMostKeptBytes && block->cells.capacity() <= kMostKeptCells &&
        block->rowids.capacity() <= kMostKeptCells) {
        // The block must look like a new one to its next user, so every field is set back, not
        // only the vectors.
        block->rowids.clear();
        block->cells.clear();
        block->bytes.clear();
        block->width = 0;
        block->generation = 0;
        block->complete = false;
        BlockPool& pool = Pool();
        std::lock_guard lock(pool.mutex);
        if (pool.free.size() < kKeptBlocks) {
            pool.free.push_back(block);
            return;
        }
    }
    // Too large, or the pool already holds kKeptBlocks blocks.
    delete block;
}

// An empty block, with the storage of a freed one where there is one.
std::shared_ptr<RecordCursor::Block> NewChunkBlock() {
    RecordCursor::Block* block = nullptr;
    {
        BlockPool& pool = Pool();
        std::lock_guard lock(pool.mutex);
        if (!pool.free.empty()) {
            block = pool.free.back();
            pool.free.pop_back();
        }
    }
    if (block == nullptr) block = new RecordCursor::Block;
    // The deleter brings the block back to the pool when the last holder lets go. That may be the
    // position, a PositionMark or the place saved by AddNew.
    return std::shared_ptr<RecordCursor::Block>(block, RecycleBlock);
}

}  // namespace

// One statement of a walk: the condition on the key columns (the bound
// values in order) that selects a run of index entries.
struct RecordCursor::Level {
    // The condition has one `?` for each value in `binds`, in the same order; RunLevels adds one
    // more after them for the LIMIT.
    std::string where;
    std::vector<FieldValue> binds;
};

// The prepared statements of a cursor, by text, on one connection handle.
struct RecordCursor::Statements {
    // The handle the cached statements were prepared on. Get compares it, since a statement cannot
    // be used on another connection.
    sqlite3* db = nullptr;
    std::map<std::string, sqlite3_stmt*> cache;
    // INSERTs of every field whose stored record was read back once and
    // found to be the bound values, with the statement's count of
    // re-preparations then: while that count stands, the table's columns
    // and their declared types are those of the cursor's fields.
    std::map<sqlite3_stmt*, int> plainInserts;
    // The quoted name of the cursor's table, and the INSERT text of its last
    // new record with the places of the fields it names.
    std::string table, quotedTable;
    std::vector<long> insertPlaces;
    std::string insertSql;

    ~Statements() { Clear(); }
    void Clear() {
        for (auto& entry : cache) sqlite3_finalize(entry.second);
        cache.clear();
        // plainInserts is keyed by statement pointers. After finalizing, a new statement may get
        // an old address, so the entries must go together with the statements.
        ForgetFields();
    }
    // The texts made from the table's name and fields.
    void ForgetFields() {
        plainInserts.clear();
        table.clear();
        quotedTable.clear();
        insertPlaces.clear();
        insertSql.clear();
    }
    const std::string& QuotedTable(const std::string& name) {
        // The kept INSERT text names the table, so it goes when another name comes. The result is
        // a reference to a member that ForgetFields clears; Update therefore takes a copy.
        if (quotedTable.empty() || name != table) {
            table = name;
            quotedTable = Quote(Cp1252ToUtf8(name));
            insertPlaces.clear();
            insertSql.clear();
        }
        return quotedTable;
    }
    // Looks without preparing: Update asks by this whether a statement it holds a pointer to is
    // still in the cache.
    sqlite3_stmt* Find(const std::string& sql) const {
        const auto found = cache.find(sql);
        return found != cache.end() ? found->second : nullptr;
    }
    int Get(sqlite3* handle, const std::string& sql, sqlite3_stmt*& stmt) {
        if (handle != db) {
            Clear();
            db = handle;
        }
        const auto found = cache.find(sql);
        if (found != cache.end()) {
            stmt = found->second;
            return SQLITE_OK;
        }
        // A full cache is emptied as a whole. Every statement pointer taken earlier is then dead,
        // so no caller may keep one across a further Get without asking Find again.
        if (cache.size() >= kMaxStatements) Clear();
        stmt = nullptr;
        // The length includes the closing zero, which spares SQLite a copy of the text. The
        // persistent flag tells it that the statement will be kept for long.
        const int rc = sqlite3_prepare_v3(handle, sql.c_str(), static_cast<int>(sql.size()) + 1,
                                          SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(stmt);
            stmt = nullptr;
            return rc;
        }
        cache.emplace(sql, stmt);
        return SQLITE_OK;
    }
};

RecordCursor::RecordCursor() : m_statements(std::make_unique<Statements>()) {}

RecordCursor::~RecordCursor() = default;

std::vector<std::string> RecordCursor::GetStatementTexts() const {
    std::vector<std::string> texts;
    for (const auto& entry : m_statements->cache) texts.push_back(entry.first);
    return texts;
}

// Failures

HRESULT RecordCursor::Fail(HRESULT number, std::string_view description) {
    // With a connection the failure goes through it; a cursor that was never opened has none and
    // reports by itself.
    if (m_connection != nullptr) return m_connection->Fail(number, 0, description);
    return platform::com::ReportError(number, kErrorSource, description);
}

HRESULT RecordCursor::FailSqlite(int resultCode) {
    if (m_connection == nullptr) return Fail(E_FAIL, sqlite3_errstr(resultCode));
    return m_connection->FailFromSqlite(NumberForSqliteCode(resultCode), resultCode);
}

// Public calls that need rows start here. The second test is needed because the connection may
// have been closed while the cursor still counts as open.
HRESULT RecordCursor::CheckOpen() {
    if (m_kind == Kind::Closed) return Fail(adErrObjectClosed, "Operation is not allowed when the object is closed.");
    if (m_connection == nullptr || m_connection->Handle() == nullptr)
        return Fail(adErrObjectClosed, "The recordset's connection is closed.");
    return S_OK;
}

// Opening and closing

HRESULT RecordCursor::Open(Connection& connection, std::string_view source, CursorTypeEnum cursor, LockTypeEnum lock,
                           CommandTypeEnum options) {
    // Close leaves m_index alone. An index name put while the recordset was closed is thus still
    // there when OpenTable hands it to PutIndex.
    Close();
    m_connection = &connection;
    connection.BeginOperation();
    if (!connection.IsOpen()) return Fail(E_FAIL, "The connection is not open.");
    if (cursor != adOpenKeyset) return Fail(E_INVALIDARG, "Only keyset cursors are supported.");
    if (options != adCmdTableDirect && options != adCmdText)
        return Fail(E_INVALIDARG, "The recordset opens a table or a SQL text.");
    m_source = std::string(source);
    m_lock = lock;
    const HRESULT hr = options == adCmdTableDirect ? OpenTable() : OpenSql();
    if (FAILED(hr)) {
        // A failed open goes back to the closed state, but the chosen index and the connection's
        // list of errors are held over it, so the caller still finds the reason.
        const std::string index = m_index;
        Errors kept = connection.GetErrors();
        Close();
        m_index = index;
        connection.GetErrors() = kept;
    }
    return hr;
}

HRESULT RecordCursor::OpenTable() {
    Recordset found;
    HRESULT hr = m_connection->OpenRecordset(
        "SELECT name FROM sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE",
        {FieldValue::Text(m_source)}, found);
    if (FAILED(hr)) return hr;
    if (found.IsEOF())
        return Fail(adErrItemNotFound, "Item cannot be found in the collection: table '" + m_source + "'.");
    FieldValue name;
    found.GetCollect("name", name);
    // From here on the table goes by the spelling in the schema, not the caller's. LoadIndex
    // compares tbl_name with it exactly.
    m_table = name.bytes;

    // The record's rowid under a name that no column takes.
    Recordset columns;
    hr = m_connection->OpenRecordset("SELECT name FROM pragma_table_info(?1)", {FieldValue::Text(m_table)}, columns);
    if (FAILED(hr)) return hr;
    m_rowidName.clear();
    // SQLite knows the rowid under these three names, and a column of the same name hides it. A
    // table with a column RowID is read through _rowid_ instead.
    for (const char* candidate : {"rowid", "_rowid_", "oid"}) {
        bool taken = false;
        for (columns.MoveFirst(); !columns.IsEOF(); columns.MoveNext()) {
            FieldValue column;
            columns.GetCollect("name", column);
            taken = taken || EqualNoCase(column.bytes, candidate);
        }
        if (!taken) {
            m_rowidName = candidate;
            break;
        }
    }
    // With all three names taken, or a column hiding each, there is no way to name a record, and
    // every read and write here needs one.
    if (m_rowidName.empty()) return Fail(E_FAIL, "The table '" + m_table + "' hides its record numbers.");

    // Must be set before PutIndex, which on a closed cursor would merely note the name and build
    // no SQL.
    m_kind = Kind::Table;
    Statement probe;
    // LIMIT 0 gives the columns and their declared types without reading a row, so an empty table
    // has its fields too.
    const std::string sql = "SELECT " + m_rowidName + ", * FROM " + Quote(Cp1252ToUtf8(m_table)) + " LIMIT 0";
    const int rc = sqlite3_prepare_v2(m_connection->Handle(), sql.c_str(), static_cast<int>(sql.size()) + 1,
                                      probe.Out(), nullptr);
    if (rc != SQLITE_OK) return FailSqlite(rc);
    hr = RefreshFields(probe.Get());
    if (FAILED(hr)) return hr;
    // Called without an index as well: it builds m_selectHead and m_orderTail, which ReadFirst
    // needs.
    hr = PutIndex(m_index.empty() ? std::string_view() : std::string_view(m_index));
    if (FAILED(hr)) return hr;
    return ReadFirst();
}

HRESULT RecordCursor::OpenSql() {
    Recordset rows;
    const HRESULT hr = m_connection->OpenClientRecordset(m_source, rows);
    if (FAILED(hr)) return hr;
    for (long i = 0; i < rows.GetFieldCount(); ++i) {
        const std::string utf8 = Cp1252ToUtf8(rows.GetFieldName(i));
        m_fields.push_back(FieldFromDeclaration(utf8.c_str(), rows.GetFieldDeclaredType(i).c_str()));
    }
    auto block = std::make_shared<Block>();
    block->width = m_fields.size();
    // Nothing more will be read for an SQL text; moves only change rowIndex within this one block.
    block->complete = true;
    int64_t number = 0;
    for (rows.MoveFirst(); !rows.IsEOF(); rows.MoveNext()) {
        // The rows are numbered from 1. The number takes the place of the rowid and so serves as
        // the bookmark.
        block->rowids.push_back(++number);
        // Fields by place: a name may stand twice in a result.
        for (long i = 0; i < rows.GetFieldCount(); ++i) {
            FieldValue value;
            rows.GetCollect(rows.GetFieldName(i), value);
            Cell cell;
            cell.kind = value.kind;
            cell.integer = value.integer;
            cell.real = value.real;
            if (value.kind == FieldValue::Kind::Text || value.kind == FieldValue::Kind::Binary) {
                // The recordset hands out Windows-1252, while blocks hold UTF-8 whatever their
                // source, so that the same functions read them.
                const std::string bytes = value.kind == FieldValue::Kind::Text ? Cp1252ToUtf8(value.bytes) : value.bytes;
                cell.offset = static_cast<uint32_t>(block->bytes.size());
                cell.length = static_cast<uint32_t>(bytes.size());
                block->bytes += bytes;
            }
            block->cells.push_back(cell);
        }
    }
    // Set once everything has been read: until then a failure leaves the cursor closed.
    m_kind = Kind::Sql;
    m_pos.block = std::move(block);
    m_pos.rowIndex = 0;
    // An empty result is both before its first row and after its last.
    m_pos.bof = m_pos.eof = m_pos.block->Rows() == 0;
    m_pos.hasRow = !m_pos.eof;
    return S_OK;
}

HRESULT RecordCursor::Reopen(LockTypeEnum lock, std::string_view index) {
    if (m_kind == Kind::Closed || m_connection == nullptr)
        return Fail(adErrObjectClosed, "Operation is not allowed when the object is closed.");
    Connection& connection = *m_connection;
    // Close clears m_source, so the text is copied first.
    const std::string source = m_source;
    const CommandTypeEnum options = m_kind == Kind::Table ? adCmdTableDirect : adCmdText;
    Close();
    // Between the two calls: Close keeps the index and Open uses it.
    m_index = std::string(index);
    return Open(connection, source, adOpenKeyset, lock, options);
}

HRESULT RecordCursor::Close() {
    // The statements are finalized first of all, since SQLite does not fully close a connection
    // that still has some. m_index and m_connection are not reset here; Reopen and a later Open
    // make use of the index.
    m_statements->Clear();
    m_kind = Kind::Closed;
    m_source.clear();
    m_table.clear();
    m_storedIndex.clear();
    m_fields.clear();
    m_keys.clear();
    m_rowidName.clear();
    m_selectHead.clear();
    m_orderTail.clear();
    m_lastField = 0;
    m_pos.bof = m_pos.eof = true;
    m_pos.hasRow = m_pos.rowDeleted = false;
    m_pos.block.reset();
    m_pos.rowIndex = 0;
    m_pos.positionKey.clear();
    m_pos.positionDetached = false;
    m_pos.chunkSize = 0;
    m_editing = Editing::None;
    m_edits.clear();
    m_savedBlock.reset();
    m_savedKey.clear();
    return S_OK;
}

// Index and fields

HRESULT RecordCursor::LoadIndex(std::string_view index, std::string& stored, std::vector<KeyColumn>& columns) {
    // The results go to the caller's variables, not to the cursor, so PutIndex can fail without
    // losing the index in use.
    stored.clear();
    columns.clear();
    // No index means the order of the rowids: no key columns and an empty stored name.
    if (index.empty()) return S_OK;
    Recordset found;
    // An index is stored under the table's name, a colon and its own name: "ByName" of the table
    // "Files" is "Files:ByName". Its case does not matter; the stored spelling is taken from the
    // result.
    HRESULT hr = m_connection->OpenRecordset(
        "SELECT name FROM sqlite_schema WHERE type = 'index' AND tbl_name = ?1 AND name = ?2 COLLATE NOCASE",
        {FieldValue::Text(m_table), FieldValue::Text(m_table + ":" + std::string(index))}, found);
    if (FAILED(hr)) return hr;
    if (found.IsEOF())
        return Fail(adErrItemNotFound, "Item cannot be found in the collection: index '" + std::string(index) +
                                           "' of the table '" + m_table + "'.");
    FieldValue name;
    found.GetCollect("name", name);
    stored = name.bytes;
    Recordset keys;
    // key = 1 leaves out the rowid that SQLite lists at the end of an index; the cursor adds it to
    // the order itself.
    hr = m_connection->OpenRecordset(
        "SELECT name, \"desc\" AS descending FROM pragma_index_xinfo(?1) WHERE key = 1 ORDER BY seqno",
        {FieldValue::Text(stored)}, keys);
    if (FAILED(hr)) return hr;
    for (keys.MoveFirst(); !keys.IsEOF(); keys.MoveNext()) {
        FieldValue column, descending;
        keys.GetCollect("name", column);
        keys.GetCollect("descending", descending);
        // The name is NULL for a key that is an expression. PositionKey could not take such a key
        // from the fields of a row.
        if (column.kind != FieldValue::Kind::Text)
            return Fail(E_FAIL, "The index '" + std::string(index) + "' orders by an expression.");
        // The field's place is -1 until MapKeyColumns has looked it up.
        columns.push_back({column.bytes, descending.integer != 0, -1});
    }
    return MapKeyColumns(columns);
}

// Looks up the place of each key column among the fields. It runs again whenever RefreshFields has
// rebuilt the fields, because a column may then stand elsewhere.
HRESULT RecordCursor::MapKeyColumns(std::vector<KeyColumn>& columns) const {
    for (KeyColumn& column : columns) {
        column.field = FindField(column.name);
        if (column.field < 0)
            return const_cast<RecordCursor*>(this)->Fail(E_FAIL, "The index column '" + column.name +
                                                                     "' is no field of the table.");
    }
    return S_OK;
}

HRESULT RecordCursor::PutIndex(std::string_view index) {
    // On a closed recordset the name is noted without a check; the next Open looks it up and fails
    // if there is no such index.
    if (m_kind == Kind::Closed) {
        m_index = std::string(index);
        return S_OK;
    }
    HRESULT hr = CheckOpen();
    if (FAILED(hr)) return hr;
    if (m_kind == Kind::Sql) return Fail(adErrFeatureNotAvailable, "The recordset has no index: it is a SQL text's.");
    std::string stored;
    std::vector<KeyColumn> columns;
    // Loaded into local variables, so an unknown name leaves the old index working.
    hr = LoadIndex(index, stored, columns);
    if (FAILED(hr)) return hr;
    m_index = std::string(index);
    m_storedIndex = stored;
    m_keys = std::move(columns);
    const std::string table = Quote(Cp1252ToUtf8(m_table));
    // The index is forced, not left to the planner: entries come in its order without sorting, and
    // preparing fails once the index is gone.
    m_selectHead = "SELECT " + m_rowidName + ", * FROM " + table +
                   (m_storedIndex.empty() ? std::string(" NOT INDEXED") : " INDEXED BY " + Quote(Cp1252ToUtf8(m_storedIndex)));
    // The rowid at the end settles the order of equal keys, so that a position is never ambiguous.
    // An index on Name and Size descending gives ORDER BY "Name", "Size" DESC, rowid.
    m_orderTail = " ORDER BY ";
    for (const KeyColumn& key : m_keys) m_orderTail += Quote(Cp1252ToUtf8(key.name)) + (key.descending ? " DESC, " : ", ");
    m_orderTail += m_rowidName;
    m_pos.chunkSize = 0;
    // The current record stays current, at its place in the new order.
    if (m_pos.hasRow && !m_pos.rowDeleted) {
        std::shared_ptr<Block> block;
        hr = ReadByRowid(CurrentRowid(), block);
        if (FAILED(hr)) return hr;
        if (block->Rows() > 0) {
            SetRow(std::move(block), 0);
            return S_OK;
        }
    }
    // The current record was deleted, so it has no place in the new order; the next MoveNext
    // starts at the first row.
    if (m_pos.hasRow) SetBof();
    return S_OK;
}

// Compares the columns of a result (after the rowid) with the known fields by number, order and
// name. It must get a statement that has just been prepared or stepped, since SQLite prepares a
// statement again by itself when the schema has changed.
HRESULT RecordCursor::RefreshFields(void* handle) {
    auto* stmt = static_cast<sqlite3_stmt*>(handle);
    const int count = sqlite3_column_count(stmt) - 1;
    bool same = count == static_cast<int>(m_fields.size());
    for (int i = 0; same && i < count; ++i) {
        const char* name = sqlite3_column_name(stmt, i + 1);
        same = name != nullptr && m_fields[static_cast<std::size_t>(i)].utf8Name == name;
    }
    if (same) return S_OK;
    // The table's columns changed: fields, key places and what was read
    // under the old layout start again.
    m_fields.clear();
    m_statements->ForgetFields();
    for (int i = 0; i < count; ++i)
        m_fields.push_back(FieldFromDeclaration(sqlite3_column_name(stmt, i + 1), sqlite3_column_decltype(stmt, i + 1)));
    m_lastField = 0;
    // Pending values are filed under the place of their field, which may now be another column, so
    // they are dropped and an edit ends. A new record stays open, without values.
    m_edits.clear();
    if (m_editing == Editing::Edit) m_editing = Editing::None;
    // Generation 0 marks the row and its block as stale, so the values are read again before use.
    m_pos.rowGeneration = 0;
    if (m_pos.block) m_pos.block->generation = 0;
    return MapKeyColumns(m_keys);
}

// Returns the place or -1. The exact spelling wins over one that differs in case, which matters
// for an SQL text with two such columns. m_lastField is a hint that saves the search when the same
// field is asked for row after row.
long RecordCursor::FindField(std::string_view name) const {
    const long count = static_cast<long>(m_fields.size());
    // Callers mostly spell the name as the table does: the exact spelling
    // first, the last field found before the others.
    const auto same = [&](long i) {
        const std::string& field = m_fields[static_cast<std::size_t>(i)].name;
        if (field.size() != name.size()) return false;
        for (std::size_t c = 0; c < name.size(); ++c)
            if (field[c] != name[c]) return false;
        return true;
    };
    if (m_lastField < count && same(m_lastField)) return m_lastField;
    for (long i = 0; i < count; ++i) {
        if (same(i)) {
            m_lastField = i;
            return i;
        }
    }
    for (long i = 0; i < count; ++i) {
        if (EqualNoCase(m_fields[static_cast<std::size_t>(i)].name, name)) {
            m_lastField = i;
            return i;
        }
    }
    return -1;
}

std::string RecordCursor::GetFieldName(long index) const {
    if (index < 0 || index >= GetFieldCount()) return {};
    return m_fields[static_cast<std::size_t>(index)].name;
}

DataTypeEnum RecordCursor::GetFieldType(long index) const {
    if (index < 0 || index >= GetFieldCount()) return adEmpty;
    return m_fields[static_cast<std::size_t>(index)].type;
}

long RecordCursor::GetFieldDefinedSize(long index) const {
    if (index < 0 || index >= GetFieldCount()) return 0;
    return m_fields[static_cast<std::size_t>(index)].definedSize;
}

// Statements from a position

// The position's key: the current row's, unless its values were read again
// after a change elsewhere (the record keeps its old place in the walk).
std::vector<FieldValue> RecordCursor::PositionKey() const {
    if (m_pos.positionDetached) return m_pos.positionKey;
    // The values are in stored form and in the order of the index, the rowid last: one more than
    // there are key columns, just as LevelsFrom lays out its own columns.
    std::vector<FieldValue> key;
    key.reserve(m_keys.size() + 1);
    for (const KeyColumn& column : m_keys) key.push_back(CurrentValue(column.field));
    key.push_back(FieldValue::Integer(CurrentRowid()));
    return key;
}

// Cells lie row after row: with 5 fields, field 3 of row 2 is cell 2 * 5 + 3 = 13. There must be a
// current row.
const RecordCursor::Cell& RecordCursor::CurrentCell(long field) const {
    return m_pos.block->cells[m_pos.rowIndex * m_pos.block->width + static_cast<std::size_t>(field)];
}

FieldValue RecordCursor::CurrentValue(long field) const { return CellToStored(*m_pos.block, CurrentCell(field)); }

// The runs of index entries after `start` (the values of the leading key
// columns, rowid last), in index order: each run is one statement whose
// condition an index search can start from.  `inclusive` takes the entries
// equal to `start` too; `reversed` turns the order round (for counting the
// entries before a position).  Leading columns equal to the start are
// equalities (IS, so NULL matches NULL); a run of ascending columns with
// values becomes one row-value bound.  NULL sorts first in an ascending
// column and last in a descending one.
std::vector<RecordCursor::Level> RecordCursor::LevelsFrom(const std::vector<FieldValue>& start, bool inclusive,
                                                           bool reversed) const {
    struct Column {
        std::string sql;
        bool ascending;
        bool isRowid;
        bool textAffinity;
    };
    // `ascending` is the direction as walked: turning the order round makes a descending column an
    // ascending one and the other way about. The rowid always comes last and is ascending in the
    // index.
    std::vector<Column> columns;
    for (const KeyColumn& key : m_keys)
        columns.push_back({Quote(Cp1252ToUtf8(key.name)), key.descending == reversed, false,
                           m_fields[static_cast<std::size_t>(key.field)].textAffinity});
    columns.push_back({m_rowidName, !reversed, true, false});

    // The value below every non-null value of a column.
    const auto lowest = [&](const Column& column) {
        // Minus infinity is below every number, and SQLite sorts numbers before text and blobs, so
        // this bound takes in everything but NULL. A text column would turn the number into text
        // before comparing, so it needs a bound that is text.
        return column.textAffinity ? FieldValue::Text("") : FieldValue::Real(-std::numeric_limits<double>::infinity());
    };
    const auto prefix = [&](std::size_t count, Level& level) {
        for (std::size_t i = 0; i < count; ++i) {
            if (!level.where.empty()) level.where += " AND ";
            level.where += columns[i].sql + " IS ?";
            level.binds.push_back(start[i]);
        }
    };
    const auto add = [&](Level& level, const std::string& condition) {
        if (!level.where.empty()) level.where += " AND ";
        level.where += condition;
    };

    std::vector<Level> levels;
    // No start means the whole table. NULL needs a run of its own, because a comparison with >= is
    // never true for it; the direction of the first column says which run comes first.
    if (start.empty()) {
        const Column& first = columns[0];
        Level nonNull;
        add(nonNull, first.sql + " >= ?");
        nonNull.binds.push_back(lowest(first));
        // Without an index the rowid is the first column, and it is never NULL.
        if (first.isRowid) return {nonNull};
        Level null;
        add(null, first.sql + " IS NULL");
        if (first.ascending) return {null, nonNull};
        return {nonNull, null};
    }

    // Still true while the entries equal to the start have to be taken; the first run that can
    // include them clears it.
    bool pendingEqual = inclusive;
    long t = static_cast<long>(start.size()) - 1;
    // Goes from the longest prefix to the shortest, which is index order. For A ascending and B
    // descending, starting after (5, 7, rowid 42), the runs are A IS 5 AND B IS 7 AND rowid > 42,
    // then A IS 5 AND B < 7, then A IS 5 AND B IS NULL, and last A > 5.
    while (t >= 0) {
        const auto at = static_cast<std::size_t>(t);
        if (columns[at].ascending && !start[at].IsNull()) {
            // Takes in the neighbouring columns on the left as far as they are ascending and have
            // values. A row value compares all its columns in one direction, and a NULL in it
            // would make the comparison NULL.
            std::size_t s = at;
            while (s > 0 && columns[s - 1].ascending && !start[s - 1].IsNull()) --s;
            Level level;
            prefix(s, level);
            const std::string op = pendingEqual ? " >= " : " > ";
            if (s == at) {
                add(level, columns[at].sql + op + "?");
            } else {
                std::string left = "(", right = "(";
                for (std::size_t i = s; i <= at; ++i) {
                    left += (i > s ? ", " : "") + columns[i].sql;
                    right += i > s ? ", ?" : "?";
                }
                // With A, B and the rowid all ascending, the whole rest of the walk is one run:
                // ("A", "B", rowid) > (?, ?, ?).
                add(level, left + ")" + op + right + ")");
            }
            for (std::size_t i = s; i <= at; ++i) level.binds.push_back(start[i]);
            levels.push_back(std::move(level));
            pendingEqual = false;
            // The columns s to at are dealt with; the loop goes on with the one before them.
            t = static_cast<long>(s) - 1;
            continue;
        }
        // A descending or NULL column gives no bound that includes the start, so the equal entries
        // get a run of their own before the later ones.
        if (pendingEqual) {
            Level equal;
            prefix(at + 1, equal);
            levels.push_back(std::move(equal));
            pendingEqual = false;
        }
        // NULL is the last value of a descending column: nothing follows it under this prefix, so
        // no run is added there.
        if (start[at].IsNull()) {
            // After NULL in an ascending column: every value.
            if (columns[at].ascending) {
                Level level;
                prefix(at, level);
                add(level, columns[at].sql + " >= ?");
                level.binds.push_back(lowest(columns[at]));
                levels.push_back(std::move(level));
            }
        } else {
            // Descending: the smaller values, then NULL.
            Level smaller;
            prefix(at, smaller);
            add(smaller, columns[at].sql + " < ?");
            smaller.binds.push_back(start[at]);
            levels.push_back(std::move(smaller));
            // `<` never matches NULL, so the NULL entries after the smallest value need their own
            // run. The rowid has none.
            if (!columns[at].isRowid) {
                Level null;
                prefix(at, null);
                add(null, columns[at].sql + " IS NULL");
                levels.push_back(std::move(null));
            }
        }
        --t;
    }
    return levels;
}

HRESULT RecordCursor::RunLevels(const std::vector<Level>& levels, std::size_t limit, std::shared_ptr<Block>& block) {
    block = NewChunkBlock();
    // Taken before the rows are read: a write that comes in between makes the block look stale,
    // never fresher than it is.
    block->generation = WriteGeneration();
    block->width = m_fields.size();
    block->rowids.reserve(std::min<std::size_t>(limit, kLargestChunk));
    sqlite3* db = m_connection->Handle();
    // Declared before the holders that reset the statements, so those resets still run under the
    // mutex.
    HoldConnection hold(db);
    for (const Level& level : levels) {
        if (block->Rows() >= limit) break;
        // Values and limit are bound, so the text depends on the shape of the position alone
        // (which columns are equal, NULL or bounded), and a walk gets by with a few prepared
        // statements.
        const std::string sql = m_selectHead + " WHERE " + level.where + m_orderTail + " LIMIT ?";
        sqlite3_stmt* stmt = nullptr;
        int rc = m_statements->Get(db, sql, stmt);
        if (rc != SQLITE_OK) return FailSqlite(rc);
        ResetOnExit reset(stmt);
        int position = 1;
        for (const FieldValue& value : level.binds) {
            rc = BindValue(stmt, position++, value);
            if (rc != SQLITE_OK) return FailSqlite(rc);
        }
        // What earlier runs have not filled yet: after 5 of 32 rows the next run asks for 27.
        sqlite3_bind_int64(stmt, position, static_cast<sqlite3_int64>(limit - block->Rows()));
        bool first = true;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            if (first) {
                // Done after the first step, not after preparing: the step is where SQLite notices
                // a changed schema and prepares the statement again, with other columns perhaps.
                const HRESULT hr = RefreshFields(stmt);
                if (FAILED(hr)) return hr;
                if (block->width != m_fields.size()) {
                    block->rowids.clear();
                    block->cells.clear();
                    block->bytes.clear();
                    block->width = m_fields.size();
                }
                block->cells.reserve(block->rowids.capacity() * block->width);
                first = false;
            }
            AppendRow(*block, stmt);
        }
        if (rc != SQLITE_DONE) {
            // The rows read before a failure (a damaged page, say) are
            // served: the next read starts after them and meets the failure
            // itself, so a walk ends where the damage lies, not a block
            // before it.
            if (block->Rows() == 0) return FailSqlite(rc);
            // Makes MoveNext read on at the end of the block instead of reporting the end of the
            // table.
            block->complete = false;
            return S_OK;
        }
    }
    // Fewer rows than asked for means that the last run was used up, and MoveNext can report EOF
    // without another read. Exactly `limit` rows leave it open; the next read then finds nothing
    // and sets EOF.
    block->complete = block->Rows() < limit;
    return S_OK;
}

// Adds up the entries of all runs. With the runs of a reversed order that is the number of entries
// before a position; GetAbsolutePosition is built on it.
HRESULT RecordCursor::CountLevels(const std::vector<Level>& levels, int64_t& count) {
    count = 0;
    const std::string head = "SELECT count(*) FROM " + Quote(Cp1252ToUtf8(m_table)) +
                             (m_storedIndex.empty() ? std::string(" NOT INDEXED") : " INDEXED BY " + Quote(Cp1252ToUtf8(m_storedIndex)));
    for (const Level& level : levels) {
        sqlite3_stmt* stmt = nullptr;
        int rc = m_statements->Get(m_connection->Handle(), head + " WHERE " + level.where, stmt);
        if (rc != SQLITE_OK) return FailSqlite(rc);
        ResetOnExit reset(stmt);
        int position = 1;
        for (const FieldValue& value : level.binds) BindValue(stmt, position++, value);
        rc = sqlite3_step(stmt);
        if (rc != SQLITE_ROW) return FailSqlite(rc);
        count += sqlite3_column_int64(stmt, 0);
    }
    return S_OK;
}

// A missing record is no failure: the result is S_OK with a block of no rows, and the callers
// decide what it means. The record is found by its rowid alone, whatever index is in use.
HRESULT RecordCursor::ReadByRowid(int64_t rowid, std::shared_ptr<Block>& block) {
    block = std::make_shared<Block>();
    block->generation = WriteGeneration();
    sqlite3_stmt* stmt = nullptr;
    const std::string sql = RowidSelect(m_rowidName, Quote(Cp1252ToUtf8(m_table)));
    int rc = m_statements->Get(m_connection->Handle(), sql, stmt);
    if (rc != SQLITE_OK) return FailSqlite(rc);
    ResetOnExit reset(stmt);
    sqlite3_bind_int64(stmt, 1, rowid);
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) return S_OK;
    if (rc != SQLITE_ROW) return FailSqlite(rc);
    const HRESULT hr = RefreshFields(stmt);
    if (FAILED(hr)) return hr;
    // Set after RefreshFields, since the number of fields may have changed, and before AppendRow,
    // which reads as many columns as this says.
    block->width = m_fields.size();
    AppendRow(*block, stmt);
    return S_OK;
}

// Position

void RecordCursor::SetRow(std::shared_ptr<Block> block, std::size_t index) {
    // The generation is copied before the block is moved away. From then on it stands for the
    // values of the current row, while the block's own says whether the rows after it may be used.
    // Clearing positionDetached makes PositionKey take the key from this row again.
    m_pos.rowGeneration = block->generation;
    m_pos.block = std::move(block);
    m_pos.rowIndex = index;
    m_pos.hasRow = true;
    m_pos.rowDeleted = false;
    m_pos.bof = m_pos.eof = false;
    m_pos.positionDetached = false;
}

void RecordCursor::SetBof() { LeaveRows(false); }

void RecordCursor::SetEof() { LeaveRows(true); }

// The position leaves the rows: before the first one, or after the last.
void RecordCursor::LeaveRows(bool atEnd) {
    // The block itself stays where it is, without a current row; hasRow says whether it may be
    // looked at.
    m_pos.bof = !atEnd;
    m_pos.eof = atEnd;
    m_pos.hasRow = m_pos.rowDeleted = false;
    m_pos.positionKey.clear();
    m_pos.positionDetached = false;
    DropChunk();
}

// The rows read after the current one are not used again: the next move
// reads from the position.
void RecordCursor::DropChunk() {
    // The rows of an SQL text cannot be read again, so its block is left alone. rowGeneration is
    // not touched: the values of the current record stay good.
    if (m_kind == Kind::Table && m_pos.block) m_pos.block->generation = 0;
}

// An empty table is no failure here. Opening one succeeds with BOF and EOF both set, and it is
// MoveFirst that reports the missing record.
HRESULT RecordCursor::ReadFirst() {
    m_pos.chunkSize = 0;
    std::shared_ptr<Block> block;
    const HRESULT hr = RunLevels(LevelsFrom({}, true, false), kFirstChunk, block);
    if (FAILED(hr)) return hr;
    if (block->Rows() == 0) {
        m_pos.bof = m_pos.eof = true;
        m_pos.hasRow = m_pos.rowDeleted = false;
        m_pos.positionKey.clear();
        m_pos.positionDetached = false;
        m_pos.block.reset();
        return S_OK;
    }
    SetRow(std::move(block), 0);
    return S_OK;
}

// Reads on after the position's key, not after a row number, so it works even if the current
// record was changed or deleted. If the read fails, the position stays as it was.
HRESULT RecordCursor::ReadNext(std::size_t limit) {
    std::shared_ptr<Block> block;
    const HRESULT hr = RunLevels(LevelsFrom(PositionKey(), false, false), limit, block);
    if (FAILED(hr)) return hr;
    if (block->Rows() == 0) {
        SetEof();
        return S_OK;
    }
    SetRow(std::move(block), 0);
    return S_OK;
}

HRESULT RecordCursor::MoveFirst() {
    HRESULT hr = CheckOpen();
    if (FAILED(hr)) return hr;
    // A move throws pending assignments away; it does not write them. Whoever wants them kept
    // calls Update first.
    CancelUpdate();
    if (m_kind == Kind::Sql) {
        m_pos.rowIndex = 0;
        m_pos.bof = m_pos.eof = m_pos.block->Rows() == 0;
        m_pos.hasRow = !m_pos.eof;
    } else {
        hr = ReadFirst();
        if (FAILED(hr)) return hr;
    }
    if (m_pos.bof && m_pos.eof)
        return Fail(adErrNoCurrentRecord, "Either BOF or EOF is true: the recordset has no record.");
    return S_OK;
}

HRESULT RecordCursor::MoveNext() {
    HRESULT hr = CheckOpen();
    if (FAILED(hr)) return hr;
    // Comes before the tests of BOF and EOF: giving up a new record puts back the position saved
    // by AddNew, and the move has to start from there.
    CancelUpdate();
    if (m_pos.eof) return Fail(adErrNoCurrentRecord, "Either BOF or EOF is true: no record follows.");
    if (m_kind == Kind::Sql) {
        // BOF with rows present: the move goes to the first row, not past it.
        if (m_pos.bof) {
            m_pos.bof = false;
            m_pos.rowIndex = 0;
        } else {
            ++m_pos.rowIndex;
        }
        m_pos.eof = m_pos.rowIndex >= m_pos.block->Rows();
        m_pos.hasRow = !m_pos.eof;
        return S_OK;
    }
    if (m_pos.bof) return ReadFirst();
    // The rows read after the current one serve while nothing changed.
    bool wasted = false;
    // The rows read ahead may be used if no write has happened since, the row still stands where
    // its key says, and it was not deleted.
    if (m_pos.block && !m_pos.positionDetached && !m_pos.rowDeleted && m_pos.block->generation == WriteGeneration()) {
        if (m_pos.rowIndex + 1 < m_pos.block->Rows()) {
            SetRow(std::move(m_pos.block), m_pos.rowIndex + 1);
            return S_OK;
        }
        // The block reached the end of the walk, so no query is needed to find that out.
        if (m_pos.block->complete) {
            SetEof();
            return S_OK;
        }
    } else if (m_pos.block && (m_pos.positionDetached || m_pos.rowIndex + 1 < m_pos.block->Rows())) {
        // A change made the rows read ahead stale: a walk interleaved with
        // writes (a copy from one table into another) reads the next row
        // alone instead of a growing block per record, and grows again
        // once nothing changes between two moves.
        wasted = true;
    }
    // An undisturbed walk asks for 32, 64 and so on up to 1,024 rows. After a read of one row,
    // max(32, 2) starts again at 32.
    m_pos.chunkSize =
        wasted ? 1 : std::min(kLargestChunk, std::max(kSmallestChunk, m_pos.chunkSize * 2));
    return ReadNext(m_pos.chunkSize);
}

HRESULT RecordCursor::Seek(const std::vector<VARIANT>& keys, SeekEnum option) {
    HRESULT hr = CheckOpen();
    if (FAILED(hr)) return hr;
    if (m_kind == Kind::Sql || m_storedIndex.empty())
        return Fail(adErrFeatureNotAvailable, "The recordset has no index to seek on.");
    if (option != adSeekFirstEQ && option != adSeekAfterEQ) return Fail(E_INVALIDARG, "The seek option is not supported.");
    // Keys count up to the first empty variant, so an index of three columns can be searched by
    // its first one or two.
    std::size_t given = 0;
    while (given < keys.size() && keys[given].vt != VT_EMPTY) ++given;
    if (given == 0 || given > m_keys.size()) return Fail(E_INVALIDARG, "The seek keys do not fit the index.");
    std::vector<FieldValue> start;
    for (std::size_t i = 0; i < given; ++i) {
        FieldValue value;
        if (!VariantToValue(keys[i], value)) return Fail(E_INVALIDARG, "A seek key has a type no field takes.");
        if (value.kind == FieldValue::Kind::Text) {
            // Keys must have the form ConvertIn stores, or they match nothing: GUIDs in capitals,
            // text in UTF-8.
            if (m_fields[static_cast<std::size_t>(m_keys[i].field)].type == adGUID && IsGuidText(value.bytes))
                value.bytes = UpperAscii(value.bytes);
            value.bytes = Cp1252ToUtf8(value.bytes);
        }
        start.push_back(std::move(value));
    }
    // Not before the keys have been checked: a refused call leaves a pending edit as it was.
    CancelUpdate();
    std::vector<Level> levels;
    // IS instead of =, so that a NULL key finds the records with NULL.
    if (option == adSeekFirstEQ) {
        Level equal;
        for (std::size_t i = 0; i < given; ++i) {
            if (!equal.where.empty()) equal.where += " AND ";
            equal.where += Quote(Cp1252ToUtf8(m_keys[i].name)) + " IS ?";
            equal.binds.push_back(start[i]);
        }
        levels.push_back(std::move(equal));
    } else {
        // The first entry equal to the keys or, failing that, the next one after them. With the
        // key 5 on an ascending column the condition is >= 5; key columns not given are left open.
        levels = LevelsFrom(start, true, false);
    }
    std::shared_ptr<Block> block;
    hr = RunLevels(levels, 1, block);
    if (FAILED(hr)) return hr;
    m_pos.chunkSize = 0;
    // Finding nothing is no failure: the call returns S_OK and the caller looks at EOF.
    if (block->Rows() == 0) {
        SetEof();
        return S_OK;
    }
    // The end of the equal entries is not the end of the index: MoveNext goes on to the entry
    // after this one, whatever its key.
    block->complete = false;
    SetRow(std::move(block), 0);
    return S_OK;
}

HRESULT RecordCursor::GetBookmark(VARIANT* bookmark) {
    if (bookmark == nullptr) return E_POINTER;
    // Cleared first, so on failure the caller has an empty variant. It must have been initialized
    // before the call.
    VariantClear(bookmark);
    HRESULT hr = CheckOpen();
    if (FAILED(hr)) return hr;
    if (m_pos.bof || m_pos.eof || m_editing == Editing::AddNew || (m_kind == Kind::Table && !m_pos.hasRow))
        return Fail(adErrNoCurrentRecord, "Either BOF or EOF is true, or the current record is being added.");
    bookmark->vt = VT_R8;
    // The rowid of a table's record or the row number within an SQL text. It does not depend on
    // the index, so the bookmark stays good after PutIndex.
    bookmark->dblVal = static_cast<double>(CurrentRowid());
    return S_OK;
}

HRESULT RecordCursor::PutBookmark(const VARIANT& bookmark) {
    HRESULT hr = CheckOpen();
    if (FAILED(hr)) return hr;
    // Whole numbers up to 2 to the power of 53 are the range in which a double holds each one
    // exactly. The test also keeps the conversion to 64 bits defined.
    if (bookmark.vt != VT_R8 || !std::isfinite(bookmark.dblVal) || std::trunc(bookmark.dblVal) != bookmark.dblVal ||
        std::fabs(bookmark.dblVal) > 9007199254740992.0)
        return Fail(DB_E_BADBOOKMARK, "The value is no bookmark of this recordset.");
    const auto number = static_cast<int64_t>(bookmark.dblVal);
    if (m_kind == Kind::Sql) {
        // Row numbers start at 1, so number 1 is rowIndex 0.
        if (number < 1 || number > static_cast<int64_t>(m_pos.block->Rows()))
            return Fail(DB_E_BADBOOKMARK, "The value is no bookmark of this recordset.");
        CancelUpdate();
        m_pos.rowIndex = static_cast<std::size_t>(number - 1);
        m_pos.bof = m_pos.eof = false;
        m_pos.hasRow = true;
        return S_OK;
    }
    std::shared_ptr<Block> block;
    hr = ReadByRowid(number, block);
    if (FAILED(hr)) return hr;
    // Checked before CancelUpdate and SetRow: a bookmark of a deleted record leaves the position
    // and a pending edit as they were.
    if (block->Rows() == 0) return Fail(DB_E_DELETEDROW, "The record of the bookmark has been deleted.");
    CancelUpdate();
    SetRow(std::move(block), 0);
    m_pos.chunkSize = 0;
    return S_OK;
}

HRESULT RecordCursor::GetAbsolutePosition(long& position) {
    // The answer for a new record and for a deleted one as well, both with S_OK.
    position = adPosUnknown;
    HRESULT hr = CheckOpen();
    if (FAILED(hr)) return hr;
    if (m_editing == Editing::AddNew) return S_OK;
    if (m_pos.bof) {
        position = adPosBOF;
        return S_OK;
    }
    if (m_pos.eof) {
        position = adPosEOF;
        return S_OK;
    }
    if (m_kind == Kind::Sql) {
        position = static_cast<long>(m_pos.rowIndex) + 1;
        return S_OK;
    }
    if (m_pos.rowDeleted || FAILED(CheckCurrent())) return S_OK;
    int64_t before = 0;
    // Counts the entries before the position with the order turned round: 3 of them make position
    // 4. SQLite goes through these entries, so a call late in a large table takes time.
    hr = CountLevels(LevelsFrom(PositionKey(), false, true), before);
    if (FAILED(hr)) return hr;
    position = static_cast<long>(before + 1);
    return S_OK;
}

HRESULT RecordCursor::GetStatus(long& status) {
    status = adRecOK;
    HRESULT hr = CheckOpen();
    if (FAILED(hr)) return hr;
    // Tested before BOF and EOF, since a new record can be begun in an empty table, where both are
    // set.
    if (m_editing == Editing::AddNew) {
        status = adRecNew;
        return S_OK;
    }
    if (m_pos.bof || m_pos.eof) return Fail(adErrNoCurrentRecord, "Either BOF or EOF is true.");
    if (m_kind == Kind::Table) {
        hr = CheckCurrent();
        // To this caller a deleted record is an answer, not a failure.
        if (hr == DB_E_DELETEDROW) {
            status = adRecDeleted;
            return S_OK;
        }
        if (FAILED(hr)) return hr;
    }
    status = m_editing == Editing::Edit ? adRecModified : adRecUnmodified;
    return S_OK;
}

// The current record's values

HRESULT RecordCursor::CheckCurrent() {
    if (m_pos.bof || m_pos.eof || (m_kind == Kind::Table && !m_pos.hasRow))
        return Fail(adErrNoCurrentRecord, "Either BOF or EOF is true, or the current record has been deleted.");
    if (m_kind == Kind::Sql) return S_OK;
    if (m_pos.rowDeleted) return Fail(DB_E_DELETEDROW, "The current record has been deleted.");
    // Taken before the read for the same reason as in RunLevels: a write in between leads to one
    // more read, not to old values.
    const uint64_t generation = WriteGeneration();
    // The usual case: nothing was written since the row was read, so no query is needed.
    if (m_pos.rowGeneration == generation) return S_OK;
    std::shared_ptr<Block> block;
    const HRESULT hr = ReadByRowid(CurrentRowid(), block);
    if (FAILED(hr)) return hr;
    if (block->Rows() == 0) {
        // Remembered, so that later calls fail at once without asking SQLite.
        m_pos.rowDeleted = true;
        return Fail(DB_E_DELETEDROW, "The current record has been deleted.");
    }
    // The record keeps its place in the walk: only its values are new.
    if (!m_pos.positionDetached) {
        m_pos.positionKey = PositionKey();
        m_pos.positionDetached = true;
    }
    m_pos.block = std::move(block);
    m_pos.rowIndex = 0;
    m_pos.rowGeneration = generation;
    return S_OK;
}

HRESULT RecordCursor::GetFieldValue(std::string_view field, FieldValue& value) {
    value = FieldValue::Null();
    HRESULT hr = CheckOpen();
    if (FAILED(hr)) return hr;
    const long place = FindField(field);
    if (place < 0) return Fail(adErrItemNotFound, "Item cannot be found in the collection: field '" + std::string(field) + "'.");
    // A new record has no stored row to check; it may even have been begun at EOF.
    if (m_editing != Editing::AddNew) {
        hr = CheckCurrent();
        if (FAILED(hr)) return hr;
    }
    const auto edit = m_edits.find(place);
    if (edit != m_edits.end()) {
        value = StoredToLayer(edit->second);
    } else if (m_editing != Editing::AddNew) {
        value = StoredToLayer(CurrentValue(place));
    }
    return S_OK;
}

HRESULT RecordCursor::ViewRow(std::vector<FieldView>& views) {
    views.clear();
    HRESULT hr = CheckOpen();
    if (FAILED(hr)) return hr;
    if (m_editing != Editing::AddNew) {
        hr = CheckCurrent();
        if (FAILED(hr)) return hr;
    }
    // Counted after CheckCurrent, which may have built the fields anew.
    const std::size_t count = m_fields.size();
    views.resize(count);
    if (m_editing != Editing::AddNew) {
        const Block& block = *m_pos.block;
        const Cell* cells = block.cells.data() + m_pos.rowIndex * block.width;
        // Text stays in UTF-8 here, unlike in GetFieldValue and GetCollect, which convert it for
        // their callers.
        for (std::size_t f = 0; f < count && f < block.width; ++f) {
            const Cell& cell = cells[f];
            FieldView& view = views[f];
            view.kind = cell.kind;
            view.integer = cell.integer;
            view.real = cell.real;
            if (cell.kind == FieldValue::Kind::Text || cell.kind == FieldValue::Kind::Binary)
                view.bytes = CellBytes(block, cell);
        }
    }
    // Pending assignments come first.
    for (const auto& [field, value] : m_edits)
        if (field >= 0 && static_cast<std::size_t>(field) < count)
            views[static_cast<std::size_t>(field)] = {value.kind, value.integer, value.real, value.bytes};
    return S_OK;
}

HRESULT RecordCursor::GetCollect(std::string_view field, VARIANT* value) {
    if (value == nullptr) return E_POINTER;
    VariantClear(value);
    HRESULT hr = CheckOpen();
    if (FAILED(hr)) return hr;
    const long place = FindField(field);
    if (place < 0) return Fail(adErrItemNotFound, "Item cannot be found in the collection: field '" + std::string(field) + "'.");
    if (m_editing != Editing::AddNew) {
        hr = CheckCurrent();
        if (FAILED(hr)) return hr;
    }
    const auto edit = m_edits.find(place);
    // False when there was no memory for a byte array; nothing else makes the conversion fail.
    bool made = true;
    if (edit != m_edits.end()) {
        made = StoredToVariant(edit->second, value);
    } else if (m_editing == Editing::AddNew) {
        value->vt = VT_NULL;
    } else {
        made = CellToVariant(*m_pos.block, CurrentCell(place), value);
    }
    return made ? S_OK : E_OUTOFMEMORY;
}

HRESULT RecordCursor::ConvertIn(const Field& field, const FieldValue& given, FieldValue& stored) {
    const auto refuse = [&](std::string_view why) {
        return Fail(DB_E_ERRORSOCCURRED,
                    "Multiple-step operation generated errors: the field '" + field.name + "' " + std::string(why) + ".");
    };
    // NULL is taken for every type. A column that forbids it refuses the record when Update writes
    // it.
    if (given.IsNull()) {
        stored = FieldValue::Null();
        return S_OK;
    }
    switch (field.type) {
        case adInteger: {
            int64_t number = 0;
            if (given.kind == FieldValue::Kind::Integer) {
                number = given.integer;
            } else if (given.kind == FieldValue::Kind::Real && std::isfinite(given.real) &&
                       std::trunc(given.real) == given.real && std::fabs(given.real) < 4294967296.0) {
                number = static_cast<int64_t>(given.real);
            } else if (given.kind != FieldValue::Kind::Text || !ParseLong(given.bytes, number)) {
                return refuse("takes whole numbers");
            }
            if (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max())
                return refuse("takes 32-bit numbers");
            stored = FieldValue::Integer(number);
            return S_OK;
        }
        case adVarWChar:
        case adLongVarWChar: {
            std::string text;
            if (given.kind == FieldValue::Kind::Text) {
                text = given.bytes;
            } else if (given.kind == FieldValue::Kind::Integer) {
                text = std::to_string(given.integer);
            } else if (given.kind == FieldValue::Kind::Real) {
                char buffer[32];
                // 15 digits give 0.1 as "0.1" and 2.0 as "2".
                std::snprintf(buffer, sizeof buffer, "%.15g", given.real);
                text = buffer;
            } else {
                return refuse("takes text");
            }
            // Windows-1252 has one byte per character.
            if (field.type == adVarWChar && static_cast<long>(text.size()) > field.definedSize)
                return refuse("takes at most " + std::to_string(field.definedSize) + " characters");
            stored = FieldValue::Text(Cp1252ToUtf8(text));
            return S_OK;
        }
        case adGUID:
            if (given.kind != FieldValue::Kind::Text || !IsGuidText(given.bytes))
                return refuse("takes a GUID in braces");
            // Stored in capitals, so that a GUID is found whatever case the caller writes it in;
            // Seek does the same with its keys.
            stored = FieldValue::Text(UpperAscii(given.bytes));
            return S_OK;
        case adLongVarBinary:
            if (given.kind != FieldValue::Kind::Binary) return refuse("takes binary data");
            stored = given;
            return S_OK;
        default:
            // A column of another declared type takes any kind of value, without a check.
            stored = given;
            if (stored.kind == FieldValue::Kind::Text) stored.bytes = Cp1252ToUtf8(stored.bytes);
            return S_OK;
    }
}

HRESULT RecordCursor::PutFieldValue(std::string_view field, const FieldValue& value) {
    HRESULT hr = CheckOpen();
    if (FAILED(hr)) return hr;
    if (m_kind == Kind::Sql) return Fail(adErrFeatureNotAvailable, "The recordset of a SQL text is read-only.");
    const long place = FindField(field);
    if (place < 0) return Fail(adErrItemNotFound, "Item cannot be found in the collection: field '" + std::string(field) + "'.");
    // Fails early if the record is gone, instead of gathering values for it until Update.
    if (m_editing != Editing::AddNew) {
        hr = CheckCurrent();
        if (FAILED(hr)) return hr;
    }
    FieldValue stored;
    hr = ConvertIn(m_fields[static_cast<std::size_t>(place)], value, stored);
    if (FAILED(hr)) return hr;
    // Converted before it is filed, so a refused value leaves earlier ones in place; a second
    // value for the same field replaces the first.
    m_edits[place] = std::move(stored);
    // The first assignment begins the edit; there is no call of its own for it.
    if (m_editing == Editing::None) m_editing = Editing::Edit;
    return S_OK;
}

HRESULT RecordCursor::PutCollect(std::string_view field, const VARIANT& value) {
    FieldValue given;
    if (!VariantToValue(value, given)) {
        // A closed recordset is reported before a wrong type, as in the other calls.
        const HRESULT hr = CheckOpen();
        if (FAILED(hr)) return hr;
        return Fail(DB_E_ERRORSOCCURRED, "Multiple-step operation generated errors: the value's type is not supported.");
    }
    return PutFieldValue(field, given);
}

// Editing

HRESULT RecordCursor::AddNew() {
    HRESULT hr = CheckOpen();
    if (FAILED(hr)) return hr;
    if (m_kind == Kind::Sql) return Fail(adErrFeatureNotAvailable, "The recordset of a SQL text is read-only.");
    // Ends an edit or an earlier new record first, so that the place saved below is a real one.
    CancelUpdate();
    // The whole position is kept for CancelUpdate. Nothing is written yet: the record comes into
    // being when Update runs the INSERT.
    m_savedBof = m_pos.bof;
    m_savedEof = m_pos.eof;
    m_savedHasRow = m_pos.hasRow;
    m_savedDeleted = m_pos.rowDeleted;
    m_savedBlock = m_pos.block;
    m_savedIndex = m_pos.rowIndex;
    m_savedGeneration = m_pos.rowGeneration;
    // The key is taken now, while the row can still be read; without a current row there is none,
    // and the BOF and EOF flags tell the place.
    m_savedKey = m_pos.hasRow ? PositionKey() : std::vector<FieldValue>();
    m_editing = Editing::AddNew;
    m_edits.clear();
    return S_OK;
}

// Kept prepared: a table's writes repeat a few texts (the insert and the
// update of the same fields, record after record).
int RecordCursor::KeptBound(const std::string& sql, const std::vector<FieldValue>& binds, sqlite3_stmt*& stmt) {
    // The statement points into `binds`, which must therefore outlive the step. The caller also
    // has to reset the statement, or the next binding to it fails.
    const int rc = m_statements->Get(m_connection->Handle(), sql, stmt);
    if (rc != SQLITE_OK) return rc;
    int position = 1;
    for (const FieldValue& value : binds) BindValue(stmt, position++, value);
    return SQLITE_OK;
}

HRESULT RecordCursor::Execute(const std::string& sql, const std::vector<FieldValue>& binds, long& changes) {
    changes = 0;
    sqlite3_stmt* stmt = nullptr;
    int rc = KeptBound(sql, binds, stmt);
    if (rc != SQLITE_OK) return FailSqlite(rc);
    ResetOnExit reset(stmt);
    rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) return FailSqlite(rc);
    // Counts the rows of the statement that finished last on the connection, so it is read right
    // after the step.
    changes = static_cast<long>(sqlite3_changes(m_connection->Handle()));
    return S_OK;
}

HRESULT RecordCursor::ExecuteReturning(const std::string& sql, const std::vector<FieldValue>& binds, long& changes,
                                       std::shared_ptr<Block>& block) {
    changes = 0;
    block = std::make_shared<Block>();
    sqlite3_stmt* stmt = nullptr;
    int rc = KeptBound(sql, binds, stmt);
    if (rc != SQLITE_OK) return FailSqlite(rc);
    ResetOnExit reset(stmt);
    // The change is made at the first step; the rows it hands back follow.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        // One record at most is changed, and one is kept, but the statement still has to be
        // stepped to its end: before that the write is not finished.
        if (block->Rows() > 0) continue;
        const int count = sqlite3_column_count(stmt) - 1;
        bool known = count == static_cast<int>(m_fields.size());
        for (int i = 0; known && i < count; ++i) {
            const char* name = sqlite3_column_name(stmt, i + 1);
            known = name != nullptr && m_fields[static_cast<std::size_t>(i)].utf8Name == name;
        }
        // The columns no longer match the fields. The block stays empty, and Update then calls
        // ReadByRowid, which brings the fields up to date.
        if (!known) continue;
        block->width = m_fields.size();
        AppendRow(*block, stmt);
    }
    if (rc != SQLITE_DONE) return FailSqlite(rc);
    changes = static_cast<long>(sqlite3_changes(m_connection->Handle()));
    // Read after the change, as ReadByRowid reads after it.
    block->generation = WriteGeneration();
    return S_OK;
}

HRESULT RecordCursor::Update() {
    HRESULT hr = CheckOpen();
    if (FAILED(hr)) return hr;
    if (m_kind == Kind::Sql) return Fail(adErrFeatureNotAvailable, "The recordset of a SQL text is read-only.");
    // Without pending values there is nothing to write, and the call succeeds.
    if (m_editing == Editing::None) return S_OK;
    // The INSERT of every field, each bound as SQLite stores it (see Update).
    // The row is made from the bound values once the statement's first record
    // was read back and found so, while the table's columns have not changed
    // since (the statement was not prepared again); until then, and when the
    // INSERT stored no row, `block` holds what was read back or nothing.
    const auto insertAsBound = [this](const std::string& sql, const std::vector<FieldValue>& binds,
                                      const std::string& quotedTable, int64_t& rowid,
                                      std::shared_ptr<Block>& block) -> HRESULT {
        block = std::make_shared<Block>();
        sqlite3_stmt* stmt = nullptr;
        int rc = KeptBound(sql, binds, stmt);
        if (rc != SQLITE_OK) return FailSqlite(rc);
        long changes = 0;
        int reprepares = 0;
        {
            // The statement is reset at the end of this block, before ReadByRowid below: its Get
            // may empty the cache and finalize this very statement.
            ResetOnExit reset(stmt);
            rc = sqlite3_step(stmt);
            if (rc != SQLITE_DONE) return FailSqlite(rc);
            changes = static_cast<long>(sqlite3_changes(m_connection->Handle()));
            // The last argument leaves the counter running. A higher count later means that SQLite
            // prepared the statement again, as it does after a change of the schema, and what was
            // learned about it no longer holds.
            reprepares = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
        }
        rowid = sqlite3_last_insert_rowid(m_connection->Handle());
        // No record was stored, so the rowid above is that of some earlier INSERT and nothing may
        // be read by it here.
        if (changes != 1) return S_OK;
        const auto known = m_statements->plainInserts.find(stmt);
        if (known != m_statements->plainInserts.end() && known->second == reprepares) {
            // Every field has a value, so binds[i] is field i and the row can be laid out without
            // reading it.
            block->width = binds.size();
            block->rowids.push_back(rowid);
            for (const FieldValue& value : binds) {
                Cell cell;
                cell.kind = value.kind;
                cell.integer = value.integer;
                if (value.kind == FieldValue::Kind::Text || value.kind == FieldValue::Kind::Binary) {
                    cell.offset = static_cast<uint32_t>(block->bytes.size());
                    cell.length = static_cast<uint32_t>(value.bytes.size());
                    block->bytes += value.bytes;
                }
                block->cells.push_back(cell);
            }
            block->generation = WriteGeneration();
            return S_OK;
        }
        const HRESULT hr = ReadByRowid(rowid, block);
        if (FAILED(hr)) return hr;
        // The record read back, and the declared types of the table's columns,
        // must be the bound values and the cursor's fields.
        sqlite3_stmt* select = m_statements->Find(RowidSelect(m_rowidName, quotedTable));
        // Includes the test that `stmt` is still the cached statement: reading the record back may
        // have emptied the cache, and the pointer must not be noted then.
        bool same = block->Rows() == 1 && block->width == binds.size() && m_fields.size() == binds.size() &&
                    select != nullptr && sqlite3_column_count(select) == static_cast<int>(binds.size()) + 1 &&
                    m_statements->Find(sql) == stmt;
        for (std::size_t i = 0; same && i < binds.size(); ++i) {
            const Cell& cell = block->cells[i];
            const FieldValue& value = binds[i];
            const Field declared = FieldFromDeclaration(sqlite3_column_name(select, static_cast<int>(i) + 1),
                                                        sqlite3_column_decltype(select, static_cast<int>(i) + 1));
            // Name, declared type and value have to agree for each field. If one differs (by a
            // trigger, say), the statement is not noted, and the next record is read back again.
            same = declared.type == m_fields[i].type && declared.utf8Name == m_fields[i].utf8Name &&
                   StoredAsBound(declared, value) && cell.kind == value.kind &&
                   (value.kind == FieldValue::Kind::Integer ? cell.integer == value.integer
                                                            : CellBytes(*block, cell) == value.bytes);
        }
        if (same) m_statements->plainInserts[stmt] = reprepares;
        return S_OK;
    };
    m_connection->BeginOperation();
    // A copy, because RefreshFields may clear the kept name while this call runs.
    const std::string table = m_statements->QuotedTable(m_table);
    std::vector<FieldValue> binds;
    binds.reserve(m_edits.size() + 1);
    long changes = 0;
    int64_t rowid = 0;
    // The change hands back the stored record (rowid first, then every
    // field, as ReadByRowid reads it): no read of its own after the write.
    const std::string returning = " RETURNING " + m_rowidName + ", *";
    std::shared_ptr<Block> block;
    if (m_editing == Editing::Edit) {
        if (m_pos.rowDeleted) return Fail(DB_E_DELETEDROW, "The current record has been deleted.");
        // Two changed fields give UPDATE "Files" SET "Name" = ?, "Size" = ? WHERE rowid = ?
        // RETURNING rowid, *; the rowid is bound last.
        std::string sql = "UPDATE " + table + " SET ";
        for (const auto& [place, value] : m_edits) {
            sql += (binds.empty() ? "" : ", ") + Quote(m_fields[static_cast<std::size_t>(place)].utf8Name) + " = ?";
            binds.push_back(value);
        }
        sql += " WHERE " + m_rowidName + " = ?" + returning;
        binds.push_back(FieldValue::Integer(CurrentRowid()));
        hr = ExecuteReturning(sql, binds, changes, block);
        // On failure the values stay pending, so the caller can correct them and call Update
        // again, or cancel.
        if (FAILED(hr)) return hr;
        // No row has this rowid any more: the record was deleted since it was read.
        if (changes == 0) {
            m_pos.rowDeleted = true;
            return Fail(DB_E_DELETEDROW, "The current record has been deleted.");
        }
        rowid = CurrentRowid();
    } else {
        // A table's new records repeat the same fields: their text is kept.
        std::vector<long>& places = m_statements->insertPlaces;
        bool known = !m_statements->insertSql.empty() && places.size() == m_edits.size();
        std::size_t k = 0;
        for (const auto& [place, value] : m_edits) {
            // `known` is tested first. As the sizes are equal then, k stays within `places`.
            known = known && places[k++] == place;
            binds.push_back(value);
        }
        if (!known) {
            std::string sql = "INSERT INTO " + table;
            places.clear();
            if (m_edits.empty()) {
                // SQLite has no INSERT with an empty list of columns; this form fills the record
                // with the defaults.
                sql += " DEFAULT VALUES";
            } else {
                std::string names, marks;
                for (const auto& [place, value] : m_edits) {
                    names += (places.empty() ? "" : ", ") + Quote(m_fields[static_cast<std::size_t>(place)].utf8Name);
                    marks += places.empty() ? "?" : ", ?";
                    places.push_back(place);
                }
                sql += " (" + names + ") VALUES (" + marks + ")";
            }
            m_statements->insertSql = std::move(sql);
        }
        // A copy for the same reason as the table's name above.
        const std::string sql = m_statements->insertSql;
        // Every field given, each as SQLite stores it: the stored record is
        // the bound values, and the INSERT needs no RETURNING (which would
        // collect its row in a temporary table of its own).
        bool asBound = !m_edits.empty() && m_edits.size() == m_fields.size();
        // One field that SQLite might convert is enough to choose RETURNING, so that the cursor
        // shows the value as stored, not as given.
        for (const auto& [place, value] : m_edits)
            asBound = asBound && StoredAsBound(m_fields[static_cast<std::size_t>(place)], value);
        if (asBound) {
            hr = insertAsBound(sql, binds, table, rowid, block);
        } else {
            hr = ExecuteReturning(sql + returning, binds, changes, block);
            // Needed when the statement handed back no usable row and the record is read by its
            // rowid below.
            rowid = sqlite3_last_insert_rowid(m_connection->Handle());
        }
        if (FAILED(hr)) return hr;
    }
    m_editing = Editing::None;
    m_edits.clear();
    // The record stays current, at its (new) place in the order: the change
    // handed it back, unless the table's columns changed meanwhile.
    if (block->Rows() == 0) {
        hr = ReadByRowid(rowid, block);
        if (FAILED(hr)) return hr;
    }
    // The record may have moved in the order, so reading ahead starts small again.
    m_pos.chunkSize = 0;
    if (block->Rows() > 0) {
        SetRow(std::move(block), 0);
    } else {
        m_pos.rowDeleted = true;
    }
    return S_OK;
}

HRESULT RecordCursor::CancelUpdate() {
    // An edit of an existing record needs only its values dropped, since its position never
    // changed. Giving up a new record puts back what AddNew saved.
    if (m_editing == Editing::AddNew) {
        m_pos.bof = m_savedBof;
        m_pos.eof = m_savedEof;
        m_pos.hasRow = m_savedHasRow;
        m_pos.rowDeleted = m_savedDeleted;
        m_pos.block = std::move(m_savedBlock);
        m_pos.rowIndex = m_savedIndex;
        m_pos.rowGeneration = m_savedGeneration;
        m_pos.positionKey = std::move(m_savedKey);
        // The key saved by AddNew now tells the place, so the next move reads from there and does
        // not use the rows that had been read ahead.
        m_pos.positionDetached = true;
        m_savedBlock.reset();
        m_savedKey.clear();
    }
    m_editing = Editing::None;
    m_edits.clear();
    return S_OK;
}

// The mark shares the block with the cursor and keeps it alive; nothing is read for it.
RecordCursor::PositionMark RecordCursor::MarkPosition() const { return m_pos; }

// Drops pending values and reads nothing: if a write has happened since the mark was taken,
// CheckCurrent notices it by the generation. The mark belongs to the index in use when it was
// taken, since its key may hold that index's columns.
void RecordCursor::ReturnToMark(PositionMark mark) {
    m_editing = Editing::None;
    m_edits.clear();
    m_pos = std::move(mark);
}

HRESULT RecordCursor::Delete() {
    HRESULT hr = CheckOpen();
    if (FAILED(hr)) return hr;
    if (m_kind == Kind::Sql) return Fail(adErrFeatureNotAvailable, "The recordset of a SQL text is read-only.");
    // Giving up a new record goes back to the record that was current before it, and that is the
    // one deleted.
    CancelUpdate();
    if (m_pos.bof || m_pos.eof || !m_pos.hasRow) return Fail(adErrNoCurrentRecord, "Either BOF or EOF is true.");
    if (m_pos.rowDeleted) return Fail(DB_E_DELETEDROW, "The current record has been deleted.");
    m_connection->BeginOperation();
    long changes = 0;
    hr = Execute("DELETE FROM " + Quote(Cp1252ToUtf8(m_table)) + " WHERE " + m_rowidName + " = ?",
                 {FieldValue::Integer(CurrentRowid())}, changes);
    if (FAILED(hr)) return hr;
    // The record stays current, marked as deleted. Its values are still in the block, so
    // PositionKey can name the place and MoveNext goes on with the record after it.
    m_pos.rowDeleted = true;
    DropChunk();
    // Somebody else deleted it first. The position is marked all the same, and the caller is told.
    if (changes == 0) return Fail(DB_E_DELETEDROW, "The current record has been deleted.");
    return S_OK;
}

}  // namespace platform::ado
