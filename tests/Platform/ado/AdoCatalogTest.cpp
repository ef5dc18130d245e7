/*
 * Tests the catalog layer over SQLite files: creating a database, then listing, adding and
 * deleting its tables, columns and indexes. The first two tests work in their own temporary
 * folder, the others on the fixture's connection and catalog. A Table is filled in while detached
 * and reaches the database through Tables::Append; from then on its column and index calls act on
 * the database at once. Results are checked by return code and by reading back, partly with plain
 * SQL that bypasses the catalog.
 */
#include "Platform/ado/AdoCatalog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "Platform/ado/AdoNames.h"
#include "tests/Platform/ado/AdoTestSupport.h"

namespace {

using namespace adotest;

TEST(AdoCatalogCreateTest, MakesAPrivateDatabaseThatReopens) {
    testsupport::TempFolder folder;
    const std::string path = folder / "Rera.db";
    {
        Catalog catalog;
        Connection connection;
        ASSERT_EQ(catalog.Create(path, connection), S_OK) << TakeErrorDescription();
        // Create also opens the caller's connection, and the catalog refers to that very object
        // rather than to a copy.
        EXPECT_EQ(catalog.GetActiveConnection(), &connection);
        struct stat status {};
        ASSERT_EQ(stat(path.c_str(), &status), 0);
        // The mask drops the file type bits; 0600 is read and write for the owner alone.
        EXPECT_EQ(status.st_mode & 0777, 0600u);
        // SQLite leaves a new file at zero bytes until something is written, so a size above zero
        // shows that Create wrote a real database.
        EXPECT_GT(status.st_size, 0);
        // The log beside it is as private as the file.
        ASSERT_EQ(connection.Execute("create table t (a integer)"), S_OK);
        // Checked while the connection is open, since SQLite normally removes the -wal file when
        // the last connection closes.
        ASSERT_EQ(stat((path + "-wal").c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u);
    }
    Connection again;
    EXPECT_EQ(again.Open(path), S_OK) << TakeErrorDescription();
}

TEST(AdoCatalogCreateTest, NeverTouchesAnExistingName) {
    testsupport::TempFolder folder;
    testsupport::WriteFile(folder / "old.db", "precious");
    // The link dangles: its target does not exist. An existence test that follows links would call
    // the name free, and creating through it would make target.db.
    ASSERT_EQ(symlink((folder / "target.db").c_str(), (folder / "link.db").c_str()), 0);
    for (const char* name : {"old.db", "link.db"}) {
        SCOPED_TRACE(name);
        Catalog catalog;
        Connection connection;
        EXPECT_EQ(catalog.Create(folder / name, connection), E_FAIL);
        EXPECT_FALSE(connection.IsOpen());
        EXPECT_EQ(catalog.GetActiveConnection(), nullptr);
        EXPECT_FALSE(TakeErrorDescription().empty());
    }
    EXPECT_EQ(testsupport::ReadFile(folder / "old.db"), "precious");
    EXPECT_FALSE(std::filesystem::exists(folder / "target.db"));
}

// Both helpers use EXPECT because gtest's ASSERT macros cannot return from a function that has a
// result; after a failure they carry on and return what they have.
class AdoCatalogTest : public DatabaseTest {
protected:
    Tables GetTables() {
        Tables tables;
        EXPECT_EQ(catalog.GetTables(tables), S_OK);
        return tables;
    }
    // Looks the table up afresh, so the names come from the catalog and not from a Table the test
    // has been changing. They keep the collection's order, which callers compare.
    std::vector<std::string> IndexNames(const std::string& tableName) {
        Table table;
        EXPECT_EQ(GetTables().GetItem(tableName, table), S_OK);
        long count = 0;
        EXPECT_EQ(table.GetIndexes().GetCount(count), S_OK);
        std::vector<std::string> names;
        for (long i = 0; i < count; ++i) {
            Index index;
            EXPECT_EQ(table.GetIndexes().GetItem(i, index), S_OK);
            names.push_back(index.Name);
        }
        return names;
    }
};

TEST_F(AdoCatalogTest, ColumnTypesReadBackAfterReopening) {
    Table table;
    ASSERT_EQ(table.PutName("Kinds"), S_OK);
    // Columns acts as a handle: what is appended through this variable belongs to the table when
    // it is created below.
    Columns columns = table.GetColumns();
    ASSERT_EQ(columns.Append("Short", adVarWChar, 50), S_OK);
    ASSERT_EQ(columns.Append("Memo", adLongVarWChar, 0), S_OK);
    ASSERT_EQ(columns.Append("Number", adInteger, 0), S_OK);
    ASSERT_EQ(columns.Append("Data", adLongVarBinary, 0), S_OK);
    ASSERT_EQ(columns.Append("Guid", adGUID, 0), S_OK);
    // Refused types and sizes make nothing.
    EXPECT_EQ(columns.Append("User", adUserDefined, 0), E_INVALIDARG);
    EXPECT_EQ(columns.Append("Odd", static_cast<DataTypeEnum>(999), 0), E_INVALIDARG);
    // Text columns need a size: 50 and 20 are accepted here, 256 and 0 refused. The description of
    // the last refusal must name its column.
    EXPECT_EQ(columns.Append("Long", adVarWChar, 256), E_INVALIDARG);
    EXPECT_EQ(columns.Append("None", adVarWChar, 0), E_INVALIDARG);
    EXPECT_NE(TakeErrorDescription().find("None"), std::string::npos);
    Tables tables = GetTables();
    ASSERT_EQ(tables.Append(table), S_OK) << TakeErrorDescription();
    EXPECT_TRUE(table.IsInDatabase());
    // On a table of the database the column is added at once, or refused.
    ASSERT_EQ(table.GetColumns().Append("Later", adVarWChar, 20), S_OK);
    EXPECT_EQ(table.GetColumns().Append("Later2", adUserDefined, 0), E_INVALIDARG);
    const std::string guid = "{9E3E9786-86C0-11D1-B7F9-006097818B85}";
    // The explicit length 3 keeps the leading zero byte; built from the bare literal, the string
    // would end there and be empty.
    ASSERT_EQ(connection.ExecuteBound("INSERT INTO \"Kinds\" (\"Guid\", \"Data\") VALUES (?1, ?2)",
                                      {FieldValue::Text(guid), FieldValue::Binary(std::string("\0\1\2", 3))}),
              S_OK);

    // Reopening makes the checks below depend on what the file holds, not on state kept by the old
    // connection. The catalog is then given the connection again.
    connection.Close();
    ASSERT_EQ(connection.Open(path), S_OK);
    ASSERT_EQ(catalog.PutActiveConnection(&connection), S_OK);
    Table reopened;
    // Lookup ignores case, yet the name reads back as it was first written.
    ASSERT_EQ(GetTables().GetItem("kinds", reopened), S_OK);
    EXPECT_EQ(reopened.GetName(), "Kinds");
    // Creation order, with the column added later at the end. None of the refused columns may
    // appear, and the size is 0 for the types without a length.
    const Column expected[] = {{"Short", adVarWChar, 50}, {"Memo", adLongVarWChar, 0}, {"Number", adInteger, 0},
                               {"Data", adLongVarBinary, 0}, {"Guid", adGUID, 0},     {"Later", adVarWChar, 20}};
    long count = 0;
    ASSERT_EQ(reopened.GetColumns().GetCount(count), S_OK);
    ASSERT_EQ(count, static_cast<long>(std::size(expected)));
    for (long i = 0; i < count; ++i) {
        Column column;
        ASSERT_EQ(reopened.GetColumns().GetItem(i, column), S_OK);
        EXPECT_EQ(column.Name, expected[i].Name);
        EXPECT_EQ(column.Type, expected[i].Type) << column.Name;
        EXPECT_EQ(column.DefinedSize, expected[i].DefinedSize) << column.Name;
    }
    Column memo;
    EXPECT_EQ(reopened.GetColumns().GetItem("MEMO", memo), S_OK);
    EXPECT_EQ(memo.Type, adLongVarWChar);
    EXPECT_EQ(reopened.GetColumns().GetItem("Nope", memo), adErrItemNotFound);
    EXPECT_EQ(Scalar(connection, "SELECT \"Guid\" FROM \"Kinds\"").bytes, guid);
    EXPECT_EQ(Scalar(connection, "SELECT \"Data\" FROM \"Kinds\""), FieldValue::Binary(std::string("\0\1\2", 3)));
}

// SQLite keeps index names unique across a whole database, so two tables can share one only if the
// catalog maps the names itself.
TEST_F(AdoCatalogTest, IndexNamesBelongToTheirTable) {
    MakeTable("GalDirs");
    MakeTable("SetDirs");
    for (const char* tableName : {"GalDirs", "SetDirs"}) {
        Table table;
        ASSERT_EQ(GetTables().GetItem(tableName, table), S_OK);
        ASSERT_EQ(table.GetColumns().Append("ParentID", adInteger, 0), S_OK);
        ASSERT_EQ(table.GetIndexes().Append(
                      Index{"x$ParentID$Name$", false, false, {{"ParentID", false}, {"Name", true}}}),
                  S_OK)
            << TakeErrorDescription();
    }
    EXPECT_EQ(IndexNames("GalDirs"), (std::vector<std::string>{"PrimaryKey", "x$ParentID$Name$"}));
    EXPECT_EQ(IndexNames("SetDirs"), (std::vector<std::string>{"PrimaryKey", "x$ParentID$Name$"}));

    Table table;
    ASSERT_EQ(GetTables().GetItem("GalDirs", table), S_OK);
    Index index;
    ASSERT_EQ(table.GetIndexes().GetItem("PrimaryKey", index), S_OK);
    EXPECT_TRUE(index.PrimaryKey);
    EXPECT_TRUE(index.Unique);
    ASSERT_EQ(index.Columns.size(), 1u);
    EXPECT_EQ(index.Columns[0].Name, "$ID$");
    ASSERT_EQ(table.GetIndexes().GetItem("x$ParentID$Name$", index), S_OK);
    EXPECT_FALSE(index.Unique);
    ASSERT_EQ(index.Columns.size(), 2u);
    // The flag beside each column name in the Index above is its direction: ParentID ascending,
    // Name descending.
    EXPECT_FALSE(index.Columns[0].Descending);
    EXPECT_TRUE(index.Columns[1].Descending);
    EXPECT_EQ(table.GetIndexes().GetItem("Nope", index), adErrItemNotFound);

    // An index name is unique per table only; deleting one leaves the other table's.
    EXPECT_EQ(table.GetIndexes().Delete("x$ParentID$Name$"), S_OK);
    EXPECT_EQ(IndexNames("GalDirs"), (std::vector<std::string>{"PrimaryKey"}));
    EXPECT_EQ(IndexNames("SetDirs").size(), 2u);
    EXPECT_EQ(table.GetIndexes().Delete("x$ParentID$Name$"), adErrItemNotFound);
}

TEST_F(AdoCatalogTest, TheIdColumnIsAUniqueIntegerNotTheRowid) {
    MakeTable("Img");
    EXPECT_EQ(connection.Execute("insert into Img (\"$ID$\", Name) values (7, 'a')"), S_OK);
    EXPECT_EQ(connection.Execute("insert into Img (\"$ID$\", Name) values (7, 'b')"), E_FAIL);
    EXPECT_EQ(connection.Execute("insert into Img (\"$ID$\", Name) values (3, 'c')"), S_OK);
    // The refused insert leaves no row, so id 3 is the second row and gets rowid 2. Were the
    // column an INTEGER PRIMARY KEY, SQLite would make it the rowid and this would read 3.
    EXPECT_EQ(Scalar(connection, "SELECT rowid FROM Img WHERE \"$ID$\" = 3").integer, 2);
}

TEST_F(AdoCatalogTest, TablesListAppendAndDelete) {
    MakeTable("B");
    MakeTable("A");
    Tables tables = GetTables();
    long count = 0;
    ASSERT_EQ(tables.GetCount(count), S_OK);
    EXPECT_EQ(count, 2);
    Table first;
    ASSERT_EQ(tables.GetItem(0L, first), S_OK);
    // B was made first, so item 0 being A shows that the list does not follow creation order.
    EXPECT_EQ(first.GetName(), "A");

    // A table that exists already, and one without columns, are not made.
    Table again;
    // Lower-case "a" collides with the existing table "A".
    ASSERT_EQ(again.PutName("a"), S_OK);
    ASSERT_EQ(again.GetColumns().Append("X", adInteger, 0), S_OK);
    EXPECT_EQ(tables.Append(again), DB_E_ERRORSINCOMMAND);
    Table empty;
    ASSERT_EQ(empty.PutName("Empty"), S_OK);
    EXPECT_EQ(tables.Append(empty), E_FAIL);
    // A bad index of a new table makes nothing at all.
    Table broken;
    ASSERT_EQ(broken.PutName("Broken"), S_OK);
    ASSERT_EQ(broken.GetColumns().Append("X", adInteger, 0), S_OK);
    // The detached table accepts an index on the missing column Y; the mistake only surfaces when
    // the table is appended. The table must then be absent too, so the count stays 2.
    ASSERT_EQ(broken.GetIndexes().Append(Index{"ByY", false, false, {{"Y", false}}}), S_OK);
    EXPECT_EQ(tables.Append(broken), DB_E_ERRORSINCOMMAND);
    EXPECT_NE(TakeErrorDescription().find("Y"), std::string::npos);
    EXPECT_FALSE(broken.IsInDatabase());
    ASSERT_EQ(tables.GetCount(count), S_OK);
    EXPECT_EQ(count, 2);

    EXPECT_EQ(tables.Delete("B"), S_OK);
    EXPECT_EQ(tables.Delete("B"), adErrItemNotFound);
    Table gone;
    EXPECT_EQ(tables.GetItem("B", gone), adErrItemNotFound);
    // Five calls have failed by now, yet one error is listed: the collection holds the latest
    // failure, not a history.
    ASSERT_EQ(connection.GetErrors().GetCount(), 1);
    Error error;
    connection.GetErrors().GetItem(0, error);
    EXPECT_EQ(error.Number, adErrItemNotFound);
    // Only the index of table A is left: B's went with its table, and the refused tables left none
    // behind.
    EXPECT_EQ(Scalar(connection, "SELECT count(*) FROM sqlite_schema WHERE type = 'index'").integer, 1);
}

TEST_F(AdoCatalogTest, BadNamesAreRefusedBeforeAnySql) {
    // The literal is split before "b" because a hex escape takes every hex digit that follows. A
    // length of 64 is refused, while 63 passes below.
    const std::string bad[] = {"",       std::string(64, 'a'), "a b",  "a\tb",      "a,b",  "a(b", "a)b",
                               "a[b",    "a]b",                "a\"b", "a:b",       "-ab",  "a-b", "a\nb",
                               "a\xA0" "b"};
    for (const std::string& name : bad) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(IsValidName(name));
        Table table;
        EXPECT_EQ(table.PutName(name), E_INVALIDARG);
        EXPECT_EQ(table.GetColumns().Append(name, adInteger, 0), E_INVALIDARG);
        Table existing;
        // A malformed name gives E_INVALIDARG, distinct from adErrItemNotFound for a valid name
        // that is absent.
        EXPECT_EQ(GetTables().GetItem(name, existing), E_INVALIDARG);
    }
    for (const char* good : {"$ID$", "$Tables$", "x$ParentID$Name$", "ImgVarsFixed", "Gr\xF6\xDF" "e"})
        EXPECT_TRUE(IsValidName(good)) << good;
    EXPECT_TRUE(IsValidName(std::string(63, 'a')));
    Table table;
    ASSERT_EQ(table.PutName("Idx"), S_OK);
    // An index needs at least one column, and its column names obey the same name rule, checked
    // even while the table is detached.
    EXPECT_EQ(table.GetIndexes().Append(Index{"x", false, false, {}}), E_INVALIDARG);
    EXPECT_EQ(table.GetIndexes().Append(Index{"x", false, false, {{"-SubDirNr", false}}}), E_INVALIDARG);
}

}  // namespace
