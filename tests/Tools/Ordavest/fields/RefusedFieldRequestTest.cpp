// Field requests that cannot be carried out whole (a type code without a
// column type or without a fill, a text size the column cannot take) are
// answered before anything changes: no column, no structure line.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Platform/ado/AdoCatalog.h"
#include "Tools/Ordavest/database/ADODatabase.h"
#include "Tools/Ordavest/database/ADOEngine.h"
#include "Tools/Ordavest/database/ADOTable.h"
#include "Tools/Ordavest/database/StructureFile.h"
#include "tests/Tools/Ordavest/support/ServerTestEnvironment.h"
#include "tests/Tools/Ordavest/support/TestBstr.h"
#include "tests/Tools/Ordavest/support/TestDatabase.h"

namespace {

namespace ado = platform::ado;
using ordavesttest::Text;
using testsupport::ReadFile;

class RefusedFieldRequest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ordavesttest::CreateEngineAndDatabase(path_, engine_, database_));
        IADOTable* table = nullptr;
        ASSERT_EQ(database_->AddTable(Text("T"), &table), S_OK);
        table_ = static_cast<CADOTable*>(table);
        ASSERT_EQ(database_->ExecSQL(Text("INSERT INTO T (\"$ID$\") VALUES (0), (1)")), S_OK);
        ASSERT_EQ(table_->AddField(Text("Name"), 0, 30, 0), S_OK);
    }
    void TearDown() override {
        table_->Release();
        database_->Release();
        engine_->Release();
    }
    bool HasColumn(const std::string& column) {
        ado::Catalog catalog;
        catalog.PutActiveConnection(database_->Connection());
        ado::Tables tables;
        ado::Table table;
        ado::Column found;
        return SUCCEEDED(catalog.GetTables(tables)) && SUCCEEDED(tables.GetItem("T", table)) &&
               SUCCEEDED(table.GetColumns().GetItem(column, found));
    }
    std::string Structure() const { return ReadFile(path_ + ".struct"); }

    ordavesttest::ServerTestEnvironment environment_;
    const std::string path_ = environment_.folder() / "Fields.db";
    IADOEngine* engine_ = nullptr;
    CADODatabase* database_ = nullptr;
    CADOTable* table_ = nullptr;
};

TEST_F(RefusedFieldRequest, ChangesNeitherTheTableNorTheStructureFile) {
    const std::string structure = Structure();
    ASSERT_NE(structure.find("~TABLE(T):FIELD(Name,0,30,0)"), std::string::npos);
    const struct {
        LONG code;
        LONG size;
        HRESULT answer;
    } requests[] = {
        {3, 0, E_FAIL},         {202, 0, E_INVALIDARG}, {-1, 0, E_INVALIDARG}, {2, 0, E_INVALIDARG},
        {4, 0, E_INVALIDARG},   {6, 0, E_INVALIDARG},   {0, 300, E_INVALIDARG}, {0, -5, E_INVALIDARG},
    };
    const struct {
        const char* name;
        std::function<HRESULT(BSTR, LONG, LONG)> call;
    } methods[] = {
        {"AddField", [&](BSTR name, LONG code, LONG size) { return table_->AddField(name, code, size, 1); }},
        {"AddFieldLongInit",
         [&](BSTR name, LONG code, LONG size) { return table_->AddFieldLongInit(name, code, size, 1, 7); }},
        {"AddFieldStringInit",
         [&](BSTR name, LONG code, LONG size) { return table_->AddFieldStringInit(name, code, size, 1, Text("x")); }},
    };
    for (const auto& method : methods) {
        for (const auto& request : requests) {
            const std::string label = std::string(method.name) + " " + std::to_string(request.code) + "," +
                                      std::to_string(request.size);
            // A new column and an existing one alike.
            EXPECT_EQ(method.call(Text("Fresh"), request.code, request.size), request.answer) << label;
            EXPECT_FALSE(HasColumn("Fresh")) << label;
            EXPECT_EQ(method.call(Text("Name"), request.code, request.size), request.answer) << label;
            EXPECT_EQ(Structure(), structure) << label;
        }
    }
    BSTR error = nullptr;
    ASSERT_EQ(table_->GetErrorText(&error), S_OK);
    EXPECT_GT(SysStringLen(error), 0u);
    SysFreeString(error);
    // The column kept its type: a later good request still sees it as before.
    EXPECT_EQ(table_->AddField(Text("Name"), 0, 30, 0), S_FALSE);
}

// A structure record with a field that cannot be made leaves no half column
// in the table it builds.
TEST_F(RefusedFieldRequest, MakeStructureStopsBeforeAFieldWithoutAFill) {
    TableStructure structure("T");
    structure.AddField("Count", 1, 0, 0);
    structure.AddField("Blob", 3, 0, 0);
    EXPECT_EQ(table_->MakeStructure(structure), E_FAIL);
    EXPECT_TRUE(HasColumn("Count"));
    EXPECT_FALSE(HasColumn("Blob"));
}

}  // namespace
