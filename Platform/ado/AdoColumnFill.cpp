/*
 * Writes a column over a whole table in savepoint-sized chunks, and drops or renames a column
 * through ALTER TABLE. A fill reads rows through a recordset, passes each to the caller's value
 * function, writes the answer back by rowid and reports the rows once their savepoint is released.
 * Names are validated before any SQL is built, because table and column names are joined into the
 * statements as quoted text while values are bound. Failures are answered as HRESULTs, with their
 * details left on the connection.
 */
#include "Platform/ado/AdoColumnFill.h"

#include <sys/random.h>

#include <cstring>

#include "Platform/ado/AdoConnection.h"
#include "Platform/ado/AdoNames.h"
#include "Platform/com/ErrorInfo.h"
#include "Platform/com/Guid.h"

namespace platform::ado {

namespace {

HRESULT BadFillName(Connection& connection, std::string_view name) {
    return connection.Fail(E_INVALIDARG, 0, "Invalid column name '" + std::string(name) + "'.");
}

// Rolls the open chunk back, keeping the failure's record.
void RollBackChunk(Connection& connection) {
    // The two statements below can overwrite the connection's errors and the thread's error info,
    // so both are taken first and put back last. GetErrorInfo hands over a reference and
    // SetErrorInfo adds its own, hence the Release at the end.
    Errors kept = connection.GetErrors();
    IErrorInfo* info = nullptr;
    GetErrorInfo(0, &info);
    connection.ExecuteBound("ROLLBACK TO column_fill", {});
    // ROLLBACK TO undoes the writes but leaves the savepoint open; RELEASE ends it.
    connection.ExecuteBound("RELEASE column_fill", {});
    connection.GetErrors() = kept;
    SetErrorInfo(0, info);
    if (info != nullptr) info->Release();
}

// Whether the table has the column (names without regard to ASCII case).
HRESULT FindColumn(Connection& connection, std::string_view table, std::string_view column) {
    Recordset rows;
    // A table that does not exist yields no rows here, so it is answered as a missing column too.
    const HRESULT hr = connection.OpenRecordset("SELECT 1 AS found FROM pragma_table_info(?1) WHERE name = ?2 COLLATE NOCASE",
                                                {FieldValue::Text(table), FieldValue::Text(column)}, rows);
    if (FAILED(hr)) return hr;
    if (rows.IsEOF())
        return connection.Fail(adErrItemNotFound, 0,
                               "Item cannot be found in the collection: column '" + std::string(column) + "'.");
    return S_OK;
}

}  // namespace

HRESULT FillColumnInChunks(Connection& connection, std::string_view table, std::string_view column,
                           std::string_view sourceColumn, const FillValue& value, const FillCommitted& committed,
                           long chunkRows) {
    connection.BeginOperation();
    if (!IsValidName(table)) return BadFillName(connection, table);
    if (!IsValidName(column)) return BadFillName(connection, column);
    if (!sourceColumn.empty() && !IsValidName(sourceColumn)) return BadFillName(connection, sourceColumn);
    // With 0 or less the count below would never equal chunkRows, and the whole table would become
    // one chunk.
    if (chunkRows < 1) chunkRows = 1;

    const std::string quotedTable = QuoteName(table);
    Recordset rows;
    HRESULT hr = connection.OpenRecordset("SELECT rowid AS fill_row, \"$ID$\" AS fill_id" +
                                              (sourceColumn.empty() ? std::string()
                                                                    : ", " + QuoteName(sourceColumn) + " AS fill_source") +
                                              " FROM " + quotedTable + " ORDER BY \"$ID$\"",
                                          {}, rows);
    if (FAILED(hr)) return hr;
    const std::string update = "UPDATE " + quotedTable + " SET " + QuoteName(column) + " = ?1 WHERE rowid = ?2";

    std::vector<FilledRow> chunk;
    long inChunk = 0;
    for (rows.MoveFirst(); !rows.IsEOF(); rows.MoveNext()) {
        FieldValue rowId, id, source, next;
        rows.GetCollect("fill_row", rowId);
        rows.GetCollect("fill_id", id);
        if (!sourceColumn.empty()) rows.GetCollect("fill_source", source);
        // The savepoint opens with a chunk's first row, so an empty table opens none and inChunk >
        // 0 means one is open. 300 rows at 128 a chunk give 128, 128 and 44, the last released
        // after the loop.
        if (inChunk == 0) {
            hr = connection.ExecuteBound("SAVEPOINT column_fill", {});
            if (FAILED(hr)) return hr;
        }
        hr = value(source, next);
        // A row answered with Null is not written but still counts towards the chunk: 128 visited
        // rows with 28 Nulls report 100.
        if (SUCCEEDED(hr) && !next.IsNull()) hr = connection.ExecuteBound(update, {next, rowId});
        if (FAILED(hr)) {
            RollBackChunk(connection);
            return hr;
        }
        if (!next.IsNull()) chunk.push_back({id.integer, std::move(next)});
        if (++inChunk == chunkRows) {
            hr = connection.ExecuteBound("RELEASE column_fill", {});
            // A failed RELEASE can leave the savepoint open, so it is rolled back and its rows go
            // unreported.
            if (FAILED(hr)) {
                RollBackChunk(connection);
                return hr;
            }
            if (committed && !chunk.empty()) committed(chunk);
            chunk.clear();
            inChunk = 0;
        }
    }
    if (inChunk > 0) {
        hr = connection.ExecuteBound("RELEASE column_fill", {});
        if (FAILED(hr)) {
            RollBackChunk(connection);
            return hr;
        }
        if (committed && !chunk.empty()) committed(chunk);
    }
    return S_OK;
}

std::string NewGuidText() {
    unsigned char bytes[16] = {};
    std::size_t got = 0;
    // getrandom may deliver fewer bytes than asked or be interrupted, so the loop continues from
    // what it has until all 16 are filled.
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n > 0) got += static_cast<std::size_t>(n);
    }
    GUID guid{};
    std::memcpy(&guid.Data1, bytes, 4);
    std::memcpy(&guid.Data2, bytes + 4, 2);
    std::memcpy(&guid.Data3, bytes + 6, 2);
    std::memcpy(guid.Data4, bytes + 8, 8);
    // The masks replace only the top bits: 0xABCD becomes 0x4BCD here, and 0xFF becomes 0xBF
    // below.
    guid.Data3 = static_cast<decltype(guid.Data3)>((guid.Data3 & 0x0FFF) | 0x4000);  // version 4
    guid.Data4[0] = static_cast<unsigned char>((guid.Data4[0] & 0x3F) | 0x80);      // RFC 4122 variant
    return GuidToString(guid);
}

HRESULT DropColumn(Connection& connection, std::string_view table, std::string_view column) {
    connection.BeginOperation();
    if (!IsValidName(table)) return BadFillName(connection, table);
    if (!IsValidName(column)) return BadFillName(connection, column);
    // Looking first gives a missing column its own error number instead of a general failure from
    // ALTER TABLE.
    const HRESULT hr = FindColumn(connection, table, column);
    if (FAILED(hr)) return hr;
    return connection.ExecuteBound("ALTER TABLE " + QuoteName(table) + " DROP COLUMN " + QuoteName(column), {});
}

HRESULT RenameColumn(Connection& connection, std::string_view table, std::string_view column,
                     std::string_view newName) {
    connection.BeginOperation();
    if (!IsValidName(table)) return BadFillName(connection, table);
    if (!IsValidName(column)) return BadFillName(connection, column);
    if (!IsValidName(newName)) return BadFillName(connection, newName);
    // Only the old name is looked up; a new name already in use is left for SQLite to refuse.
    const HRESULT hr = FindColumn(connection, table, column);
    if (FAILED(hr)) return hr;
    return connection.ExecuteBound(
        "ALTER TABLE " + QuoteName(table) + " RENAME COLUMN " + QuoteName(column) + " TO " + QuoteName(newName), {});
}

}  // namespace platform::ado
