// The table object's field and index changes over the real database layer:
// adding, filling, retyping and dropping columns, indexes, structure lines
// and tables built from a structure record.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Platform/ado/AdoCatalog.h"
#include "Platform/ado/AdoConnection.h"
#include "Tools/Ordavest/database/ADODatabase.h"
#include "Tools/Ordavest/database/ADOEngine.h"
#include "Tools/Ordavest/query/ADOQuery.h"
#include "Tools/Ordavest/database/ADOTable.h"
#include "Tools/Ordavest/restartfile/RepairStatus.h"
#include "tests/Tools/Ordavest/support/ServerTestEnvironment.h"
#include "tests/Tools/Ordavest/support/TestBstr.h"
#include "tests/Tools/Ordavest/support/TestDatabase.h"

namespace {

namespace ado = platform::ado;
using ordavesttest::Text;
using testsupport::ReadFile;

// Each test starts from an engine and an empty database in a temporary folder. Table and Sql lay
// down the starting state with plain SQL, so that the calls on the table object are the only ones
// under test. The results are then read back past that object: columns and indexes from the
// catalog, values from a recordset, and the journal, structure and status files as text. The
// tables handed out are kept in tables_, because they must be released before the database, and
// the database before the engine.
class FieldChangesTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = environment_.folder() / "Fields.db";
        // A failed ASSERT in a helper only leaves that helper; this wrapper also stops the setup.
        ASSERT_NO_FATAL_FAILURE(ordavesttest::CreateEngineAndDatabase(path_, engine_, database_));
    }
    void TearDown() override {
        for (IADOTable* table : tables_) table->Release();
        if (database_ != nullptr) database_->Release();
        engine_->Release();
    }

    // A table with "$ID$" 0..rows-1; `Name` a text column of size 30 when asked.
    CADOTable* Table(const std::string& name, int rows = 0, bool withName = false) {
        IADOTable* table = nullptr;
        EXPECT_EQ(database_->AddTableDontRemember(name.c_str(), &table), S_OK);
        tables_.push_back(table);
        if (withName) Sql("ALTER TABLE \"" + name + "\" ADD COLUMN Name VARCHAR(30)");
        // For row 1 of T with names this runs INSERT INTO "T" ("$ID$", Name) VALUES (1, 'v1'). The
        // ids start at 0, so the last of three rows has id 2.
        for (int id = 0; id < rows; ++id)
            Sql("INSERT INTO \"" + name + "\" (\"$ID$\"" + (withName ? ", Name" : "") + ") VALUES (" +
                std::to_string(id) + (withName ? ", 'v" + std::to_string(id) + "'" : "") + ")");
        return static_cast<CADOTable*>(table);
    }
    void Sql(const std::string& sql) { ASSERT_EQ(database_->ExecSQL(Text(sql)), S_OK) << sql; }
    void CatalogTable(const std::string& name, ado::Table& table) {
        // A new catalog is opened for every question, so the answer shows the table as it is after
        // the change and not as an earlier catalog saw it.
        ado::Catalog catalog;
        catalog.PutActiveConnection(database_->Connection());
        ado::Tables tables;
        EXPECT_EQ(catalog.GetTables(tables), S_OK);
        EXPECT_EQ(tables.GetItem(name, table), S_OK);
    }
    // When asked for, found is written in either case; after a result of false it holds an empty
    // column.
    bool HasColumn(const std::string& table, const std::string& column, ado::Column* found = nullptr) {
        ado::Column item;
        ado::Table item_table;
        CatalogTable(table, item_table);
        const bool has = SUCCEEDED(item_table.GetColumns().GetItem(column, item));
        if (found != nullptr) *found = item;
        return has;
    }
    bool HasIndex(const std::string& table, const std::string& name, ado::Index* found = nullptr) {
        ado::Index item;
        ado::Table item_table;
        CatalogTable(table, item_table);
        const bool has = SUCCEEDED(item_table.GetIndexes().GetItem(name, item));
        if (found != nullptr) *found = item;
        return has;
    }
    // Reads one column as text in the order of the ids, so a test can compare whole lists by
    // position. A null comes back as the word NULL, which keeps an unfilled row apart from an
    // empty string.
    std::vector<std::string> Values(const std::string& table, const std::string& column) {
        ado::Recordset rows;
        EXPECT_EQ(database_->Connection()->OpenRecordset(
                      "SELECT \"" + column + "\" AS v FROM \"" + table + "\" ORDER BY \"$ID$\"", {}, rows),
                  S_OK);
        std::vector<std::string> values;
        for (; !rows.IsEOF(); rows.MoveNext()) {
            ado::FieldValue value;
            rows.GetCollect("v", value);
            values.push_back(value.IsNull() ? "NULL"
                             : value.kind == ado::FieldValue::Kind::Integer ? std::to_string(value.integer)
                                                                             : value.bytes);
        }
        return values;
    }
    std::string Journal() { return ReadFile(path_ + ".journal"); }
    static size_t Count(const std::string& text, const std::string& part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
    std::string Structure() { return ReadFile(path_ + ".struct"); }

    ordavesttest::ServerTestEnvironment environment_;
    IADOEngine* engine_ = nullptr;
    CADODatabase* database_ = nullptr;
    std::string path_;
    std::vector<IADOTable*> tables_;
};

TEST_F(FieldChangesTest, NewColumnsAreFilledByTypeAndJournaled) {
    CADOTable* table = Table("T", 3);
    // The arguments after the name are the type code, the size, the index flag and the value that
    // rows already present receive.
    EXPECT_EQ(table->AddFieldLongInit(Text("Count"), 1, 0, 0, 7), S_OK);
    EXPECT_EQ(Values("T", "Count"), (std::vector<std::string>{"7", "7", "7"}));
    // The fill is journaled as one line for each row, here three, and not as a single statement.
    EXPECT_EQ(Count(Journal(), "Write(T,"), 3u);
    EXPECT_NE(Journal().find("Write(T,2,Count=7)"), std::string::npos);
    EXPECT_NE(Structure().find("~TABLE(T):FIELD(Count,1,0,0)"), std::string::npos);

    EXPECT_EQ(table->AddField(Text("Id"), 5, 0, 0), S_OK);
    const std::vector<std::string> guids = Values("T", "Id");
    EXPECT_EQ(std::set<std::string>(guids.begin(), guids.end()).size(), 3u);
    // A GUID in braces has 32 hex digits, 4 hyphens and 2 braces, 38 characters in all. The set
    // above shows that each row got its own value and not one shared by all.
    EXPECT_EQ(guids[0].size(), 38u);

    EXPECT_EQ(table->AddFieldStringInit(Text("Label"), 0, 20, 1, Text("x")), S_OK);
    EXPECT_EQ(Values("T", "Label"), (std::vector<std::string>{"x", "x", "x"}));
    EXPECT_TRUE(HasIndex("T", "Label"));
    // Text stands in quotes in the journal, while the number further up does not.
    EXPECT_NE(Journal().find("Write(T,0,Label=\"x\")"), std::string::npos);
}

TEST_F(FieldChangesTest, TypeCodesWithoutAFillOrAColumnType) {
    CADOTable* table = Table("T", 2);
    // Long byte data: there is no fill for it, so no column is made.
    EXPECT_EQ(table->AddField(Text("Blob"), 3, 0, 0), E_FAIL);
    EXPECT_FALSE(HasColumn("T", "Blob"));
    for (const LONG code : {2, 4, 6}) {
        const std::string name = "C" + std::to_string(code);
        // The test asks only for some failure and not for one code. What counts is that no column
        // stays behind and, below, that no fill was journaled.
        EXPECT_TRUE(FAILED(table->AddField(Text(name), code, 0, 0))) << code;
        EXPECT_FALSE(HasColumn("T", name)) << code;
    }
    EXPECT_EQ(Journal().find("Write("), std::string::npos);
}

TEST_F(FieldChangesTest, AnExistingColumnOfTheSameTypeIsOnlyIndexed) {
    CADOTable* table = Table("T", 2, true);
    // Type and size match the column that is there, so S_FALSE reports that no column was added.
    // The index flag is still honoured, and the values are not filled anew.
    EXPECT_EQ(table->AddField(Text("Name"), 0, 30, 1), S_FALSE);
    EXPECT_EQ(Values("T", "Name"), (std::vector<std::string>{"v0", "v1"}));
    EXPECT_TRUE(HasIndex("T", "Name"));
    EXPECT_EQ(Journal().find("Write("), std::string::npos);
}

TEST_F(FieldChangesTest, RetypeKeepsValuesAndMultiColumnIndexes) {
    for (const LONG flag : {0, 1}) {
        SCOPED_TRACE(flag);
        // Both rounds run in the same database, so each needs a table of its own.
        const std::string name = "T" + std::to_string(flag);
        CADOTable* table = Table(name, 3, true);
        Sql("ALTER TABLE \"" + name + "\" ADD COLUMN b INTEGER");
        ASSERT_EQ(table->AddIndex("Name", "", "", ""), S_OK);
        ASSERT_EQ(table->AddIndex("b", "-Name", "", ""), S_OK);
        // A left-over "$convert$" of an interrupted change goes first.
        Sql("ALTER TABLE \"" + name + "\" ADD COLUMN \"$convert$\" INTEGER");
        // A null among the values shows that the copy into the new column keeps it and does not
        // put a default in its place.
        Sql("UPDATE \"" + name + "\" SET Name = NULL WHERE \"$ID$\" = 1");

        // The size goes from 30 to 50, so the column is rebuilt, yet the answer is S_FALSE because
        // a column of that name was there before.
        EXPECT_EQ(table->AddField(Text("Name"), 0, 50, flag), S_FALSE);
        ado::Column column;
        ASSERT_TRUE(HasColumn(name, "Name", &column));
        EXPECT_EQ(column.Type, ado::adVarWChar);
        EXPECT_EQ(column.DefinedSize, 50);
        EXPECT_FALSE(HasColumn(name, "$convert$"));
        EXPECT_EQ(Values(name, "Name"), (std::vector<std::string>{"v0", "NULL", "v2"}));
        ado::Index multi;
        ASSERT_TRUE(HasIndex(name, "x$b$-Name$", &multi));
        ASSERT_EQ(multi.Columns.size(), 2u);
        EXPECT_TRUE(multi.Columns[1].Descending);
        // The index over several columns comes back in both rounds, but the one on Name alone
        // follows the flag: with 0 the index made above is gone after the change.
        EXPECT_EQ(HasIndex(name, "Name"), flag != 0);
    }
}

TEST_F(FieldChangesTest, SystemTablesGetNoLinesAndAreNeverRetyped) {
    CADOTable* table = Table("$Tables$", 1, true);
    // Answers S_FALSE like a retype of an ordinary table, but the size stays 30, as the check
    // below shows. New columns and indexes are still allowed on such a table; they just leave no
    // lines in the structure file.
    EXPECT_EQ(table->AddField(Text("Name"), 0, 50, 0), S_FALSE);
    ado::Column column;
    ASSERT_TRUE(HasColumn("$Tables$", "Name", &column));
    EXPECT_EQ(column.DefinedSize, 30);
    EXPECT_EQ(table->AddField(Text("Extra"), 1, 0, 0), S_OK);
    EXPECT_EQ(table->AddIndex(Text("Extra"), Text(""), Text(""), Text("")), S_OK);
    EXPECT_EQ(Structure().find("TABLE($Tables$)"), std::string::npos);
}

TEST_F(FieldChangesTest, IndexesAreNamedFromTheirColumns) {
    CADOTable* table = Table("T", 1);
    Sql("ALTER TABLE T ADD COLUMN a INTEGER");
    Sql("ALTER TABLE T ADD COLUMN b INTEGER");
    Sql("ALTER TABLE T ADD COLUMN c INTEGER");
    EXPECT_EQ(table->AddIndex(Text("-a"), Text("b"), Text(""), Text("")), S_OK);
    // The same columns give the same name, so the second call finds the index and answers S_FALSE;
    // the structure file still holds one line.
    EXPECT_EQ(table->AddIndex(Text("-a"), Text("b"), Text(""), Text("")), S_FALSE);
    ado::Index index;
    // With several columns the name is "x$" and then each column followed by "$", where a minus
    // stays in the name and makes that column descending.
    ASSERT_TRUE(HasIndex("T", "x$-a$b$", &index));
    ASSERT_EQ(index.Columns.size(), 2u);
    EXPECT_TRUE(index.Columns[0].Descending);
    EXPECT_FALSE(index.Columns[1].Descending);
    EXPECT_FALSE(index.Unique);
    EXPECT_EQ(Count(Structure(), "~TABLE(T):INDEX(-a,b,,)"), 1u);

    // The columns end at the first empty one, so "c" is not used. What remains is a single column,
    // and such an index bears the plain name of that column.
    EXPECT_EQ(table->AddIndex(Text("a"), Text(""), Text("c"), Text("")), S_OK);
    ASSERT_TRUE(HasIndex("T", "a", &index));
    ASSERT_EQ(index.Columns.size(), 1u);
    EXPECT_EQ(index.Columns[0].Name, "a");
    // A missing column fails before the append and marks nothing.
    EXPECT_TRUE(FAILED(table->AddIndex(Text("nope"), Text(""), Text(""), Text(""))));
    EXPECT_EQ(ReadFile(path_ + ".status"), "");
}

TEST_F(FieldChangesTest, AFailingIndexAppendMarksARepairOnce) {
    CADOTable* table = Table("T", 1);
    Sql("ALTER TABLE T ADD COLUMN a INTEGER");
    // The file's name of the index is taken by a table.
    Sql("CREATE TABLE \"T:a\" (x INTEGER)");
    // The column exists, so the call gets past the check for missing columns and fails only when
    // the index is appended. Unlike a missing column, this leaves an entry in the status file.
    EXPECT_TRUE(FAILED(table->AddIndex(Text("a"), Text(""), Text(""), Text(""))));
    EXPECT_EQ(ReadFile(path_ + ".status"), "1 0 0 -1 ");
}

TEST_F(FieldChangesTest, DelFieldDropsTheIndexesThatUseTheColumn) {
    CADOTable* table = Table("T", 2);
    // The name "ab" begins with "a" and contains it, so a search for the column as mere text would
    // drop the wrong indexes.
    for (const char* column : {"a", "b", "ab"}) Sql(std::string("ALTER TABLE T ADD COLUMN ") + column + " INTEGER");
    ASSERT_EQ(table->AddIndex("a", "", "", ""), S_OK);
    ASSERT_EQ(table->AddIndex("a", "b", "", ""), S_OK);
    ASSERT_EQ(table->AddIndex("ab", "b", "", ""), S_OK);
    ASSERT_EQ(table->AddIndex("b", "-a", "", ""), S_OK);
    // A column that does not exist is no error: S_FALSE says that nothing had to be done.
    EXPECT_EQ(table->DelField(Text("missing")), S_FALSE);
    EXPECT_EQ(table->DelField(Text("a")), S_OK);
    EXPECT_FALSE(HasColumn("T", "a"));
    // Three indexes use the column: alone, in first place, and in second place with a minus. All
    // of them must go; the one over "ab" and "b" stays.
    EXPECT_FALSE(HasIndex("T", "a"));
    EXPECT_FALSE(HasIndex("T", "x$a$b$"));
    EXPECT_FALSE(HasIndex("T", "x$b$-a$"));
    EXPECT_TRUE(HasIndex("T", "x$ab$b$"));
    EXPECT_EQ(Structure().find("FIELD(a"), std::string::npos);
}

TEST_F(FieldChangesTest, MakeStructureTwiceChangesNothingTheSecondTime) {
    CADOTable* table = Table("T", 2);
    TableStructure structure("T");
    structure.AddField("Name", 0, 40, 1);
    structure.AddField("Count", 1, 0, 0);
    structure.AddIndex("Count", "-Name", "", "");
    EXPECT_EQ(table->MakeStructure(structure), S_OK);
    // The structure gives no fill value, so the rows already present get 0 in a number column.
    EXPECT_EQ(Values("T", "Count"), (std::vector<std::string>{"0", "0"}));
    EXPECT_TRUE(HasIndex("T", "Name"));
    EXPECT_TRUE(HasIndex("T", "x$Count$-Name$"));
    // Kept to show that the second run writes nothing at all: with every column and index in place
    // it answers S_FALSE and the journal stays the same to the byte.
    const std::string journal = Journal();
    EXPECT_EQ(table->MakeStructure(structure), S_FALSE);
    EXPECT_EQ(Journal(), journal);
    EXPECT_EQ(Structure().find("TABLE(T):"), std::string::npos);

    // Type code 2 has no column type, and one such field is enough to make the whole call fail
    // although the others are in order.
    structure.AddField("Bad", 2, 0, 0);
    EXPECT_TRUE(FAILED(table->MakeStructure(structure)));
}

TEST_F(FieldChangesTest, FillsWaitForTheTableLock) {
    CADOTable* table = Table("T", 2);
    IADOQuery* holder = nullptr;
    ASSERT_EQ(table->CreateQuery(Text("$ID$"), Text(""), Text(""), Text(""), &holder), S_OK);
    // The lock is held through a query on the same table. The column is added all the same, but
    // the fill cannot get the lock, so the call fails halfway.
    ASSERT_EQ(holder->TryTableLock(), S_OK);
    EXPECT_EQ(table->AddFieldLongInit(Text("Count"), 1, 0, 0, 7), E_FAIL);
    // The column stays, unfilled; the call again finds it.
    EXPECT_EQ(Values("T", "Count"), (std::vector<std::string>{"NULL", "NULL"}));
    // The lock is still held here, yet the call succeeds: the column is found and no fill is
    // tried, so its rows keep their nulls.
    EXPECT_EQ(table->AddFieldLongInit(Text("Count"), 1, 0, 0, 7), S_FALSE);
    holder->TableUnlock();
    holder->Release();
}

TEST_F(FieldChangesTest, NamesThatWouldBreakTheStructureFileAreNotWritten) {
    CADOTable* table = Table("T", 0);
    // The reader takes entries anywhere in a line, so this name, written as it is, would close its
    // own entry early and start one for a table "x".
    EXPECT_TRUE(FAILED(table->AddField(Text("a,b) TABLE(x"), 1, 0, 0)));
    EXPECT_TRUE(FAILED(table->AddIndex(Text("a) x"), Text(""), Text(""), Text(""))));
    EXPECT_EQ(Structure().find("~TABLE(T)"), std::string::npos);
}

TEST_F(FieldChangesTest, UnboundTablesAnswerEFail) {
    IADOTable* table = nullptr;
    // Created directly and so without a database behind it. Each call has to notice this and
    // answer E_FAIL before it touches a connection.
    ASSERT_EQ(CADOTable::CreateInstance(&table), S_OK);
    EXPECT_EQ(table->AddField(Text("a"), 1, 0, 0), E_FAIL);
    EXPECT_EQ(table->DelField(Text("a")), E_FAIL);
    EXPECT_EQ(table->AddIndex(Text("a"), Text(""), Text(""), Text("")), E_FAIL);
    // Released here because the table did not come from Table and is not in the list that TearDown
    // goes through.
    table->Release();
}

}  // namespace
