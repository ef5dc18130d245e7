/*
 * Walks records with two cursors: one reads a table in chunks ordered by index keys and then
 * rowid, the other steps through the finished result of a SQL text. The table cursor starts with
 * Open; its moves step inside the chunk or call Fetch, which resumes from the stored key and
 * rowid, and StandOn then records the new position. A process-wide write generation decides
 * whether a chunk may still be used or must be read again. Field edits wait in memory beside the
 * current record until a move drops them. The SQL cursor takes no notice of the generation and
 * tracks its place by a row count.
 */
#include "Tools/Ordavest/server/QueryCursor.h"

#include <atomic>
#include <cmath>

#include "Platform/ado/AdoCatalog.h"
#include "Platform/ado/AdoNames.h"
#include "Platform/kernel/SharedPage.h"

namespace ado = platform::ado;

namespace ordavest {

namespace {

// Counting starts at 1, which leaves 0 free as the number that SetPosition stores to force a new
// read.
std::atomic<uint64_t> g_generation{1};

// ADO's "either BOF or EOF is true, or the current record has been deleted".
constexpr HRESULT adErrNoCurrentRecord = static_cast<HRESULT>(0x800A0BCDu);

// The alias under which rowid is selected as column 0 of a table read. Loops over the client's
// fields therefore start at column 1.
constexpr const char* kRowidName = "$rowid$";

// Folds only A to Z, independent of the locale: "Price" equals "PRICE", but bytes outside ASCII
// must match exactly.
bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The rows of a whole-result recordset as value vectors, with the names.
void TakeRows(ado::Recordset& rows, std::vector<std::string>& names, std::vector<std::vector<ado::FieldValue>>& out) {
    names.clear();
    out.clear();
    for (long c = 0; c < rows.GetFieldCount(); ++c) names.push_back(rows.GetFieldName(c));
    // An empty result still delivers its column names, with no rows.
    if (rows.IsEOF()) return;
    for (HRESULT hr = rows.MoveFirst(); SUCCEEDED(hr) && !rows.IsEOF(); hr = rows.MoveNext()) {
        std::vector<ado::FieldValue> row(names.size());
        for (size_t c = 0; c < names.size(); ++c) rows.GetCollect(names[c], row[c]);
        out.push_back(std::move(row));
    }
}

}  // namespace

// The page is created once, on first use, and starts with the current generation. A failed
// creation is not tried again; callers then get the page object as it is.
static platform::SharedPage& GenerationPage() {
    static platform::SharedPage page;
    static const bool made = [] {
        if (!page.Create("ordavest-generation")) return false;
        page.Store(g_generation.load());
        return true;
    }();
    (void)made;
    return page;
}

// The acquire pairs with the release in BumpWriteGeneration: a thread that sees the new number
// also sees the memory written before the bump.
uint64_t WriteGeneration() { return g_generation.load(std::memory_order_acquire); }

void BumpWriteGeneration() {
    // fetch_add returns the old value, hence the + 1: from 7 the counter goes to 8, and 8 is what
    // the page receives.
    const uint64_t generation = g_generation.fetch_add(1, std::memory_order_acq_rel) + 1;
    GenerationPage().Store(generation);
}

int GenerationPageDescriptor() { return GenerationPage().Descriptor(); }

// ---- TableCursor ----

TableCursor::TableCursor(ado::Connection* connection, std::string table)
    : m_connection(connection), m_table(std::move(table)) {}

// Looks up the index's key columns in the catalog; an empty name means plain rowid order. The
// members change only after the lookups succeed, so a failed call leaves the cursor in its former
// order and position.
HRESULT TableCursor::Open(const std::string& index) {
    if (m_connection == nullptr || !ado::IsValidName(m_table)) return E_FAIL;
    std::vector<KeyColumn> keys;
    if (!index.empty()) {
        ado::Catalog catalog;
        HRESULT hr = catalog.PutActiveConnection(m_connection);
        ado::Tables tables;
        if (SUCCEEDED(hr)) hr = catalog.GetTables(tables);
        ado::Table table;
        if (SUCCEEDED(hr)) hr = tables.GetItem(m_table, table);
        ado::Index found;
        if (SUCCEEDED(hr)) hr = table.GetIndexes().GetItem(index, found);
        if (FAILED(hr)) return hr;
        for (const ado::IndexColumn& column : found.Columns) keys.push_back({column.Name, column.Descending});
    }
    m_index = index;
    m_bHasIndex = !index.empty();
    m_keys = std::move(keys);
    // No row is read yet: from BOF the first MoveNext acts as MoveFirst.
    m_state = State::BOF;
    m_chunk.clear();
    m_edits.clear();
    return S_OK;
}

// The closing rowid gives records with equal keys a fixed order, which Fetch relies on to resume
// between them. Keys A and B, with B descending, give A, B DESC, rowid.
std::string TableCursor::OrderBy() const {
    std::string order = " ORDER BY ";
    for (const KeyColumn& key : m_keys) order += ado::QuoteName(key.name) + (key.descending ? " DESC, " : ", ");
    return order + "rowid";
}

// Reads the next chunk from a position given by value. With ascending keys A = 5, B = 7 and rowid
// 12, not inclusive, the condition is A >= 5 AND ((A > 5) OR (A IS 5 AND B > 7) OR (A IS 5 AND B
// IS 7 AND rowid > 12)). The keys may be fewer than the index columns but never more, since
// keys[i] is paired with m_keys[i].
HRESULT TableCursor::Fetch(const std::vector<ado::FieldValue>& keys, int64_t rowid, bool hasRowid, bool inclusive,
                           bool equalOnly) {
    std::vector<ado::FieldValue> values;
    // The condition of "at or after the position" in index order.
    std::string where;
    // IS also matches NULL with NULL, where = would not. Each call appends its value as it writes
    // its placeholder, so the calls must run in the order of the text.
    auto eq = [&](size_t i) {
        values.push_back(keys[i]);
        return ado::QuoteName(m_keys[i].name) + " IS ?";
    };
    auto after = [&](size_t i) -> std::string {
        const std::string column = ado::QuoteName(m_keys[i].name);
        if (!m_keys[i].descending) {
            if (keys[i].IsNull()) return column + " IS NOT NULL";
            values.push_back(keys[i]);
            return column + " > ?";
        }
        // In descending order NULLs come last, so no key value follows one: the term is constant
        // false and binds no value.
        if (keys[i].IsNull()) return "0";
        values.push_back(keys[i]);
        return "(" + column + " < ? OR " + column + " IS NULL)";
    };
    const size_t n = keys.size();
    if (equalOnly) {
        for (size_t i = 0; i < n; ++i) where += (i ? " AND " : "") + eq(i);
    } else if (n != 0 || hasRowid) {
        for (size_t i = 0; i < n; ++i) {
            std::string term;
            for (size_t j = 0; j < i; ++j) term += eq(j) + " AND ";
            term += after(i);
            where += (where.empty() ? "(" : " OR (") + term + ")";
        }
        std::string last;
        for (size_t j = 0; j < n; ++j) last += (j ? " AND " : "") + eq(j);
        if (hasRowid) {
            values.push_back(ado::FieldValue::Integer(rowid));
            last += std::string(n ? " AND " : "") + (inclusive ? "rowid >= ?" : "rowid > ?");
        } else if (!inclusive) {
            // Without a rowid, an exclusive start passes over all records with exactly these keys,
            // so the equality term goes.
            last.clear();
        }
        if (!last.empty()) where += (where.empty() ? "(" : " OR (") + last + ")";
        if (where.empty()) where = "0";
        // A range on the leading column that the index serves, so that the
        // statement searches the index from the position instead of
        // scanning it (NULLs sort first in ascending order, last in
        // descending).
        if (n != 0 && !keys[0].IsNull()) {
            // This placeholder comes first in the finished text, so its value must go in front of
            // the ones already collected.
            values.insert(values.begin(), keys[0]);
            const std::string column = ado::QuoteName(m_keys[0].name);
            where = (m_keys[0].descending ? column + " <= ?" : column + " >= ?") + " AND (" + where + ")";
            if (m_keys[0].descending) {
                // NULLs after every value stay in reach.
                where = "(" + column + " IS NULL OR " + where + ")";
            }
        }
    }
    std::string sql = "SELECT rowid AS \"" + std::string(kRowidName) + "\", * FROM " + ado::QuoteName(m_table);
    if (!where.empty()) sql += " WHERE " + where;
    sql += OrderBy() + " LIMIT " + std::to_string(equalOnly ? 1 : kChunkRows);
    // Noted before the query runs: a write that falls in between then makes the chunk look old,
    // not current.
    m_generation = WriteGeneration();
    ado::Recordset rows;
    const HRESULT hr = m_connection->OpenRecordset(sql, values, rows);
    if (FAILED(hr)) return hr;
    TakeRows(rows, m_names, m_chunk);
    // A short chunk holds the rest of the table.
    m_bChunkEnds = !equalOnly && m_chunk.size() < static_cast<size_t>(kChunkRows);
    // Finding no row is a success that leaves the cursor at EOF, so callers must look at the state
    // as well as the result.
    if (m_chunk.empty()) {
        m_state = State::EOF_;
        return S_OK;
    }
    return StandOn(0);
}

// Makes a chunk row current and copies its rowid and key values, so that the position no longer
// depends on the chunk.
HRESULT TableCursor::StandOn(size_t row) {
    m_row = row;
    m_state = State::OnRow;
    m_bDeleted = false;
    const std::vector<ado::FieldValue>& values = m_chunk[row];
    m_rowid = values.empty() ? 0 : values[0].integer;
    m_key.clear();
    for (const KeyColumn& key : m_keys) {
        ado::FieldValue value;
        for (size_t c = 1; c < m_names.size(); ++c)
            if (SameName(m_names[c], key.name)) {
                value = values[c];
                break;
            }
        // One value is added for every key column, found or not, which keeps m_key parallel to
        // m_keys.
        m_key.push_back(value);
    }
    return S_OK;
}

HRESULT TableCursor::MoveFirst() {
    if (m_state == State::Closed) return E_FAIL;
    m_edits.clear();
    // With neither keys nor a rowid there is no condition, so the table is read from its start,
    // even if the old chunk held the first row.
    return Fetch({}, 0, false, true, false);
}

HRESULT TableCursor::MoveNext() {
    if (m_state == State::Closed) return E_FAIL;
    // Reaching the end succeeds, but moving on from there is an error.
    if (m_state == State::EOF_) return adErrNoCurrentRecord;
    m_edits.clear();
    if (m_state == State::BOF) return MoveFirst();
    // The chunk serves the move only while no write has been counted since it was read.
    if (WriteGeneration() == m_generation && m_row + 1 < m_chunk.size()) return StandOn(m_row + 1);
    if (WriteGeneration() == m_generation && m_bChunkEnds) {
        m_state = State::EOF_;
        return S_OK;
    }
    // Resumes by key and rowid, so it works even if the current record has been deleted: from key
    // 5, rowid 12 it goes on to key 5, rowid 13 or whatever follows.
    return Fetch(m_key, m_rowid, true, false, false);
}

// Finds the first record that equals the keys, or else the first at or after them, depending on
// the option. The keys may be a leading part of the index: one value is enough on a three-column
// index.
HRESULT TableCursor::Seek(const std::vector<ado::FieldValue>& keys, SeekOption option) {
    if (m_state == State::Closed) return E_FAIL;
    if (!m_bHasIndex || keys.size() > m_keys.size()) return adErrIllegalOperation;
    m_edits.clear();
    return Fetch(keys, 0, false, true, option == SeekOption::FirstEqual);
}

HRESULT TableCursor::GetBookmark(double& bookmark) {
    if (m_state != State::OnRow) return adErrNoCurrentRecord;
    bookmark = static_cast<double>(m_rowid);
    return S_OK;
}

HRESULT TableCursor::SetBookmark(double bookmark) {
    if (m_state == State::Closed) return E_FAIL;
    // A double holds every whole number up to 2^53, about 9.007e15, so below this limit the
    // conversion to a rowid is exact. Fractions, NaN and infinities are refused.
    if (!std::isfinite(bookmark) || bookmark != std::floor(bookmark) || std::fabs(bookmark) > 9.0e15) return E_INVALIDARG;
    m_edits.clear();
    const std::string sql = "SELECT rowid AS \"" + std::string(kRowidName) + "\", * FROM " + ado::QuoteName(m_table) +
                            " WHERE rowid = ?";
    m_generation = WriteGeneration();
    ado::Recordset rows;
    const HRESULT hr =
        m_connection->OpenRecordset(sql, {ado::FieldValue::Integer(static_cast<int64_t>(bookmark))}, rows);
    if (FAILED(hr)) return hr;
    std::vector<std::string> names;
    std::vector<std::vector<ado::FieldValue>> chunk;
    TakeRows(rows, names, chunk);
    if (chunk.empty()) return DB_E_DELETEDROW;  // the position stays
    m_names = std::move(names);
    m_chunk = std::move(chunk);
    // The single row says nothing about what follows it, so the next move has to query.
    m_bChunkEnds = false;
    return StandOn(0);
}

HRESULT TableCursor::GetIndex(std::string& index) const {
    if (m_state == State::Closed) return E_FAIL;
    index = m_index;
    return S_OK;
}

// Changing the index starts the walk over: the cursor returns to BOF and pending edits are lost.
HRESULT TableCursor::PutIndex(const std::string& index) {
    if (m_state == State::Closed) return E_FAIL;
    return Open(index);
}

// Reads the current record again by rowid after a counted write. If it is gone, the cursor stays
// at its position and marks it deleted.
HRESULT TableCursor::Refresh() {
    const std::string sql = "SELECT rowid AS \"" + std::string(kRowidName) + "\", * FROM " + ado::QuoteName(m_table) +
                            " WHERE rowid = ?";
    ado::Recordset rows;
    const uint64_t generation = WriteGeneration();
    const HRESULT hr = m_connection->OpenRecordset(sql, {ado::FieldValue::Integer(m_rowid)}, rows);
    if (FAILED(hr)) return hr;
    std::vector<std::string> names;
    std::vector<std::vector<ado::FieldValue>> chunk;
    TakeRows(rows, names, chunk);
    m_bDeleted = chunk.empty();
    if (!m_bDeleted) {
        // The position keeps its key: a record whose key changed has moved.
        if (names == m_names) {
            m_chunk[m_row] = std::move(chunk[0]);
        } else {
            // m_names describes all rows of the chunk, so when the columns have changed the old
            // rows cannot stay beside the new one.
            m_names = std::move(names);
            m_chunk.assign(1, std::move(chunk[0]));
            m_row = 0;
            m_bChunkEnds = false;
        }
    }
    // Rows after the current one may be stale: the next move reads again.
    m_generation = generation;
    // The chunk now carries the new generation, so MoveNext would take the following old rows for
    // current. Standing on row 1 of 5, the cursor keeps 2 rows.
    if (m_row + 1 < m_chunk.size()) {
        m_chunk.resize(m_row + 1);
        m_bChunkEnds = false;
    }
    return S_OK;
}

HRESULT TableCursor::GetCollect(const std::string& field, ado::FieldValue& value) {
    value = ado::FieldValue::Null();
    if (m_state != State::OnRow) return adErrNoCurrentRecord;
    // A pending edit wins over the stored value and is answered without reading the record.
    for (const auto& edit : m_edits)
        if (SameName(edit.first, field)) {
            value = edit.second;
            return S_OK;
        }
    // After SetPosition the chunk row is still empty; this refresh fills it before it is indexed
    // below.
    if (WriteGeneration() != m_generation) {
        const HRESULT hr = Refresh();
        if (FAILED(hr)) return hr;
    }
    if (m_bDeleted) return DB_E_DELETEDROW;
    for (size_t c = 1; c < m_names.size(); ++c)
        if (SameName(m_names[c], field)) {
            value = m_chunk[m_row][c];
            return S_OK;
        }
    return ado::adErrItemNotFound;
}

// Keeps the value in m_edits and writes nothing to the database. The field must be among the
// columns last read.
HRESULT TableCursor::PutCollect(const std::string& field, const ado::FieldValue& value) {
    if (m_state != State::OnRow) return adErrNoCurrentRecord;
    if (m_bDeleted) return DB_E_DELETEDROW;
    bool known = false;
    for (size_t c = 1; c < m_names.size() && !known; ++c) known = SameName(m_names[c], field);
    if (!known) return ado::adErrItemNotFound;
    m_edits[field] = value;
    return S_OK;
}

HRESULT TableCursor::CancelUpdate() {
    m_edits.clear();
    return S_OK;
}

// The moves, Seek and PutIndex then fail with E_FAIL; Open makes the cursor usable again.
void TableCursor::Close() {
    m_state = State::Closed;
    m_chunk.clear();
    m_edits.clear();
}

void TableCursor::GetFieldNames(std::vector<std::string>& names) {
    names.clear();
    if (m_state != State::OnRow) return;
    // If this refresh fails, the names last read are given.
    if (WriteGeneration() != m_generation) Refresh();
    for (size_t c = 1; c < m_names.size(); ++c) names.push_back(m_names[c]);
}

// Describes a record by key and rowid instead of its chunk row, so the position outlives the
// chunk.
CursorPosition TableCursor::GetPosition() const {
    CursorPosition position;
    if (m_state == State::OnRow) {
        position.where = CursorPosition::Where::Record;
        position.key = m_key;
        position.rowid = m_rowid;
    } else if (m_state == State::EOF_) {
        position.where = CursorPosition::Where::EOF_;
    }
    return position;
}

// Takes a position without querying, so a record deleted meanwhile is noticed only when a field is
// read. The position must come from a cursor with the same key columns, because Fetch pairs its
// key values with m_keys.
HRESULT TableCursor::SetPosition(const CursorPosition& position) {
    if (m_state == State::Closed) return E_FAIL;
    m_edits.clear();
    m_chunk.clear();
    m_names.clear();
    m_bChunkEnds = false;
    m_bDeleted = false;
    // Generation 0 is never current: the record is read again when a field
    // is, and the next move reads from the position.
    m_generation = 0;
    switch (position.where) {
        case CursorPosition::Where::BOF: m_state = State::BOF; break;
        case CursorPosition::Where::EOF_: m_state = State::EOF_; break;
        case CursorPosition::Where::Record:
            m_state = State::OnRow;
            m_key = position.key;
            m_rowid = position.rowid;
            // The empty row keeps m_row inside the chunk until the record is read.
            m_chunk.assign(1, {});
            m_row = 0;
            break;
    }
    return S_OK;
}

// ---- SnapshotCursor ----

HRESULT SnapshotCursor::Open(ado::Connection* connection, const std::string& sql) {
    if (connection == nullptr) return E_FAIL;
    m_position = 0;
    return connection->OpenRecordset(sql, {}, m_rows);
}

HRESULT SnapshotCursor::MoveFirst() {
    m_position = 0;
    return m_rows.MoveFirst();
}

HRESULT SnapshotCursor::MoveNext() {
    const HRESULT hr = m_rows.MoveNext();
    // Counting only successful moves keeps m_position equal to the number of rows passed.
    if (SUCCEEDED(hr)) ++m_position;
    return hr;
}

HRESULT SnapshotCursor::GetBookmark(double& bookmark) {
    if (m_rows.IsEOF()) return adErrNoCurrentRecord;
    // Bookmarks count from 1: the first row, at m_position 0, has bookmark 1.
    bookmark = static_cast<double>(m_position + 1);
    return S_OK;
}

HRESULT SnapshotCursor::SetBookmark(double bookmark) {
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(bookmark >= 1 && bookmark <= m_rows.GetRecordCount()) || bookmark != std::floor(bookmark))
        return E_INVALIDARG;
    const long target = static_cast<long>(bookmark) - 1;
    HRESULT hr = m_rows.MoveFirst();
    // Walks from the first row: bookmark 3 gives target 2 and so two moves. The cost grows with
    // the bookmark.
    for (m_position = 0; SUCCEEDED(hr) && m_position < target; ++m_position) hr = m_rows.MoveNext();
    return hr;
}

// Needs no current row, unlike the table cursor's version.
void SnapshotCursor::GetFieldNames(std::vector<std::string>& names) {
    names.clear();
    for (long c = 0; c < m_rows.GetFieldCount(); ++c) names.push_back(m_rows.GetFieldName(c));
}

CursorPosition SnapshotCursor::GetPosition() const {
    CursorPosition position;
    position.where = m_rows.IsEOF() ? CursorPosition::Where::EOF_ : CursorPosition::Where::Record;
    // Here rowid carries the row offset in the result, so such a position has no meaning for a
    // table cursor.
    position.rowid = m_position;
    return position;
}

HRESULT SnapshotCursor::SetPosition(const CursorPosition& position) {
    HRESULT hr = m_rows.MoveFirst();
    m_position = 0;
    // EOF lies one move past the last row: with 3 rows, three moves from the first reach it.
    const long target = position.where == CursorPosition::Where::EOF_ ? m_rows.GetRecordCount()
                                                                        : static_cast<long>(position.rowid);
    while (m_position < target && SUCCEEDED(hr = m_rows.MoveNext())) ++m_position;
    return S_OK;
}

HRESULT SnapshotCursor::GetCollect(const std::string& field, ado::FieldValue& value) {
    return m_rows.GetCollect(field, value);
}

}  // namespace ordavest
