/*
 * Copies rows between tables of two databases through a pair of prepared statements, a SELECT on
 * the source and an INSERT on the target. Open has to succeed first; then the caller alternates
 * Next, which steps the read, with WriteCurrent, which hands the row under the cursor to the
 * insert. The last row id read is the position that lasts: Pause drops the cursor, and the
 * following Next binds that id and goes on behind it.
 */
#include "Platform/ado/AdoRowCopy.h"

#include <sqlite3.h>

#include <climits>

#include "Platform/ado/AdoConnection.h"

namespace platform::ado {

namespace {

// Folds ASCII letters only, as SQLite does when it compares column names; the bytes of other UTF-8
// characters stay as they are.
std::string FoldCase(const std::string& name) {
    std::string folded = name;
    for (char& c : folded) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return folded;
}

// The columns of a table (UTF-8), in their order; empty when it has none.
std::vector<std::string> ColumnsOf(sqlite3* db, const std::string& table) {
    std::vector<std::string> columns;
    sqlite3_stmt* info = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info(?1)", -1, &info, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(info, 1, table.c_str(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(info) == SQLITE_ROW) {
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(info, 0));
            columns.emplace_back(name != nullptr ? name : "");
        }
    }
    sqlite3_finalize(info);
    return columns;
}

bool Holds(const std::vector<std::string>& columns, const std::string& name) {
    for (const std::string& column : columns) {
        if (FoldCase(column) == FoldCase(name)) return true;
    }
    return false;
}

std::string Quoted(const std::string& name) {
    std::string quoted = "\"";
    for (char c : name) {
        quoted += c;
        if (c == '"') quoted += '"';
    }
    return quoted + "\"";
}

}  // namespace

TableRowCopy::~TableRowCopy() {
    sqlite3_finalize(m_read);
    sqlite3_finalize(m_write);
}

HRESULT TableRowCopy::Open(Connection& source, const std::string& sourceTable, Connection& target,
                           const std::string& targetTable, const std::vector<std::string>& columns,
                           std::vector<std::string>& copied) {
    copied.clear();
    if (m_read != nullptr || source.Handle() == nullptr || target.Handle() == nullptr) return E_FAIL;
    m_source = &source;
    m_target = &target;
    const std::vector<std::string> from = ColumnsOf(source.Handle(), sourceTable);
    const std::vector<std::string> to = ColumnsOf(target.Handle(), targetTable);
    for (const std::string& column : columns) {
        // Keeps the caller's order and spelling and drops a repeated name: asked for a, B, b with
        // a and b in both tables, `copied` becomes a, B.
        if (Holds(from, column) && Holds(to, column) && !Holds(copied, column)) copied.push_back(column);
    }
    if (from.empty() || to.empty() || copied.empty()) return E_FAIL;
    std::string read = "SELECT rowid";
    std::string write = "INSERT INTO " + Quoted(targetTable) + " (";
    std::string values;
    // For a, B into t the insert reads INSERT INTO "t" ("a", "B") VALUES (?1, ?2). The read has
    // rowid as result column 0, so copied column i is both result column i + 1 and parameter i +
    // 1.
    for (std::size_t i = 0; i < copied.size(); ++i) {
        read += ", " + Quoted(copied[i]);
        write += (i > 0 ? ", " : "") + Quoted(copied[i]);
        values += (i > 0 ? ", ?" : "?") + std::to_string(i + 1);
    }
    read += " FROM " + Quoted(sourceTable) + " WHERE rowid > ?1 ORDER BY rowid";
    write += ") VALUES (" + values + ")";
    if (sqlite3_prepare_v2(source.Handle(), read.c_str(), -1, &m_read, nullptr) != SQLITE_OK) {
        source.FailFromSqlite(E_FAIL, sqlite3_errcode(source.Handle()));
        return E_FAIL;
    }
    if (sqlite3_prepare_v2(target.Handle(), write.c_str(), -1, &m_write, nullptr) != SQLITE_OK) {
        target.FailFromSqlite(E_FAIL, sqlite3_errcode(target.Handle()));
        return E_FAIL;
    }
    m_columns = copied.size();
    m_rowid = LLONG_MIN;
    return S_OK;
}

HRESULT TableRowCopy::Next() {
    if (m_read == nullptr) return E_FAIL;
    if (!m_reading) {
        // SQLite takes a binding only while the statement is reset, so the start row id is bound
        // once per scan and not per row.
        sqlite3_bind_int64(m_read, 1, m_rowid);
        m_reading = true;
    }
    const int rc = sqlite3_step(m_read);
    if (rc == SQLITE_ROW) {
        m_rowid = sqlite3_column_int64(m_read, 0);
        m_hasRow = true;
        return S_OK;
    }
    // At the end and on an error alike m_rowid keeps the last row that read, so a later Next
    // starts behind that row.
    m_hasRow = false;
    m_reading = false;
    sqlite3_reset(m_read);
    if (rc == SQLITE_DONE) return S_FALSE;
    m_source->FailFromSqlite(E_FAIL, rc);
    return E_FAIL;
}

bool TableRowCopy::IntegerAt(std::size_t column, std::int32_t& value) const {
    if (!m_hasRow || column >= m_columns) return false;
    const int at = static_cast<int>(column + 1);
    // The type is asked first because sqlite3_column_int64 would convert text or a real to a
    // number.
    if (sqlite3_column_type(m_read, at) != SQLITE_INTEGER) return false;
    const sqlite3_int64 number = sqlite3_column_int64(m_read, at);
    // A stored 2147483648 is refused rather than cut to 32 bits, and `value` stays untouched.
    if (number < INT32_MIN || number > INT32_MAX) return false;
    value = static_cast<std::int32_t>(number);
    return true;
}

HRESULT TableRowCopy::WriteCurrent() {
    if (!m_hasRow || m_write == nullptr) return E_FAIL;
    for (std::size_t i = 0; i < m_columns; ++i)
        sqlite3_bind_value(m_write, static_cast<int>(i + 1), sqlite3_column_value(m_read, static_cast<int>(i + 1)));
    const int rc = sqlite3_step(m_write);
    // A stepped statement must be reset before it takes new bindings, so this happens on failure
    // too; rc already holds the outcome.
    sqlite3_reset(m_write);
    sqlite3_clear_bindings(m_write);
    if (rc == SQLITE_DONE) return S_OK;
    m_target->FailFromSqlite(E_FAIL, rc);
    return E_FAIL;
}

void TableRowCopy::Pause() {
    m_hasRow = false;
    if (!m_reading) return;
    sqlite3_reset(m_read);
    m_reading = false;
}

}  // namespace platform::ado
