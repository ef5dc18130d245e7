// A binary field through the client library and the real server:
// its record walks and reads as a whole, and the typed getters answer a
// binary value as a type mismatch (E_INVALIDARG) alike whether the client
// answers from its read-ahead block or asks the server, while the other
// fields of the record read as usual.
#include <gtest/gtest.h>

#include <string>

#include "Interfaces/Ordavest.h"
#include "Platform/ado/AdoCatalog.h"
#include "Platform/ado/AdoConnection.h"
#include "Platform/com/Bstr.h"
#include "Platform/com/ClassRegistry.h"
#include "tests/Tools/Ordavest/integration/RegisteredServerTest.h"
#include "tests/Tools/Ordavest/support/ServerTestEnvironment.h"
#include "tests/Tools/Ordavest/support/TestBstr.h"

namespace {

namespace ado = platform::ado;
using ordavesttest::Text;

class BinaryFieldTest : public ordavesttest::RegisteredServerTest {
protected:
    // "Pics": $ID$, Name (text), Data (binary); one record.  The server
    // makes no binary column itself (AddField refuses code 3).
    void SetUp() override {
        RegisteredServerTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(CreateDatabase(path_, "Pics",
                                               {{"Name", ado::adVarWChar, 30}, {"Data", ado::adLongVarBinary, 0}},
                                               "INSERT INTO Pics (\"$ID$\", Name, Data) VALUES (1, 'one', X'00FF10')"));
    }

    ordavesttest::ServerTestEnvironment environment_;
    const std::string path_ = environment_.folder() / "Blob.db";
};

TEST_F(BinaryFieldTest, TypedGettersAnswerATypeMismatch) {
    IADOEngine* engine = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_ADOEngine, nullptr, CLSCTX_LOCAL_SERVER, IID_IADOEngine,
                               reinterpret_cast<void**>(&engine)),
              S_OK);
    IADODatabase* database = nullptr;
    ASSERT_EQ(engine->OpenDatabase(Text(path_), &database), S_OK);
    IADOTable* table = nullptr;
    ASSERT_EQ(database->GetTable(Text("Pics"), &table), S_OK);

    IADOQuery* query = nullptr;
    ASSERT_EQ(table->CreateQuery(Text("$ID$"), Text(""), Text(""), Text(""), &query), S_OK);
    ASSERT_EQ(query->First(), S_OK);
    // Twice: first from the block of the walk, then, with the block left by
    // a call outside it, from the server.
    for (int round = 0; round < 2; ++round) {
        BSTR text = nullptr;
        EXPECT_EQ(query->GetStringData(Text("Data"), &text), E_INVALIDARG) << round;
        EXPECT_EQ(text, nullptr);
        LONG number = 7;
        EXPECT_EQ(query->GetLongData(Text("Data"), &number), E_INVALIDARG) << round;
        EXPECT_EQ(number, 7);
        double real = 7;
        EXPECT_EQ(query->GetDoubleData(Text("Data"), &real), E_INVALIDARG) << round;
        ASSERT_EQ(query->GetStringData(Text("Name"), &text), S_OK) << round;
        EXPECT_EQ(platform::com::Cp1252FromBstr(text), "one");
        SysFreeString(text);
        LONG id = 0;
        ASSERT_EQ(query->GetLongData(Text("$ID$"), &id), S_OK);
        EXPECT_EQ(id, 1);
        EXPECT_EQ(query->SetMaxFiltered(1), S_OK);  // a call outside the block
    }
    EXPECT_EQ(query->Next(), E_FAIL);
    query->Release();
    table->Release();
    database->Release();
    engine->Release();
}

}  // namespace
