#pragma once
// The rows of a table of one database of the layer copied into a table of
// another, one row at a time in row-id order, each row's values as the file
// stores them (no text conversion): the repair's record copy, which moves
// millions of records and so reads and writes through statements it keeps
// prepared instead of through a query object per record.
//
// The read runs from a row id on (a resumed copy starts after the last row
// it handled) and stops at the first row that does not read; the write
// joins whatever transaction the target's connection has open.  Server
// thread only; the connections must outlive the object.
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/com/Unknown.h"

struct sqlite3_stmt;

namespace platform::ado {

class Connection;

class TableRowCopy {
public:
    TableRowCopy() = default;
    ~TableRowCopy();
    TableRowCopy(const TableRowCopy&) = delete;
    TableRowCopy& operator=(const TableRowCopy&) = delete;

    // Prepares the copy of the named columns (UTF-8) that both tables have;
    // `copied` gets those names.  E_FAIL when either statement cannot be
    // made (a table missing).
    HRESULT Open(Connection& source, const std::string& sourceTable, Connection& target,
                 const std::string& targetTable, const std::vector<std::string>& columns,
                 std::vector<std::string>& copied);
    // Moves to the next row: S_OK on a row, S_FALSE after the last one,
    // E_FAIL when the row does not read (the source's Errors tell why).
    HRESULT Next();
    // The current row's row id and the value of a copied column as a
    // 32-bit number (false when it holds none).
    std::int64_t RowId() const { return m_rowid; }
    bool IntegerAt(std::size_t column, std::int32_t& value) const;
    // Writes the current row into the target table; E_FAIL when the target
    // refuses it (the target's Errors tell why).
    HRESULT WriteCurrent();
    // Ends the read: the next Next reads again from the row after the
    // current one (a statement is not kept open across a commit of the
    // target).
    void Pause();

private:
    Connection* m_source = nullptr;
    Connection* m_target = nullptr;
    sqlite3_stmt* m_read = nullptr;
    sqlite3_stmt* m_write = nullptr;
    std::size_t m_columns = 0;
    bool m_reading = false;
    std::int64_t m_rowid = 0;
    bool m_hasRow = false;
};

}  // namespace platform::ado
