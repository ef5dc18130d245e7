/*
 * Presents an SQLite database as a catalog of tables, columns and indexes, turning calls on those
 * objects into SQL. A table starts detached: its columns and indexes gather in pending lists until
 * Tables::Append writes them in one step and attaches the table to the connection. From then on
 * its collections hold no copy; each read queries the schema again and each change runs as a
 * statement at once. Failures go into the connection's error record, or to the thread's COM error
 * object where there is no connection. The objects keep plain pointers to the connection, which
 * must outlive them.
 */
#include "Platform/ado/AdoCatalog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "Platform/ado/AdoConnection.h"
#include "Platform/ado/AdoNames.h"
#include "Platform/ado/TextCollation.h"
#include "Platform/com/ErrorInfo.h"
#include "Platform/fs/NativePath.h"
#include "Platform/text/Cp1252.h"

namespace platform::ado {

namespace {

// SQLite's codes for the records of the layer's own refusals.
constexpr int32_t kSqliteError = 1;
constexpr int32_t kSqliteCantOpen = 14;
constexpr int32_t kSqliteMisuse = 21;

// Every refusal made by this layer for an operation ends here or in the direct ReportError calls
// for a closed connection. Without a connection the native code is dropped, because only a
// connection's record takes one.
HRESULT Report(Connection* connection, HRESULT number, int32_t nativeError, const std::string& description) {
    if (connection != nullptr) return connection->Fail(number, nativeError, description);
    return platform::com::ReportError(number, kErrorSource, description);
}

// Builds the message from the caller's text as given, so the user sees the exact name that was
// refused.
HRESULT BadName(Connection* connection, std::string_view what, std::string_view name) {
    return Report(connection, E_INVALIDARG, 0, "Invalid " + std::string(what) + " name '" + std::string(name) + "'.");
}

// These five types are the ones ColumnSql can write and ColumnFromDeclaration can read back. A new
// type needs an entry in all three, or it will come back as adEmpty or be declared as GUID.
bool IsKeptType(DataTypeEnum type) {
    return type == adVarWChar || type == adLongVarWChar || type == adInteger || type == adLongVarBinary ||
           type == adGUID;
}

// The column's definition in CREATE TABLE and ALTER TABLE.
std::string ColumnSql(const Column& column) {
    // A text column "City" of size 30 becomes the quoted name followed by VARCHAR(30) and the
    // collation. SQLite does not enforce the 30; it is kept in the declaration so that the size
    // can be read back later.
    std::string sql = QuoteName(column.Name) + " ";
    switch (column.Type) {
        case adVarWChar:
            sql += "VARCHAR(" + std::to_string(column.DefinedSize) + ") COLLATE " + kTextCollation;
            break;
        case adLongVarWChar:
            sql += std::string("TEXT COLLATE ") + kTextCollation;
            break;
        case adInteger:
            sql += "INTEGER";
            break;
        case adLongVarBinary:
            sql += "BLOB";
            break;
        // Reached by adGUID alone as long as callers have checked the type with IsKeptType first,
        // as Columns::Append does.
        default:
            sql += "GUID";
            break;
    }
    return sql;
}

// A declared type as the layer wrote it, read back.
Column ColumnFromDeclaration(const std::string& name, const std::string& declared) {
    // Starts as adEmpty with size 0, and keeps that when the declaration is none of the forms
    // ColumnSql writes. The column is still listed, so foreign types do not hide it.
    Column column{name, adEmpty, 0};
    std::string upper;
    // Folds ASCII letters by hand, so the result does not depend on the process locale.
    for (const char c : declared) upper += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    if (upper == "INTEGER") {
        column.Type = adInteger;
    } else if (upper == "TEXT") {
        column.Type = adLongVarWChar;
    } else if (upper == "BLOB") {
        column.Type = adLongVarBinary;
    } else if (upper == "GUID") {
        column.Type = adGUID;
    } else if (upper.size() > 9 && upper.compare(0, 8, "VARCHAR(") == 0 && upper.back() == ')') {
        const std::string digits = upper.substr(8, upper.size() - 9);
        char* end = nullptr;
        const long size = std::strtol(digits.c_str(), &end, 10);
        // The conversion must have used up the whole text. "VARCHAR(30,2)" stops at the comma and
        // stays adEmpty.
        if (!digits.empty() && end != nullptr && *end == 0) {
            column.Type = adVarWChar;
            column.DefinedSize = size;
        }
    }
    return column;
}

// A value of another kind, such as NULL, reads as an empty string here and as 0 in Integer, so the
// readers below need no check per field.
std::string Text(const FieldValue& value) { return value.kind == FieldValue::Kind::Text ? value.bytes : std::string(); }

int64_t Integer(const FieldValue& value) { return value.kind == FieldValue::Kind::Integer ? value.integer : 0; }

// The columns of a table of the database, in their order.
HRESULT ReadColumns(Connection* connection, const std::string& table, std::vector<Column>& columns) {
    columns.clear();
    Recordset rows;
    const HRESULT hr = connection->OpenRecordset("SELECT name, type FROM pragma_table_info(?1)",
                                                 {FieldValue::Text(table)}, rows);
    if (FAILED(hr)) return hr;
    for (rows.MoveFirst(); !rows.IsEOF(); rows.MoveNext()) {
        FieldValue name, type;
        rows.GetCollect("name", name);
        rows.GetCollect("type", type);
        columns.push_back(ColumnFromDeclaration(Text(name), Text(type)));
    }
    return S_OK;
}

// The file's name of an index of a table.
std::string StoredIndexName(const std::string& table, std::string_view name) { return table + ":" + std::string(name); }

// The indexes of a table of the database, in the order they were made.
HRESULT ReadIndexes(Connection* connection, const std::string& table, std::vector<Index>& indexes) {
    indexes.clear();
    Recordset rows;
    // The condition on ':' leaves out indexes this layer did not name, such as SQLite's automatic
    // ones, and guarantees that the split below finds its separator.
    HRESULT hr = connection->OpenRecordset(
        "SELECT s.name AS name, l.\"unique\" AS isunique FROM sqlite_schema AS s JOIN pragma_index_list(?1) AS l "
        "ON l.name = s.name WHERE s.type = 'index' AND instr(s.name, ':') > 0 ORDER BY s.rowid",
        {FieldValue::Text(table)}, rows);
    if (FAILED(hr)) return hr;
    for (rows.MoveFirst(); !rows.IsEOF(); rows.MoveNext()) {
        FieldValue stored, unique;
        rows.GetCollect("name", stored);
        rows.GetCollect("isunique", unique);
        const std::string storedName = Text(stored);
        Index index;
        // Cuts after the first colon: in "Orders:ByName" it is at 6, so the name starts at 7. This
        // relies on table names that contain no colon themselves.
        index.Name = storedName.substr(storedName.find(':') + 1);
        index.Unique = Integer(unique) != 0;
        // The file holds no primary key mark, since CreateIndexSql writes a plain unique index.
        // The flag is recovered from uniqueness together with this exact name.
        index.PrimaryKey = index.Unique && index.Name == "PrimaryKey";
        Recordset keys;
        // index_xinfo also lists the rowid that SQLite appends to an index; key = 1 keeps the
        // declared key columns, and seqno gives their order within the index.
        hr = connection->OpenRecordset(
            "SELECT name, \"desc\" AS descending FROM pragma_index_xinfo(?1) WHERE key = 1 ORDER BY seqno",
            {FieldValue::Text(storedName)}, keys);
        if (FAILED(hr)) return hr;
        for (keys.MoveFirst(); !keys.IsEOF(); keys.MoveNext()) {
            FieldValue name, descending;
            keys.GetCollect("name", name);
            keys.GetCollect("descending", descending);
            index.Columns.push_back({Text(name), Integer(descending) != 0});
        }
        indexes.push_back(std::move(index));
    }
    return S_OK;
}

// Checks the form of the names and that there is a column, but not whether the columns exist in
// the table. A pending index may therefore be added before its columns.
HRESULT CheckIndex(Connection* connection, const Index& index) {
    if (!IsValidIndexName(index.Name)) return BadName(connection, "index", index.Name);
    if (index.Columns.empty()) return Report(connection, E_INVALIDARG, 0, "The index '" + index.Name + "' has no column.");
    for (const IndexColumn& column : index.Columns)
        if (!IsValidName(column.Name)) return BadName(connection, "column", column.Name);
    return S_OK;
}

// Expects an index that CheckIndex has accepted; with no columns it would produce an empty list,
// which SQLite rejects. PrimaryKey implies UNIQUE even when the Unique flag is not set.
std::string CreateIndexSql(const std::string& table, const Index& index) {
    std::string sql = index.Unique || index.PrimaryKey ? "CREATE UNIQUE INDEX " : "CREATE INDEX ";
    sql += QuoteName(StoredIndexName(table, index.Name)) + " ON " + QuoteName(table) + " (";
    for (std::size_t i = 0; i < index.Columns.size(); ++i) {
        if (i > 0) sql += ", ";
        sql += QuoteName(index.Columns[i].Name);
        if (index.Columns[i].Descending) sql += " DESC";
    }
    return sql + ")";
}

// Compares without regard to ASCII case, so "NAME" finds "Name", while letters outside A to Z must
// match byte for byte. The first match wins, and item is left untouched when nothing matches.
template <class Item>
HRESULT ItemByName(const std::vector<Item>& items, std::string_view name, Item& item, Connection* connection,
                   std::string_view what) {
    for (const Item& candidate : items) {
        if (candidate.Name.size() != name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; same && i < name.size(); ++i) {
            char a = candidate.Name[i], b = name[i];
            if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
            if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
            same = a == b;
        }
        if (same) {
            item = candidate;
            return S_OK;
        }
    }
    return Report(connection, adErrItemNotFound, 0,
                  "Item cannot be found in the collection: " + std::string(what) + " '" + std::string(name) + "'.");
}

// Positions count from 0: with 3 items, 0 to 2 are valid, and -1 or 3 give adErrItemNotFound
// without touching item.
template <class Item>
HRESULT ItemAt(const std::vector<Item>& items, long position, Item& item, Connection* connection) {
    if (position < 0 || position >= static_cast<long>(items.size()))
        return Report(connection, adErrItemNotFound, 0, "Item cannot be found in the collection.");
    item = items[static_cast<std::size_t>(position)];
    return S_OK;
}

// The names of the database's tables, in byte order.
HRESULT ReadTableNames(Connection* connection, std::vector<std::string>& names) {
    names.clear();
    Recordset rows;
    // An underscore is a wildcard in LIKE, so it is escaped to hide just SQLite's own "sqlite_"
    // tables. Without the escape a user table named "sqlitedata" would vanish from the list too.
    const HRESULT hr = connection->OpenRecordset(
        "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
        "ORDER BY name COLLATE BINARY",
        {}, rows);
    if (FAILED(hr)) return hr;
    for (rows.MoveFirst(); !rows.IsEOF(); rows.MoveNext()) {
        FieldValue name;
        rows.GetCollect("name", name);
        names.push_back(Text(name));
    }
    return S_OK;
}

// The stored name of a table (SQLite matches names without regard to ASCII
// case); adErrItemNotFound when there is none.
HRESULT FindTable(Connection* connection, std::string_view name, std::string& stored) {
    Recordset rows;
    const HRESULT hr = connection->OpenRecordset(
        "SELECT name FROM sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE",
        {FieldValue::Text(name)}, rows);
    if (FAILED(hr)) return hr;
    if (rows.IsEOF())
        return Report(connection, adErrItemNotFound, 0,
                      "Item cannot be found in the collection: table '" + std::string(name) + "'.");
    FieldValue value;
    rows.GetCollect("name", value);
    // Hands back the spelling in the file, not the caller's. Index names are built from it: asking
    // for "orders" must still lead to "Orders:ByName".
    stored = Text(value);
    return S_OK;
}

// Runs statements as one: all or nothing.
HRESULT RunAll(Connection* connection, const std::vector<std::string>& statements) {
    // A savepoint, unlike BEGIN, also works inside a transaction that is already open. Outside
    // one, releasing it commits the changes.
    HRESULT hr = connection->ExecuteBound("SAVEPOINT catalog_change", {});
    if (FAILED(hr)) return hr;
    for (const std::string& sql : statements) {
        hr = connection->ExecuteBound(sql, {});
        if (FAILED(hr)) {
            // Keep the failure's record through the rollback.
            Errors kept = connection->GetErrors();
            IErrorInfo* info = nullptr;
            // Takes the error object away from the thread and passes a reference to this function.
            // SetErrorInfo puts it back with a reference of its own, so the one held here has to
            // be released.
            GetErrorInfo(0, &info);
            connection->ExecuteBound("ROLLBACK TO catalog_change", {});
            // ROLLBACK TO undoes the changes but leaves the savepoint itself open, so it still has
            // to be released.
            connection->ExecuteBound("RELEASE catalog_change", {});
            connection->GetErrors() = kept;
            SetErrorInfo(0, info);
            if (info != nullptr) info->Release();
            return hr;
        }
    }
    return connection->ExecuteBound("RELEASE catalog_change", {});
}

// A table's columns or indexes: the pending list until the table is in the
// database, then what the database holds.
template <class Item>
struct TableItems {
    using Reader = HRESULT (*)(Connection*, const std::string&, std::vector<Item>&);

    // The order of the members matters: TableAccess fills them by position. The two references
    // point into the Table, so this object must not outlive it; the collections use it as a
    // temporary within one call.
    bool inDatabase;
    Connection* connection;
    const std::string& table;
    const std::vector<Item>& pending;
    Reader read;

    // Leaves count at 0 when reading fails, so the caller has a defined value beside the failure
    // code.
    HRESULT Count(long& count) const {
        count = 0;
        if (!inDatabase) {
            count = static_cast<long>(pending.size());
            return S_OK;
        }
        std::vector<Item> items;
        const HRESULT hr = read(connection, table, items);
        if (SUCCEEDED(hr)) count = static_cast<long>(items.size());
        return hr;
    }

    // Reads the complete list again on each call for a stored table. Walking n items by position
    // therefore runs the reader n times, and a change between two calls can shift positions.
    HRESULT At(long position, Item& item) const {
        if (!inDatabase) return ItemAt(pending, position, item, nullptr);
        std::vector<Item> items;
        const HRESULT hr = read(connection, table, items);
        return FAILED(hr) ? hr : ItemAt(items, position, item, connection);
    }

    HRESULT ByName(std::string_view name, Item& item, std::string_view what) const {
        // A pending table has no connection, so a miss is reported through the COM error object
        // alone.
        if (!inDatabase) return ItemByName(pending, name, item, nullptr, what);
        std::vector<Item> items;
        const HRESULT hr = read(connection, table, items);
        return FAILED(hr) ? hr : ItemByName(items, name, item, connection, what);
    }
};

}  // namespace

// The pending and stored columns and indexes of a table.
struct TableAccess {
    // The single place that pairs a table's pending list with its reader, so that both collections
    // follow the same rule for choosing between pending and stored items.
    static TableItems<Column> Columns(const Table& table) {
        return {table.IsInDatabase(), table.m_connection, table.m_name, table.m_newColumns, ReadColumns};
    }
    static TableItems<Index> Indexes(const Table& table) {
        return {table.IsInDatabase(), table.m_connection, table.m_name, table.m_newIndexes, ReadIndexes};
    }
};

// Columns

HRESULT Columns::GetCount(long& count) const { return TableAccess::Columns(*m_table).Count(count); }

HRESULT Columns::GetItem(long index, Column& column) const {
    return TableAccess::Columns(*m_table).At(index, column);
}

HRESULT Columns::GetItem(std::string_view name, Column& column) const {
    return TableAccess::Columns(*m_table).ByName(name, column, "column");
}

// Adds to the pending list or alters the stored table at once. The checks are the same on both
// ways, so a column refused later would also be refused now. Duplicates are not looked for here;
// SQLite refuses them when the statement runs.
HRESULT Columns::Append(std::string_view name, DataTypeEnum type, long definedSize) {
    Connection* connection = m_table->m_connection;
    if (connection != nullptr) connection->BeginOperation();
    if (!IsValidName(name)) return BadName(connection, "column", name);
    if (!IsKeptType(type))
        return Report(connection, E_INVALIDARG, 0,
                      "The column type " + std::to_string(static_cast<int>(type)) + " of '" + std::string(name) +
                          "' is not supported.");
    // The size counts for adVarWChar alone: 1 and 255 pass, 0 and 256 are refused. For the other
    // types any size given is replaced by 0, which is also what reading the column back yields.
    if (type == adVarWChar && (definedSize < 1 || definedSize > 255))
        return Report(connection, E_INVALIDARG, 0,
                      "The text size " + std::to_string(definedSize) + " of '" + std::string(name) +
                          "' lies outside 1 to 255.");
    const Column column{std::string(name), type, type == adVarWChar ? definedSize : 0};
    if (connection == nullptr) {
        m_table->m_newColumns.push_back(column);
        return S_OK;
    }
    // The definition has no default and no NOT NULL, so rows already in the table get NULL in the
    // new column.
    return connection->ExecuteBound("ALTER TABLE " + QuoteName(m_table->m_name) + " ADD COLUMN " + ColumnSql(column),
                                    {});
}

// Indexes

HRESULT Indexes::GetCount(long& count) const { return TableAccess::Indexes(*m_table).Count(count); }

HRESULT Indexes::GetItem(long position, Index& index) const {
    return TableAccess::Indexes(*m_table).At(position, index);
}

HRESULT Indexes::GetItem(std::string_view name, Index& index) const {
    return TableAccess::Indexes(*m_table).ByName(name, index, "index");
}

// A pending index waits for Tables::Append to create it after the table. For a stored table one
// statement does the whole work and succeeds or fails as a unit, so it needs no savepoint.
HRESULT Indexes::Append(const Index& index) {
    Connection* connection = m_table->m_connection;
    if (connection != nullptr) connection->BeginOperation();
    HRESULT hr = CheckIndex(connection, index);
    if (FAILED(hr)) return hr;
    if (connection == nullptr) {
        m_table->m_newIndexes.push_back(index);
        return S_OK;
    }
    return connection->ExecuteBound(CreateIndexSql(m_table->m_name, index), {});
}

HRESULT Indexes::Delete(std::string_view name) {
    Connection* connection = m_table->m_connection;
    if (!IsValidIndexName(name)) return BadName(connection, "index", name);
    if (connection == nullptr) {
        auto& pending = m_table->m_newIndexes;
        for (auto it = pending.begin(); it != pending.end(); ++it) {
            if (it->Name == name) {
                // Erasing invalidates the iterator, so the function returns at once instead of
                // continuing the loop.
                pending.erase(it);
                return S_OK;
            }
        }
        return Report(nullptr, adErrItemNotFound, 0, "Item cannot be found in the collection: index '" + std::string(name) + "'.");
    }
    // Looking the index up first gives adErrItemNotFound for a missing one and the stored spelling
    // for the statement, which the file's name is rebuilt from.
    Index existing;
    HRESULT hr = GetItem(name, existing);
    if (FAILED(hr)) return hr;
    return connection->ExecuteBound("DROP INDEX " + QuoteName(StoredIndexName(m_table->m_name, existing.Name)), {});
}

// Table

Table::Table() = default;

// Allowed while the table is pending. The stored name is part of its indexes' names, so it has to
// stay fixed once the table is attached. A refused name leaves the old one in place.
HRESULT Table::PutName(std::string_view name) {
    if (IsInDatabase())
        return Report(m_connection, E_FAIL, kSqliteMisuse, "A table of the database cannot be renamed.");
    if (!IsValidName(name)) return BadName(nullptr, "table", name);
    m_name = std::string(name);
    return S_OK;
}

// Tables

HRESULT Tables::CheckOpen() const {
    if (m_connection != nullptr && m_connection->IsOpen()) return S_OK;
    return platform::com::ReportError(E_FAIL, kErrorSource, "The table collection has no open connection.");
}

HRESULT Tables::GetCount(long& count) const {
    count = 0;
    if (FAILED(CheckOpen())) return E_FAIL;
    std::vector<std::string> names;
    const HRESULT hr = ReadTableNames(m_connection, names);
    if (SUCCEEDED(hr)) count = static_cast<long>(names.size());
    return hr;
}

// The position refers to the names in byte order, where "Zoo" comes before "apple". Adding or
// dropping a table can move the others, so a position should not be kept across such a change.
HRESULT Tables::GetItem(long index, Table& table) const {
    if (FAILED(CheckOpen())) return E_FAIL;
    std::vector<std::string> names;
    HRESULT hr = ReadTableNames(m_connection, names);
    if (FAILED(hr)) return hr;
    if (index < 0 || index >= static_cast<long>(names.size()))
        return Report(m_connection, adErrItemNotFound, 0, "Item cannot be found in the collection.");
    table.m_connection = m_connection;
    table.m_name = names[static_cast<std::size_t>(index)];
    // The caller may pass a Table that was used before; its leftover pending items do not belong
    // to the table it now stands for.
    table.m_newColumns.clear();
    table.m_newIndexes.clear();
    return S_OK;
}

HRESULT Tables::GetItem(std::string_view name, Table& table) const {
    if (FAILED(CheckOpen())) return E_FAIL;
    m_connection->BeginOperation();
    if (!IsValidName(name)) return BadName(m_connection, "table", name);
    std::string stored;
    const HRESULT hr = FindTable(m_connection, name, stored);
    if (FAILED(hr)) return hr;
    table.m_connection = m_connection;
    table.m_name = stored;
    table.m_newColumns.clear();
    table.m_newIndexes.clear();
    return S_OK;
}

// Turns a pending table into a stored one. The connection is set and the pending lists are emptied
// after all statements have succeeded, so after a failure the object is unchanged and can be
// corrected and appended again.
HRESULT Tables::Append(Table& table) {
    if (FAILED(CheckOpen())) return E_FAIL;
    m_connection->BeginOperation();
    if (table.IsInDatabase())
        return Report(m_connection, E_FAIL, kSqliteMisuse, "The table '" + table.m_name + "' is in a database already.");
    if (!IsValidName(table.m_name)) return BadName(m_connection, "table", table.m_name);
    if (table.m_newColumns.empty())
        return Report(m_connection, E_FAIL, kSqliteError, "The table '" + table.m_name + "' has no column.");
    std::string create = "CREATE TABLE " + QuoteName(table.m_name) + " (";
    for (std::size_t i = 0; i < table.m_newColumns.size(); ++i) {
        if (i > 0) create += ", ";
        create += ColumnSql(table.m_newColumns[i]);
    }
    create += ")";
    // The order matters: an index can be created only once its table exists. A table with two
    // indexes gives three statements, and if the third fails, RunAll takes back the first two as
    // well.
    std::vector<std::string> statements{create};
    for (const Index& index : table.m_newIndexes) statements.push_back(CreateIndexSql(table.m_name, index));
    const HRESULT hr = RunAll(m_connection, statements);
    if (FAILED(hr)) return hr;
    table.m_connection = m_connection;
    table.m_newColumns.clear();
    table.m_newIndexes.clear();
    return S_OK;
}

HRESULT Tables::Delete(std::string_view name) {
    if (FAILED(CheckOpen())) return E_FAIL;
    m_connection->BeginOperation();
    if (!IsValidName(name)) return BadName(m_connection, "table", name);
    std::string stored;
    const HRESULT hr = FindTable(m_connection, name, stored);
    if (FAILED(hr)) return hr;
    // SQLite drops the table's indexes along with it, so they need no statements of their own.
    return m_connection->ExecuteBound("DROP TABLE " + QuoteName(stored), {});
}

// Catalog

HRESULT Catalog::Create(const std::string& nativePath, Connection& connection) {
    connection.BeginOperation();
    connection.Close();
    // Never an existing file, never through a symbolic link; only the user
    // may read the new file.
    const int fd = open(nativePath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        // Saved at once, since the calls that build the message may change errno.
        const int error = errno;
        return connection.Fail(E_FAIL, kSqliteCantOpen,
                               "Could not create the database file '" + SystemPath(nativePath) +
                                   "': " + Utf8ToCp1252(std::strerror(error)));
    }
    // The descriptor served just to create the empty file, which SQLite accepts as a new database.
    // It must be closed before the connection opens the file, because closing any descriptor of a
    // file drops the locks POSIX holds for the process on it.
    close(fd);
    const HRESULT hr = connection.OpenFile(nativePath, true);
    if (FAILED(hr)) {
        // The file is ours: nothing stays behind.
        unlink(nativePath.c_str());
        return hr;
    }
    m_connection = &connection;
    return S_OK;
}

// Stores the pointer without taking ownership or checking it. Null or a closed connection is
// accepted here and refused later by GetTables.
HRESULT Catalog::PutActiveConnection(Connection* connection) {
    m_connection = connection;
    return S_OK;
}

HRESULT Catalog::GetTables(Tables& tables) const {
    if (m_connection == nullptr || !m_connection->IsOpen())
        return platform::com::ReportError(E_FAIL, kErrorSource, "The catalog has no open connection.");
    tables = Tables(m_connection);
    return S_OK;
}

}  // namespace platform::ado
