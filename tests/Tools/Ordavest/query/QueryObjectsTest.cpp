// Table and query objects over the real database layer: index choice, the
// recordset pool, navigation under selections, seeks, positions, getters
// and setters, the "$ID$" counter, client SQL and table locks.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Platform/ado/AdoCatalog.h"
#include "Platform/ado/AdoConnection.h"
#include "Tools/Ordavest/lockfile/FileSemaphore.h"
#include "Tools/Ordavest/database/ADODatabase.h"
#include "Tools/Ordavest/database/ADOEngine.h"
#include "Tools/Ordavest/query/ADOQuery.h"
#include "Tools/Ordavest/database/ADOTable.h"
#include "tests/Tools/Ordavest/support/ServerTestEnvironment.h"
#include "tests/Tools/Ordavest/support/TestBstr.h"
#include "tests/Tools/Ordavest/support/TestDatabase.h"

namespace {

namespace ado = platform::ado;
using testsupport::ReadFile;

using ordavesttest::Text;

// Each test gets a new engine and a new database "Rera.db" in the environment's folder, and works
// on it through the table, query and database objects. MakeTable and Numbers prepare tables, Sql
// changes rows without going through a query, and Walk turns a query's navigation into a list that
// can be compared. Tables and queries handed out by the helpers carry a reference that the test
// itself must release. TearDown then lets go of the database before the engine and checks that no
// database is still counted as open.
class QueryObjectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal assertion returns only from the function it stands in, so without this wrapper a
        // failure inside the helper would let SetUp carry on with null pointers.
        ASSERT_NO_FATAL_FAILURE(
            ordavesttest::CreateEngineAndDatabase(environment_.folder() / "Rera.db", engine_, database_));
    }
    void TearDown() override {
        // Null when the test has already released the database itself, as
        // ObjectsOfAGoneDatabaseAnswerEFail does.
        if (database_ != nullptr) database_->Release();
        engine_->Release();
        EXPECT_EQ(CADOEngine::OpenDatabaseCount(), 0);
    }

    // A table with "$ID$", the given columns and indexes.
    CADOTable* MakeTable(const std::string& name, const std::vector<std::pair<std::string, ado::DataTypeEnum>>& columns,
                         const std::vector<ado::Index>& indexes) {
        IADOTable* table = nullptr;
        EXPECT_EQ(database_->AddTable(Text(name), &table), S_OK);
        // The schema is extended through a catalog on the database's own connection. Columns go in
        // before the indexes, because an index names columns that must already exist.
        ado::Catalog catalog;
        EXPECT_EQ(catalog.PutActiveConnection(database_->Connection()), S_OK);
        ado::Tables tables;
        EXPECT_EQ(catalog.GetTables(tables), S_OK);
        ado::Table item;
        EXPECT_EQ(tables.GetItem(name, item), S_OK);
        for (const auto& column : columns)
            EXPECT_EQ(item.GetColumns().Append(column.first, column.second, column.second == ado::adVarWChar ? 50 : 0),
                      S_OK);
        for (const ado::Index& index : indexes) EXPECT_EQ(item.GetIndexes().Append(index), S_OK) << index.Name;
        // The reference from AddTable passes to the caller. The cast relies on the engine's tables
        // being CADOTable objects, which gives tests access to TableInfo and GetMaxID.
        return static_cast<CADOTable*>(table);
    }
    // A failing statement ends only this helper, not the calling test: the failure is recorded and
    // the test goes on with the rows as they are.
    void Sql(const std::string& sql) { ASSERT_EQ(database_->ExecSQL(Text(sql)), S_OK) << sql; }
    // "Rera" with $ID$ 1..n, Num = $ID$ and Name = "n<id>".
    CADOTable* Numbers(int count) {
        // Only Name gets an index besides the primary key. Num has none on purpose, so that
        // selections on it have to be checked record by record.
        CADOTable* table = MakeTable("Rera", {{"Num", ado::adInteger}, {"Name", ado::adVarWChar}},
                                     {{"Name", false, false, {{"Name", false}}}});
        // One statement inserts all rows, for example "(1,1,'n1'),(2,2,'n2')" for a count of 2.
        // The count must be at least 1, as an empty VALUES list is not valid SQL.
        std::string sql = "INSERT INTO Rera (\"$ID$\", Num, Name) VALUES ";
        for (int i = 1; i <= count; ++i)
            sql += (i > 1 ? "," : "") + ("(" + std::to_string(i) + "," + std::to_string(i) + ",'n" + std::to_string(i) + "')");
        Sql(sql);
        return table;
    }
    IADOQuery* Query(IADOTable* table, const std::string& a, const std::string& b = "", const std::string& c = "",
                     const std::string& d = "") {
        // Stays null when the creation fails, so a caller that goes on regardless would
        // dereference null. The caller releases the query.
        IADOQuery* query = nullptr;
        EXPECT_EQ(table->CreateQuery(Text(a), Text(b), Text(c), Text(d), &query), S_OK) << a << b << c << d;
        return query;
    }
    static LONG Long(IADOQuery* query, const char* field) {
        // A value no test expects, so that a read which leaves it untouched does not pass for a
        // real 0.
        LONG value = -99;
        EXPECT_EQ(query->GetLongData(Text(field), &value), S_OK) << field;
        return value;
    }
    static std::string String(IADOQuery* query, const char* field) {
        BSTR value = nullptr;
        EXPECT_EQ(query->GetStringData(Text(field), &value), S_OK) << field;
        std::string text = platform::com::Cp1252FromBstr(value);
        // The getter hands over ownership of the string, so it is freed here once its Windows-1252
        // copy is made.
        SysFreeString(value);
        return text;
    }
    // The "$ID$"s a walk meets: First, then Next until it fails.
    static std::vector<LONG> Walk(IADOQuery* query, const char* field = "$ID$") {
        std::vector<LONG> ids;
        // Anything but S_OK ends the loop, so an error in mid-walk looks like a short list. An
        // empty selection gives an empty list, and afterwards the query no longer stands on a
        // record it met.
        for (HRESULT hr = query->First(); hr == S_OK; hr = query->Next()) ids.push_back(Long(query, field));
        return ids;
    }
    static std::vector<LONG> Range(LONG from, LONG to) {
        std::vector<LONG> ids;
        // Both ends are included: Range(10, 20) has 11 ids.
        for (LONG i = from; i <= to; ++i) ids.push_back(i);
        return ids;
    }

    ordavesttest::ServerTestEnvironment environment_;
    IADOEngine* engine_ = nullptr;
    // Held as the concrete class because the helpers need ExecSQL and Connection. A test that
    // releases it early must set it to null for TearDown.
    CADODatabase* database_ = nullptr;
};

// One field name picks the index of that name. Several pick "x$" followed by each name and a "$",
// with the minus of a descending field kept. Empty names in between are passed over, so a, b, "",
// d gives "x$a$b$d$". Where no index covers the names given, as with a and c, the query falls back
// to the one on a.
TEST_F(QueryObjectsTest, FieldNamesChooseTheIndex) {
    CADOTable* table = MakeTable("ShFolders",
                                 {{"a", ado::adInteger}, {"b", ado::adInteger}, {"c", ado::adInteger},
                                  {"d", ado::adInteger}, {"FtpID", ado::adInteger}, {"DirName", ado::adVarWChar},
                                  {"SubDirNr", ado::adInteger}},
                                 {{"a", false, false, {{"a", false}}},
                                  {"x$a$b$", false, false, {{"a", false}, {"b", false}}},
                                  {"x$a$b$d$", false, false, {{"a", false}, {"b", false}, {"d", false}}},
                                  {"x$FtpID$DirName$-SubDirNr$", false, false,
                                   {{"FtpID", false}, {"DirName", false}, {"SubDirNr", true}}}});
    struct Case {
        std::array<const char*, 4> names;
        const char* index;
    };
    const Case cases[] = {
        {{"a", "", "", ""}, "a"},
        {{"a", "", "c", ""}, "a"},
        {{"a", "b", "", ""}, "x$a$b$"},
        {{"a", "b", "", "d"}, "x$a$b$d$"},
        {{"$ID$", "", "", ""}, "PrimaryKey"},
        {{"FtpID", "DirName", "-SubDirNr", ""}, "x$FtpID$DirName$-SubDirNr$"},
    };
    for (const Case& c : cases) {
        IADOQuery* query = Query(table, c.names[0], c.names[1], c.names[2], c.names[3]);
        ASSERT_NE(query, nullptr);
        // The query's recordset is pooled under its index name.
        query->Release();
        CADODatabase::TableInfo* info = table->TableInfo();
        // Taking a recordset removes it from the pool. The two cases that expect "a" therefore
        // each prove their own choice, not a leftover of the other.
        auto pooled = info->TakeRecordset(c.index);
        ASSERT_TRUE(pooled) << c.index;
        std::string index;
        EXPECT_EQ(pooled->GetIndex(index), S_OK);
        EXPECT_EQ(index, c.index);
    }
    // A start value that is not null shows that a failed creation sets the pointer to null. It
    // must never be released or called.
    IADOQuery* query = reinterpret_cast<IADOQuery*>(1);
    EXPECT_EQ(table->CreateQuery(Text("nosuch"), Text(""), Text(""), Text(""), &query), ado::adErrItemNotFound);
    EXPECT_EQ(query, nullptr);
    // Names that are too long or hold characters such as a quote are answered with E_INVALIDARG,
    // unlike a well-formed name that no index matches.
    EXPECT_EQ(table->CreateQuery(Text(std::string(70, 'a')), Text(""), Text(""), Text(""), &query), E_INVALIDARG);
    EXPECT_EQ(table->CreateQuery(Text("a\"; DROP"), Text(""), Text(""), Text(""), &query), E_INVALIDARG);
    table->Release();
}

TEST_F(QueryObjectsTest, ReleasedQueriesPoolTheirRecordsetUnlessTheyMustNot) {
    CADOTable* table = Numbers(3);
    LONG instances = 0, opened = 0;
    IADOQuery* query = Query(table, "$ID$");
    ASSERT_EQ(query->SeekLong(2), S_OK);
    // The edit is left unwritten on purpose: releasing the query has to cancel it before the
    // recordset goes to the pool, or the next query would inherit it.
    ASSERT_EQ(query->SetStringData(Text("Name"), Text("pending")), S_OK);
    query->Release();
    database_->UsedInstances(&instances, &opened);
    EXPECT_EQ(opened, 1);

    query = Query(table, "$ID$");
    database_->UsedInstances(&instances, &opened);
    EXPECT_EQ(opened, 1) << "the pooled recordset is reused";
    ASSERT_EQ(query->SeekLong(2), S_OK);
    EXPECT_EQ(String(query, "Name"), "n2") << "the pooled recordset's edit was cancelled";
    EXPECT_EQ(query->SetIndex(Text("$ID$"), Text(""), Text(""), Text("")), S_OK) << "the current index";
    EXPECT_EQ(query->SetIndex(Text("Name"), Text(""), Text(""), Text("")), S_OK);
    query->Release();
    EXPECT_TRUE(table->TableInfo()->TakeRecordset("Name")) << "pooled under the index it orders by";

    // No index: the table's own order, and the recordset is not pooled.
    Sql("UPDATE Rera SET \"$ID$\" = 10 WHERE \"$ID$\" = 1");
    query = Query(table, "");
    // The first row keeps its place although its id is now 10. Ordered by "$ID$" the walk would
    // give 2, 3, 10.
    EXPECT_EQ(Walk(query), (std::vector<LONG>{10, 2, 3}));
    EXPECT_EQ(query->SeekLong(2), E_FAIL) << "no index to seek on";
    query->Release();
    // The "$ID$" recordset was switched to Name and then taken out above, so a count of 0 shows
    // that the one without an index was not added.
    EXPECT_EQ(table->TableInfo()->PooledCount(), 0u);

    query = Query(table, "$ID$");
    // Works on an index, so its recordset would normally be pooled; this call alone keeps it out.
    static_cast<CADOQuery*>(query)->DoNotRecycle();
    EXPECT_EQ(static_cast<CADOQuery*>(query)->GetOwnerTable(), table);
    query->Release();
    EXPECT_EQ(table->TableInfo()->PooledCount(), 0u);
    table->Release();
}

TEST_F(QueryObjectsTest, SetIndexOfAMissingIndexReopensOnThePrimaryKey) {
    CADOTable* table = Numbers(5);
    // Reverses the names against the ids: 1 gets n5 and 5 gets n1. Name order and id order now
    // differ, so a walk shows which index is in use.
    Sql("UPDATE Rera SET Name = 'n' || (6 - \"$ID$\")");
    IADOQuery* query = Query(table, "Name");
    ASSERT_EQ(query->SelectString(Text("Name"), Text("n2"), Text("n4"), 1), S_OK);
    ASSERT_EQ(Walk(query), (std::vector<LONG>{4, 3, 2}));
    ASSERT_EQ(query->First(), S_OK);
    ASSERT_EQ(query->SetStringData(Text("Name"), Text("pending")), S_OK);

    EXPECT_EQ(query->SetIndex(Text("Nosuch"), Text(""), Text(""), Text("")), ado::adErrItemNotFound);
    // The recordset is the primary key's now; the selection stays, its
    // seek range on Name is gone, and the pending edit went with the old
    // recordset.
    EXPECT_EQ(Walk(query), (std::vector<LONG>{2, 3, 4}));
    // Finds the record only if the primary key is the current index. Its name is 'n' and 6 - 2, so
    // n4 also shows that "pending" was never stored.
    ASSERT_EQ(query->SeekLong(2), S_OK);
    EXPECT_EQ(String(query, "Name"), "n4");
    query->Release();
    table->Release();
}

// The last argument of a Select call says how the range joins the selection: 1 replaces it, 2 adds
// to it, 3 takes the matches out and 4 keeps what both have in common.
TEST_F(QueryObjectsTest, SelectionsSeekTheirRangeAndStopPastIt) {
    CADOTable* table = Numbers(100);
    IADOQuery* query = Query(table, "$ID$");
    ASSERT_EQ(query->SelectLong(Text("$ID$"), 10, 20, 1), S_OK);
    // Zeroes the count that GetMaxFiltered reads, so it has to come before each measured walk. The
    // count does not add up over a walk: records 10 to 21 are read here, yet it ends at 1.
    ASSERT_EQ(query->SetMaxFiltered(0), S_OK);
    EXPECT_EQ(Walk(query), Range(10, 20));
    LONG examined = 0;
    query->GetMaxFiltered(&examined);
    EXPECT_EQ(examined, 1) << "the walk read 21 and stopped there";

    ASSERT_EQ(query->SelectLong(Text("$ID$"), 50, 40, 1), S_OK);
    query->SetMaxFiltered(0);
    EXPECT_EQ(query->First(), E_FAIL);
    query->GetMaxFiltered(&examined);
    EXPECT_EQ(examined, 0) << "min above max reads nothing";

    query->SelectLong(Text("$ID$"), 10, 50, 1);
    // 10 to 50 and 30 to 80 have 30 to 50 in common.
    query->SelectLong(Text("$ID$"), 30, 80, 4);
    EXPECT_EQ(Walk(query), Range(30, 50));

    // Mode 1 on one field, mode 2 on another: no seek range, every record read.
    query->SelectLong(Text("$ID$"), 5, 5, 1);
    query->SelectLong(Text("Num"), 98, 99, 2);
    EXPECT_EQ(Walk(query), (std::vector<LONG>{5, 98, 99}));

    query->SelectAll();
    query->SelectLong(Text("Num"), 3, 3, 2);
    EXPECT_EQ(Walk(query).size(), 100u) << "mode 2 on every record keeps every record";
    query->SelectAll();
    query->SelectLong(Text("Num"), 3, 98, 3);
    EXPECT_EQ(Walk(query), (std::vector<LONG>{1, 2, 99, 100})) << "mode 3 keeps all but the matches";

    // The opposite of SelectAll: nothing is selected, and First fails although the table has 100
    // records.
    query->ClearSelection();
    EXPECT_EQ(query->First(), E_FAIL);

    IADOQuery* all = Query(table, "$ID$");
    EXPECT_EQ(query->Union(nullptr), E_FAIL);
    EXPECT_EQ(query->Union(all), S_OK);
    EXPECT_EQ(Walk(query).size(), 100u) << "union with an unselected query selects all";
    query->SelectLong(Text("$ID$"), 7, 7, 1);
    // Changing one query's selection does not touch the other's; only Union brings 9 into the
    // first.
    all->SelectLong(Text("$ID$"), 9, 9, 1);
    EXPECT_EQ(query->Union(all), S_OK);
    EXPECT_EQ(Walk(query), (std::vector<LONG>{7, 9}));

    // The seventh record examined is the first selected one.
    query->SelectAll();
    // Num has no index and the query is ordered by "$ID$", so First cannot seek and reads records
    // 1 to 7.
    query->SelectLong(Text("Num"), 7, 7, 1);
    query->SetMaxFiltered(0);
    EXPECT_EQ(query->First(), S_OK);
    query->GetMaxFiltered(&examined);
    EXPECT_EQ(examined, 7);
    all->Release();
    query->Release();
    table->Release();
}

TEST_F(QueryObjectsTest, NullFieldsSatisfyNoComparison) {
    CADOTable* table = Numbers(3);
    Sql("UPDATE Rera SET Num = NULL WHERE \"$ID$\" = 2");
    IADOQuery* query = Query(table, "$ID$");
    query->SelectLong(Text("Num"), 5, 5, 1);
    EXPECT_EQ(Walk(query), std::vector<LONG>{});
    query->SelectAll();
    // Mode 3 takes out Num = 5, which no record has, so 1 and 3 stay. Record 2 drops out all the
    // same, because a comparison with NULL is not true in either direction.
    query->SelectLong(Text("Num"), 5, 5, 3);
    EXPECT_EQ(Walk(query), (std::vector<LONG>{1, 3})) << "NULL is not <> 5 either";
    query->Release();
    table->Release();
}

TEST_F(QueryObjectsTest, TextRangesFollowTheCollation) {
    CADOTable* table = MakeTable("Words", {{"Name", ado::adVarWChar}}, {{"Name", false, false, {{"Name", false}}}});
    // Windows-1252 text: \xE4 a-umlaut, \xC4 A-umlaut.
    Sql("INSERT INTO Words (\"$ID$\", Name) VALUES (1,'\xE4lter'),(2,'apfel'),(3,'Apfel'),(4,'\xC4pfel'),"
        "(5,'Apfelsaft'),(6,'Abc')");
    IADOQuery* all = Query(table, "Name");
    std::vector<LONG> order = Walk(all);
    all->Release();
    // Ids 2 and 3 differ only in case and rank as equal, so places 2 and 3 are not checked; a
    // different order there would be just as right.
    ASSERT_EQ(order.size(), 6u);
    // Letters first, accents next, case not at all.
    EXPECT_EQ(order[0], 6);
    EXPECT_EQ(order[1], 1) << "\xE4lter before apfel";
    EXPECT_EQ(order[4], 4) << "\xC4pfel after apfel and Apfel";
    EXPECT_EQ(order[5], 5) << "Apfelsaft last";
    IADOQuery* query = Query(table, "Name");
    query->SelectString(Text("Name"), Text("Apfel"), Text("Apfel"), 1);
    query->SetMaxFiltered(0);
    std::vector<LONG> ids = Walk(query);
    // Equal keys may come in either order, so the ids are sorted before they are compared.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<LONG>{2, 3}));
    LONG examined = 0;
    query->GetMaxFiltered(&examined);
    EXPECT_EQ(examined, 1) << "the walk stops at \xC4pfel, the first record past the range";
    // The bounds differ only in case and count as equal. Compared byte by byte, "abc" would lie
    // above "ABC" and the range would be empty.
    query->SelectString(Text("Name"), Text("abc"), Text("ABC"), 1);
    EXPECT_EQ(Walk(query), std::vector<LONG>{6});
    query->Release();
    table->Release();
}

TEST_F(QueryObjectsTest, DescendingColumnsOrderAndBoundTheWalk) {
    CADOTable* table = MakeTable("ShFolders",
                                 {{"FtpID", ado::adInteger}, {"DirName", ado::adVarWChar}, {"SubDirNr", ado::adInteger}},
                                 {{"x$FtpID$DirName$-SubDirNr$", false, false,
                                   {{"FtpID", false}, {"DirName", false}, {"SubDirNr", true}}}});
    Sql("INSERT INTO ShFolders (\"$ID$\", FtpID, DirName, SubDirNr) VALUES (1,1,'a',3),(2,1,'a',7),(3,1,'a',5),(4,1,'b',9)");
    IADOQuery* query = Query(table, "FtpID", "DirName", "-SubDirNr");
    EXPECT_EQ(Walk(query, "SubDirNr"), (std::vector<LONG>{7, 5, 3, 9}));
    query->SelectLong(Text("FtpID"), 1, 1, 1);
    query->SelectString(Text("DirName"), Text("a"), Text("a"), 4);
    // On the descending column the range is met from its upper end: 7 lies before it, 5 inside it
    // and 3 past it.
    query->SelectLong(Text("SubDirNr"), 4, 6, 4);
    ASSERT_EQ(query->First(), S_OK);
    EXPECT_EQ(Long(query, "SubDirNr"), 5);
    EXPECT_EQ(query->Next(), E_FAIL) << "3 lies past the range";
    query->Release();
    table->Release();
}

TEST_F(QueryObjectsTest, GettersPositionsAndSeeks) {
    CADOTable* table = MakeTable("Img", {{"Num", ado::adInteger}, {"Name", ado::adVarWChar}, {"Guid", ado::adGUID}},
                                 {{"Guid", false, false, {{"Guid", false}}}});
    Sql("INSERT INTO Img (\"$ID$\", Num, Name) VALUES (1, NULL, NULL), (2, 5, 'five')");
    IADOQuery* query = Query(table, "$ID$");
    ASSERT_EQ(query->SeekLong(1), S_OK);
    LONG number = 0;
    double real = 1.5;
    BSTR text = nullptr;
    // NULL is answered differently by each getter: the long fails, the double succeeds with 0.0 in
    // place of the 1.5 set above, and the text is an invalid argument.
    EXPECT_EQ(query->GetLongData(Text("Num"), &number), E_FAIL);
    EXPECT_EQ(query->GetDoubleData(Text("Num"), &real), S_OK);
    EXPECT_EQ(real, 0.0);
    EXPECT_EQ(query->GetStringData(Text("Name"), &text), E_INVALIDARG);
    ASSERT_EQ(query->SeekLong(2), S_OK);
    EXPECT_EQ(query->GetLongData(Text("Name"), &number), E_INVALIDARG);
    // The same column answered S_OK for NULL, so the double getter goes by the value it finds: an
    // integer 5 is refused, not converted.
    EXPECT_EQ(query->GetDoubleData(Text("Num"), &real), E_INVALIDARG);
    EXPECT_EQ(query->GetLongData(Text("NoSuch"), &number), ado::adErrItemNotFound);

    VARIANT position;
    ASSERT_EQ(query->GetRecordPos(&position), S_OK);
    EXPECT_EQ(query->IsValidRecordPos(position), S_OK);
    // Moves away first, so that GoToRecord has to find the way back to record 2.
    ASSERT_EQ(query->First(), S_OK);
    ASSERT_EQ(query->GoToRecord(position), S_OK);
    EXPECT_EQ(Long(query, "$ID$"), 2);
    VARIANT invalid;
    query->GetInvalidRecordPos(&invalid);
    EXPECT_EQ(invalid.vt, VT_ERROR);
    EXPECT_EQ(static_cast<uint32_t>(invalid.scode), 0x80020004u);
    EXPECT_EQ(query->IsValidRecordPos(invalid), E_FAIL);
    EXPECT_EQ(query->GoToRecord(invalid), E_FAIL);
    // A saved position can outlive its record, so going to it must be checked for failure.
    Sql("DELETE FROM Img WHERE \"$ID$\" = 2");
    EXPECT_NE(query->GoToRecord(position), S_OK);

    // A seek lands on its key whether or not the selection admits it.
    query->SelectLong(Text("$ID$"), 5, 5, 1);
    EXPECT_EQ(query->SeekLong(1), S_OK);
    EXPECT_EQ(query->SeekLong(42), E_FAIL);
    // Makes record 1 current again after the failed seek, since the setters below edit the current
    // record.
    ASSERT_EQ(query->SeekLong(1), S_OK);

    // GUIDs: the braced form only, stored upper-case.
    EXPECT_EQ(query->SetGUIDData(Text("Guid"), Text("{0000-bad}")), E_INVALIDARG);
    EXPECT_EQ(query->SetGUIDData(Text("Guid"), Text("{a78b5ad3-32d4-11d3-be38-0000b49d9a3f}")), S_OK);
    BSTR guid = nullptr;
    // Nothing has been written yet: the getter reads the pending edit, already in upper case.
    ASSERT_EQ(query->GetGUIDData(Text("Guid"), &guid), S_OK);
    EXPECT_EQ(platform::com::Cp1252FromBstr(guid), "{A78B5AD3-32D4-11D3-BE38-0000B49D9A3F}");
    SysFreeString(guid);
    query->Release();
    table->Release();
}

TEST_F(QueryObjectsTest, WalksSeeChangesMadeElsewhere) {
    CADOTable* table = Numbers(100);
    IADOQuery* query = Query(table, "$ID$");
    ASSERT_EQ(query->SeekLong(10), S_OK);
    // Another client inserts ahead of the position and deletes the current record.
    ASSERT_EQ(table->ExecuteSQLQuery(Text("INSERT INTO Rera (\"$ID$\", Num) VALUES (11, 0)")), E_FAIL)
        << "11 exists";
    ASSERT_EQ(table->ExecuteSQLQuery(Text("UPDATE Rera SET \"$ID$\" = 1000 WHERE \"$ID$\" = 11")), S_OK);
    ASSERT_EQ(table->ExecuteSQLQuery(Text("UPDATE Rera SET Name = 'new' WHERE \"$ID$\" = 12")), S_OK);
    ASSERT_EQ(table->ExecuteSQLQuery(Text("DELETE FROM Rera WHERE \"$ID$\" = 10")), S_OK);
    LONG id = 0;
    EXPECT_EQ(query->GetLongData(Text("$ID$"), &id), static_cast<HRESULT>(0x80040E23u));
    // The walk goes on from the place of key 10 although that record is gone. 11 has moved to
    // 1000, so 12 is next.
    ASSERT_EQ(query->Next(), S_OK);
    EXPECT_EQ(Long(query, "$ID$"), 12);
    EXPECT_EQ(String(query, "Name"), "new");
    query->SelectLong(Text("$ID$"), 999, 1000, 1);
    EXPECT_EQ(Walk(query), std::vector<LONG>{1000}) << "the moved record is met at its new place";
    query->Release();
    table->Release();
}

TEST_F(QueryObjectsTest, IdCounterFollowsTheIdsWritten) {
    CADOTable* table = MakeTable("Img", {}, {});
    LONG next = 0;
    // An empty table answers the smallest 32-bit integer, which keeps it apart from a table whose
    // highest id is 0.
    EXPECT_EQ(table->GetMaxID(), static_cast<int32_t>(0x80000000u));
    // -1 makes the counter start over from the table's ids, which is 0 for an empty one. Each
    // GetIDFieldCounter hands out a number and moves on, hence 0 and then 1.
    table->SetIDFieldCounter(-1);
    table->GetIDFieldCounter(&next);
    EXPECT_EQ(next, 0);
    table->GetIDFieldCounter(&next);
    EXPECT_EQ(next, 1);
    Sql("INSERT INTO Img (\"$ID$\") VALUES (41)");
    EXPECT_EQ(table->GetMaxID(), 41);

    IADOQuery* query = Query(table, "$ID$");
    ASSERT_EQ(query->First(), S_OK);
    const struct {
        LONG written, counter;
    } cases[] = {{500, 501}, {50, 100}, {100, 101}};
    for (const auto& c : cases) {
        // Set again for each case because reading the counter advances it. An id at or above 100
        // raises it to one more than that id, while 50 leaves it alone. Setting the field is
        // enough; the edit is never written.
        table->SetIDFieldCounter(100);
        EXPECT_EQ(query->SetLongData(Text("$ID$"), c.written), S_OK);
        table->GetIDFieldCounter(&next);
        EXPECT_EQ(next, c.counter) << c.written;
    }
    query->Release();
    table->Release();
}

TEST_F(QueryObjectsTest, UpdatingSqlIsJournalledOnlyAfterSuccess) {
    CADOTable* table = Numbers(1);
    const std::string journal = environment_.folder() / "Rera.db.journal";
    EXPECT_NE(table->ExecuteUpdatingSQLQuery(Text("UPDATE NoSuch SET x = 1")), S_OK);
    EXPECT_EQ(ReadFile(journal).find("SQL("), std::string::npos);
    EXPECT_EQ(table->ExecuteUpdatingSQLQuery(Text("UPDATE Rera SET Name = 'a\"b'")), S_OK);
    const std::string text = ReadFile(journal);
    // The quote inside the statement is escaped with a backslash, so that it does not end the
    // quoted text of the entry.
    EXPECT_NE(text.find("SQL(\"UPDATE Rera SET Name = 'a\\\"b'\")\r\n"), std::string::npos) << text;
    table->Release();
}

TEST_F(QueryObjectsTest, TableLocksNestPerHolderAndEndWithIt) {
    CADOTable* table = Numbers(1);
    IADOQuery* query = Query(table, "$ID$");
    // The table and its query are separate holders, even in one process. The table's two locks
    // need two unlocks, so the query still fails after the first.
    ASSERT_EQ(table->TryTableLock(), S_OK);
    ASSERT_EQ(table->TryTableLock(), S_OK);
    EXPECT_EQ(query->TryTableLock(), E_FAIL);
    EXPECT_EQ(query->TableUnlock(), S_OK) << "a non-owner's unlock changes nothing";
    EXPECT_EQ(table->TableUnlock(), S_OK);
    EXPECT_EQ(query->TryTableLock(), E_FAIL);
    EXPECT_EQ(table->TableUnlock(), S_OK);
    EXPECT_EQ(query->TryTableLock(), S_OK);

    // Another process cannot take the slot while this one holds it.
    const pid_t child = fork();
    if (child == 0) {
        // A holder of its own: the lock file opened anew.
        auto* semaphore = new CFileSemaphore;
        semaphore->AddRef();
        const std::string path = environment_.folder() / "Rera.db.sem";
        const bool taken = semaphore->Open(path.c_str()) && semaphore->TryLock(semaphore->GetOrCreateSlot("Rera"));
        // _exit leaves without running the parent's test teardown or exit handlers in the copy.
        // Code 1 means the slot was wrongly taken.
        _exit(taken ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    query->Release();  // its lock goes with it
    EXPECT_EQ(table->TryTableLock(), S_OK);
    table->TableUnlock();

    // Another process holds the slot: the lock fails at once.
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        auto* semaphore = new CFileSemaphore;
        semaphore->AddRef();
        const std::string path = environment_.folder() / "Rera.db.sem";
        const char taken =
            semaphore->Open(path.c_str()) && semaphore->TryLock(semaphore->GetOrCreateSlot("Rera")) ? 'y' : 'n';
        // Held until the test goes on, or a minute at most: a try that
        // waited for the slot would then take it, and the test fail on that
        // instead of hanging.
        pollfd goOn{done[0], POLLIN, 0};
        _exit(write(ready[1], &taken, 1) == 1 && poll(&goOn, 1, 60000) >= 0 ? 0 : 1);
    }
    char taken = 0;
    // Blocks until the child reports that it has the slot; otherwise the try below could come
    // first and succeed.
    ASSERT_EQ(read(ready[0], &taken, 1), 1);
    EXPECT_EQ(taken, 'y');
    EXPECT_EQ(table->TryTableLock(), E_FAIL) << "the try waited for the holder";
    ASSERT_EQ(write(done[1], "x", 1), 1);
    // The child never unlocks, its slot is freed when it ends. Without this wait the last try
    // could still find it held.
    waitpid(holder, &status, 0);
    for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
    EXPECT_EQ(table->TryTableLock(), S_OK) << "free again once the holder ended";
    table->TableUnlock();
    table->Release();
}

TEST_F(QueryObjectsTest, ObjectsOfAGoneDatabaseAnswerEFail) {
    CADOTable* table = Numbers(2);
    IADOQuery* query = Query(table, "$ID$");
    database_->Release();
    // Keeps TearDown from releasing the database a second time. The table and query do not keep it
    // open: their calls now fail, but the error text can still be read and both must still be
    // released.
    database_ = nullptr;
    LONG next = 0;
    EXPECT_EQ(table->GetIDFieldCounter(&next), E_FAIL);
    EXPECT_EQ(table->TryTableLock(), E_FAIL);
    EXPECT_EQ(query->First(), E_FAIL);
    EXPECT_EQ(query->SetLongData(Text("$ID$"), 5), E_FAIL);
    BSTR text = nullptr;
    EXPECT_EQ(query->GetErrorText(&text), S_OK);
    EXPECT_NE(platform::com::Cp1252FromBstr(text), "");
    SysFreeString(text);
    query->Release();
    table->Release();
}

}  // namespace
