// A BSTR carries its length, so a name a client passes can hold a zero
// character; cut there it would name something else.  Every method that
// takes a database, table, field or index name refuses such a name with
// E_INVALIDARG and changes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "Platform/ado/AdoCatalog.h"
#include "Tools/Ordavest/database/ADODatabase.h"
#include "Tools/Ordavest/database/ADOEngine.h"
#include "Tools/Ordavest/query/ADOQuery.h"
#include "Tools/Ordavest/database/ADOTable.h"
#include "tests/Tools/Ordavest/support/ServerTestEnvironment.h"
#include "tests/Tools/Ordavest/support/TestBstr.h"
#include "tests/Tools/Ordavest/support/TestDatabase.h"

namespace {

namespace ado = platform::ado;
using ordavesttest::Text;
using testsupport::ReadFile;

// "<before>\0<after>" as one name.
std::string WithZero(const std::string& before, const std::string& after) {
    // The zero is added as a string of length one; as a "\0" literal it would end at once and add
    // nothing.
    return before + std::string(1, '\0') + after;
}

// Prepares a table "Can" with the fields Name and Count and a query standing on a new record. Most
// names in the tests are built so that the part before the zero is one of these: a method that cut
// the name there would find its target and succeed, which the expected E_INVALIDARG would expose.
class NamesWithZero : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure inside the helper leaves only the helper; the wrapper makes SetUp stop
        // as well, before the pointers are used.
        ASSERT_NO_FATAL_FAILURE(ordavesttest::CreateEngineAndDatabase(path_, engine_, database_));
        ASSERT_EQ(database_->AddTable(Text("Can"), &table_), S_OK);
        ASSERT_EQ(table_->AddField(Text("Name"), 0, 30, 0), S_OK);
        ASSERT_EQ(table_->AddField(Text("Count"), 1, 0, 0), S_OK);
        ASSERT_EQ(table_->CreateQuery(Text("$ID$"), Text(""), Text(""), Text(""), &query_), S_OK);
        ASSERT_EQ(query_->NewRecord(), S_OK);
    }
    void TearDown() override {
        // Released in the reverse order of creation, so each object goes before the one it was
        // made from.
        query_->Release();
        table_->Release();
        database_->Release();
        engine_->Release();
    }
    // Lists the columns through the catalog, so a field added or dropped under a cut name shows up
    // in the database itself.
    std::vector<std::string> Columns() {
        ado::Catalog catalog;
        catalog.PutActiveConnection(database_->Connection());
        ado::Tables tables;
        ado::Table table;
        std::vector<std::string> names;
        if (FAILED(catalog.GetTables(tables)) || FAILED(tables.GetItem("Can", table))) return names;
        long count = 0;
        table.GetColumns().GetCount(count);
        for (long i = 0; i < count; ++i) {
            ado::Column column;
            if (SUCCEEDED(table.GetColumns().GetItem(i, column))) names.push_back(column.Name);
        }
        return names;
    }
    std::string Structure() const { return ReadFile(path_ + ".struct"); }

    ordavesttest::ServerTestEnvironment environment_;
    // The initializer uses environment_, which therefore has to be declared before this member.
    const std::string path_ = environment_.folder() / "Names.db";
    IADOEngine* engine_ = nullptr;
    CADODatabase* database_ = nullptr;
    IADOTable* table_ = nullptr;
    IADOQuery* query_ = nullptr;
};

TEST_F(NamesWithZero, DatabaseNamesAreRefused) {
    // Cut at the zero, the name "Can\0ary.db" would create a file "Can", which must not exist
    // afterwards.
    const std::string cut = environment_.folder() / "Can";
    // Its own address serves as a non-null start value, so the null below must come from the call.
    IADODatabase* database = reinterpret_cast<IADODatabase*>(&database);
    EXPECT_EQ(engine_->CreateDatabase(Text(WithZero(cut, "ary.db")), &database), E_INVALIDARG);
    EXPECT_EQ(database, nullptr);
    EXPECT_FALSE(std::filesystem::exists(cut));
    // Not even the open database under the name before the zero.
    EXPECT_EQ(engine_->OpenDatabase(Text(WithZero(path_, "x")), &database), E_INVALIDARG);
    EXPECT_EQ(database, nullptr);
}

TEST_F(NamesWithZero, TableNamesAreRefused) {
    const std::string structure = Structure();
    IADOTable* table = nullptr;
    EXPECT_EQ(database_->AddTable(Text(WithZero("Can", "ary")), &table), E_INVALIDARG);
    // Here the zero is the last character and nothing follows it. Dropping it would make a valid
    // new table "Bird", and the lookup at the end shows that none exists.
    EXPECT_EQ(database_->AddTable(Text(WithZero("Bird", "")), &table), E_INVALIDARG);
    EXPECT_EQ(database_->GetTable(Text(WithZero("Can", "ary")), &table), E_INVALIDARG);
    EXPECT_EQ(table, nullptr);
    EXPECT_EQ(Structure(), structure);
    EXPECT_EQ(database_->GetTable(Text("Bird"), &table), E_FAIL) << "no table was made";
}

TEST_F(NamesWithZero, FieldAndIndexNamesAreRefused) {
    // Both are taken before the calls: the adding methods get "Na\0me2", which when cut would
    // leave a new column "Na" or a new entry in the structure file.
    const std::string structure = Structure();
    const std::vector<std::string> columns = Columns();
    const std::string field = WithZero("Name", "x");
    IADOQuery* query = nullptr;
    LONG number = 0;
    BSTR text = nullptr;
    // One row for each method; the calls run in this order on the same table and query, and a
    // failure is reported under the method's name.
    const struct {
        const char* name;
        std::function<HRESULT()> call;
    } calls[] = {
        {"AddField", [&] { return table_->AddField(Text(WithZero("Na", "me2")), 1, 0, 1); }},
        {"AddFieldLongInit", [&] { return table_->AddFieldLongInit(Text(WithZero("Na", "me2")), 1, 0, 0, 3); }},
        {"AddFieldStringInit",
         [&] { return table_->AddFieldStringInit(Text(WithZero("Na", "me2")), 0, 9, 0, Text("v")); }},
        {"DelField", [&] { return table_->DelField(Text(field)); }},
        {"AddIndex", [&] { return table_->AddIndex(Text("Count"), Text(field), Text(""), Text("")); }},
        {"CreateQuery", [&] { return table_->CreateQuery(Text(field), Text(""), Text(""), Text(""), &query); }},
        {"SetIndex", [&] { return query_->SetIndex(Text(field), Text(""), Text(""), Text("")); }},
        {"SelectLong", [&] { return query_->SelectLong(Text(WithZero("Count", "x")), 1, 2, 0); }},
        {"SelectString", [&] { return query_->SelectString(Text(field), Text("a"), Text("b"), 0); }},
        {"SetLongData", [&] { return query_->SetLongData(Text(WithZero("Count", "x")), 5); }},
        {"SetStringData", [&] { return query_->SetStringData(Text(field), Text("v")); }},
        {"SetGUIDData",
         [&] { return query_->SetGUIDData(Text(field), Text("{00000000-0000-4000-8000-000000000000}")); }},
        {"GetLongData", [&] { return query_->GetLongData(Text(WithZero("Count", "x")), &number); }},
        {"GetStringData", [&] { return query_->GetStringData(Text(field), &text); }},
        {"GetDoubleData", [&] {
             double value = 0;
             return query_->GetDoubleData(Text(WithZero("Count", "x")), &value);
         }},
        {"WriteBuffer", [&] {
             // The zero sits inside a list of field names and not in a lone name; the whole call
             // has to be refused.
             LONG id = 0;
             return query_->WriteBuffer(1, 0, Text(WithZero("Count", "x,")), Text("t0=i, p0=5"), &id);
         }},
    };
    for (const auto& call : calls) EXPECT_EQ(call.call(), E_INVALIDARG) << call.name;
    // No query and no string was handed out, so there is nothing to release.
    EXPECT_EQ(query, nullptr);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(Columns(), columns);
    EXPECT_EQ(Structure(), structure);
    // The record kept its values and the query stays usable.
    ASSERT_EQ(query_->GetLongData(Text("Count"), &number), S_OK);
    // Still the new record's 0: SetLongData and WriteBuffer both carried a 5, which would have
    // landed in Count had the name been cut.
    EXPECT_EQ(number, 0);
    EXPECT_EQ(query_->TryTableLock(), S_OK) << "WriteBuffer took no lock it kept";
    // Gives back the lock that the check itself has just taken.
    query_->TableUnlock();
}

}  // namespace
