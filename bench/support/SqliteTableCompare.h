#pragma once
// The check the database benchmarks make before timing: the rows of a
// table in two database files (ours' result and the peer's), compared
// value by value, type included, joined on an integer key.  Either both
// hold the same rows, or (for a recovery that may lose rows) every row of
// the first is in the second as it stands there.
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/ado/AdoSqlite.h"

namespace bench_support {

enum class RowMatch {
    kSame,      // both files hold the same rows
    kContained  // every row of the first is in the second
};

namespace detail {

// A statement stepping the columns (the first one the key) of a table in
// key order on a read-only connection with the layer's text order.
class OrderedRows {
public:
    OrderedRows(const std::string& path, const std::string& table, const std::vector<std::string>& columns) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
            platform::ado::RegisterTextCollation(db_) != SQLITE_OK) {
            error_ = path + ": " + sqlite3_errmsg(db_);
            return;
        }
        std::string sql = "SELECT ";
        for (std::size_t i = 0; i < columns.size(); ++i) sql += (i > 0 ? ", \"" : "\"") + columns[i] + "\"";
        sql += " FROM \"" + table + "\" ORDER BY \"" + columns.front() + "\"";
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &rows_, nullptr) != SQLITE_OK)
            error_ = path + ": " + sqlite3_errmsg(db_);
        else
            Step();
    }
    ~OrderedRows() {
        sqlite3_finalize(rows_);
        sqlite3_close(db_);
    }
    OrderedRows(const OrderedRows&) = delete;
    OrderedRows& operator=(const OrderedRows&) = delete;

    const std::string& error() const { return error_; }
    bool atRow() const { return atRow_; }
    std::int64_t key() const { return sqlite3_column_int64(rows_, 0); }
    sqlite3_stmt* row() const { return rows_; }
    void Step() {
        const int rc = sqlite3_step(rows_);
        atRow_ = rc == SQLITE_ROW;
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) error_ = sqlite3_errmsg(db_);
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* rows_ = nullptr;
    std::string error_;
    bool atRow_ = false;
};

// A column's value for a message: its type and, for text, the text.
inline std::string Shown(sqlite3_stmt* row, int column) {
    switch (sqlite3_column_type(row, column)) {
        case SQLITE_INTEGER: return std::to_string(sqlite3_column_int64(row, column));
        case SQLITE_FLOAT: return std::to_string(sqlite3_column_double(row, column));
        case SQLITE_NULL: return "NULL";
        case SQLITE_BLOB: return "a blob of " + std::to_string(sqlite3_column_bytes(row, column)) + " bytes";
        default: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
            return "'" + std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(row, column))) + "'";
        }
    }
}

inline bool SameValue(sqlite3_stmt* a, sqlite3_stmt* b, int column) {
    const int type = sqlite3_column_type(a, column);
    if (type != sqlite3_column_type(b, column)) return false;
    switch (type) {
        case SQLITE_INTEGER: return sqlite3_column_int64(a, column) == sqlite3_column_int64(b, column);
        case SQLITE_FLOAT: return sqlite3_column_double(a, column) == sqlite3_column_double(b, column);
        case SQLITE_NULL: return true;
        default: {
            const void* left = type == SQLITE_BLOB ? sqlite3_column_blob(a, column) : sqlite3_column_text(a, column);
            const void* right = type == SQLITE_BLOB ? sqlite3_column_blob(b, column) : sqlite3_column_text(b, column);
            const int bytes = sqlite3_column_bytes(a, column);
            return bytes == sqlite3_column_bytes(b, column) &&
                   (bytes == 0 || std::string_view(static_cast<const char*>(left), static_cast<std::size_t>(bytes)) ==
                                      std::string_view(static_cast<const char*>(right), static_cast<std::size_t>(bytes)));
        }
    }
}

}  // namespace detail

// "" when `table` of the file `first` and of the file `second` agree as
// `match` asks, over `columns` (the first one an integer key, unique in
// both); otherwise the first difference, named by key and column.
inline std::string TableDifference(const std::string& first, const std::string& second, const std::string& table,
                                   const std::vector<std::string>& columns, RowMatch match = RowMatch::kSame) {
    detail::OrderedRows ours(first, table, columns), peer(second, table, columns);
    if (!ours.error().empty()) return ours.error();
    if (!peer.error().empty()) return peer.error();
    const int count = static_cast<int>(columns.size());
    std::int64_t rows = 0;
    while (ours.atRow() || peer.atRow()) {
        if (!ours.atRow() || (peer.atRow() && peer.key() < ours.key())) {
            if (match == RowMatch::kSame)
                return table + " of " + second + " has a row " + columns[0] + " = " + std::to_string(peer.key()) +
                       " that " + first + " has not (after " + std::to_string(rows) + " equal rows)";
            peer.Step();
            continue;
        }
        if (!peer.atRow() || ours.key() < peer.key())
            return table + " of " + first + " has a row " + columns[0] + " = " + std::to_string(ours.key()) + " that " +
                   second + " has not (after " + std::to_string(rows) + " equal rows)";
        for (int column = 1; column < count; ++column) {
            if (!detail::SameValue(ours.row(), peer.row(), column))
                return table + " row " + columns[0] + " = " + std::to_string(ours.key()) + ", column " +
                       columns[column] + ": " + detail::Shown(ours.row(), column) + " in " + first + ", " +
                       detail::Shown(peer.row(), column) + " in " + second;
        }
        ++rows;
        ours.Step();
        peer.Step();
    }
    if (!ours.error().empty()) return ours.error();
    if (!peer.error().empty()) return peer.error();
    return "";
}

}  // namespace bench_support
