#pragma once
// The catalog of a database: its tables with their columns and indexes.
//
// Catalog::Create makes a new database file (never an existing one: the
// file is made exclusively, not through a symbolic link, mode 0600, and its
// header is written at once).  A Table is either a new definition, which
// collects columns and indexes until Tables::Append makes it, or a table of
// the database, on which Columns::Append and Indexes::Append change the
// database at once.
//
// Names (Windows-1252) are checked (AdoNames.h) before any SQL: a bad one is
// E_INVALIDARG with nothing made.  Index names are per table: the file holds
// "table:name", the layer shows "name".  A primary-key index is a unique
// index (SQLite's rowid plays no part); an index reads back as primary key
// when it is unique and named "PrimaryKey".
#include <string>
#include <string_view>
#include <vector>

#include "Platform/ado/AdoTypes.h"

namespace platform::ado {

class Connection;
class Table;

struct Column {
    std::string Name;
    DataTypeEnum Type = adEmpty;
    // The text length of adVarWChar, 0 for every other type.
    long DefinedSize = 0;
};

struct IndexColumn {
    std::string Name;
    bool Descending = false;
};

struct Index {
    std::string Name;
    bool PrimaryKey = false;
    bool Unique = false;
    std::vector<IndexColumn> Columns;
};

class Columns {
public:
    HRESULT GetCount(long& count) const;
    // By position (0-based, in the table's order) or by name (ASCII case
    // ignored); adErrItemNotFound when there is none.
    HRESULT GetItem(long index, Column& column) const;
    HRESULT GetItem(std::string_view name, Column& column) const;
    // E_INVALIDARG for a bad name, a refused type or an adVarWChar size
    // outside 1..255; on a table of the database the column is added at once
    // (holding null in every record).
    HRESULT Append(std::string_view name, DataTypeEnum type, long definedSize);

private:
    friend class Table;
    explicit Columns(Table* table) : m_table(table) {}
    Table* m_table;
};

class Indexes {
public:
    HRESULT GetCount(long& count) const;
    HRESULT GetItem(long index, Index& index_) const;
    HRESULT GetItem(std::string_view name, Index& index_) const;
    // E_INVALIDARG for a bad index or column name or no column; on a table
    // of the database the index is made at once.
    HRESULT Append(const Index& index_);
    HRESULT Delete(std::string_view name);

private:
    friend class Table;
    explicit Indexes(Table* table) : m_table(table) {}
    Table* m_table;
};

class Table {
public:
    // A new definition without a name.
    Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    HRESULT PutName(std::string_view name);
    const std::string& GetName() const { return m_name; }
    // Whether the table is one of the database (not a new definition).
    bool IsInDatabase() const { return m_connection != nullptr; }

    Columns GetColumns() { return Columns(this); }
    Indexes GetIndexes() { return Indexes(this); }

private:
    friend class Columns;
    friend class Indexes;
    friend class Tables;
    friend struct TableAccess;
    Connection* m_connection = nullptr;
    std::string m_name;
    std::vector<Column> m_newColumns;
    std::vector<Index> m_newIndexes;
};

class Tables {
public:
    // Bound to no database until Catalog::GetTables fills it: every call
    // then answers E_FAIL.
    Tables() = default;

    HRESULT GetCount(long& count) const;
    // The table at a position (in name order) or of a name (ASCII case
    // ignored), bound to the database; adErrItemNotFound when there is none.
    HRESULT GetItem(long index, Table& table) const;
    HRESULT GetItem(std::string_view name, Table& table) const;
    // Makes a new definition in the database: its columns, then its
    // indexes, all or nothing.  The definition then is that table.
    HRESULT Append(Table& table);
    // Removes a table with its indexes; adErrItemNotFound when there is none.
    HRESULT Delete(std::string_view name);

private:
    friend class Catalog;
    explicit Tables(Connection* connection) : m_connection(connection) {}
    HRESULT CheckOpen() const;
    Connection* m_connection = nullptr;
};

class Catalog {
public:
    // Makes the database file at a native path and opens `connection` on it,
    // which becomes the active connection.  E_FAIL when the name exists
    // (the file is left as it was) or cannot be made.
    HRESULT Create(const std::string& nativePath, Connection& connection);

    // The connection the catalog works on (not owned: the caller keeps it
    // open while the catalog and its tables are used); null detaches.
    HRESULT PutActiveConnection(Connection* connection);
    Connection* GetActiveConnection() const { return m_connection; }

    // The table collection; E_FAIL without an open active connection.
    HRESULT GetTables(Tables& tables) const;

private:
    Connection* m_connection = nullptr;
};

}  // namespace platform::ado
