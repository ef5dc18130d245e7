// A client reaches the real server through the client library: the library
// starts the registered program, calls travel to the engine, and a server
// that dies is replaced by the next engine while the old proxies are cut off.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "Interfaces/Ordavest.h"
#include "Platform/com/Bstr.h"
#include "Platform/com/ClassRegistry.h"
#include "Platform/com/LocalServer.h"
#include "Platform/process/Process.h"
#include "Tools/Ordavest/client/OrdavestClient.h"
#include "tests/Tools/Ordavest/integration/RegisteredServerTest.h"
#include "tests/Tools/Ordavest/integration/ServerProgram.h"
#include "tests/Tools/Ordavest/support/ServerTestEnvironment.h"

namespace {

using ordavesttest::ServerTestEnvironment;

// The server registered in the test's registry, and the library's
// connection forgotten at the end.
class ClientServerTest : public ordavesttest::RegisteredServerTest {
protected:
    void TearDown() override {
        RegisteredServerTest::TearDown();
        for (int32_t pid : servers_) WaitForEnd(pid);
    }

    IADOEngine* NewEngine() {
        IADOEngine* engine = nullptr;
        EXPECT_EQ(CoCreateInstance(CLSID_ADOEngine, nullptr, CLSCTX_LOCAL_SERVER, IID_IADOEngine,
                                   reinterpret_cast<void**>(&engine)),
                  S_OK);
        return engine;
    }
    // The server's process id, through a count of one.
    int32_t ServerPid(IADOEngine* engine) {
        const int32_t pid = ordavesttest::ServerPidOf(engine);
        EXPECT_GT(pid, 0);
        servers_.push_back(pid);
        return pid;
    }
    // Servers end a quiet second after their last client; the folder they
    // use goes with the test.
    static void WaitForEnd(int32_t pid) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (pid > 0 && kill(pid, 0) == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    ServerTestEnvironment environment_;
    std::vector<int32_t> servers_;
};

TEST_F(ClientServerTest, ReleaseInstanceAnswersTheServersProcessIdOnlyFromACountOfOne) {
    IADOEngine* engine = NewEngine();
    ASSERT_NE(engine, nullptr);
    const int32_t pid = ServerPid(engine);
    EXPECT_GT(pid, 0);
    EXPECT_NE(pid, static_cast<int32_t>(GetCurrentProcessId()));

    EXPECT_EQ(engine->AddInstance(), S_OK);
    EXPECT_EQ(engine->AddInstance(), S_OK);
    LONG kept = -7;
    EXPECT_EQ(engine->ReleaseInstance(&kept), S_OK);
    EXPECT_EQ(kept, -7);

    // A second engine of the same client is another object of the same server.
    IADOEngine* second = NewEngine();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ServerPid(second), pid);
    BSTR text = nullptr;
    EXPECT_EQ(second->GetErrorText(&text), S_OK);
    EXPECT_EQ(SysStringLen(text), 0u);
    SysFreeString(text);
    IADODatabase* database = nullptr;
    EXPECT_EQ(second->OpenDatabase(nullptr, &database), E_FAIL);
    EXPECT_EQ(database, nullptr);
    second->Release();
    engine->Release();
}

TEST_F(ClientServerTest, AfterTheServerIsKilledTheNextEngineStartsANewOne) {
    IADOEngine* old = NewEngine();
    ASSERT_NE(old, nullptr);
    const int32_t first = ServerPid(old);
    ASSERT_GT(first, 0);
    ASSERT_EQ(kill(first, SIGKILL), 0);
    WaitForEnd(first);

    // The call that meets the broken connection fails; the next engine
    // brings a new server.
    const HRESULT cut = old->AddInstance();
    EXPECT_TRUE(cut == HRESULT_FROM_WIN32(RPC_S_CALL_FAILED) || cut == RPC_E_DISCONNECTED) << std::hex << cut;
    IADOEngine* fresh = NewEngine();
    ASSERT_NE(fresh, nullptr);
    const int32_t second = ServerPid(fresh);
    EXPECT_GT(second, 0);
    EXPECT_NE(second, first);
    EXPECT_EQ(old->AddInstance(), RPC_E_DISCONNECTED);
    old->Release();
    fresh->Release();
}

// Texts travel in Windows-1252 both ways, ASCII or not (the euro sign and
// the oe ligature stand beyond the first 256 code points of UTF-16).
TEST_F(ClientServerTest, TextsBeyondAsciiTravelAsTheyAre) {
    IADOEngine* engine = NewEngine();
    ASSERT_NE(engine, nullptr);
    ServerPid(engine);
    for (const std::string file : {"Plain.db", "Caf\xE9 \x80 \x9C.db"}) {
        const std::string path = environment_.folder() / file;
        BSTR name = platform::com::BstrFromCp1252(path);
        IADODatabase* database = nullptr;
        ASSERT_EQ(engine->CreateDatabase(name, &database), S_OK) << file;
        SysFreeString(name);
        BSTR spelled = nullptr;
        ASSERT_EQ(database->GetDatabaseName(&spelled), S_OK);
        EXPECT_EQ(platform::com::Cp1252FromBstr(spelled), path);
        SysFreeString(spelled);
        database->Release();
    }
    engine->Release();
}

// Clients of one server share the database object of a file, whatever the
// spelling of its name; tables, client SQL and error texts travel.
TEST_F(ClientServerTest, ClientsShareOneDatabaseObjectPerFile) {
    auto text = [](const std::string& value) { return platform::com::BstrFromCp1252(value); };
    auto take = [](BSTR value) {
        std::string converted = platform::com::Cp1252FromBstr(value);
        SysFreeString(value);
        return converted;
    };
    const std::string path = environment_.folder() / "Rera.db";
    IADOEngine* engine = NewEngine();
    IADOEngine* other = NewEngine();
    ASSERT_NE(engine, nullptr);
    ASSERT_NE(other, nullptr);
    ServerPid(engine);  // the server is waited for at the end

    BSTR name = text(path);
    IADODatabase* created = nullptr;
    ASSERT_EQ(engine->CreateDatabase(name, &created), S_OK);
    IADODatabase* refused = nullptr;
    EXPECT_EQ(other->CreateDatabase(name, &refused), E_FAIL);
    EXPECT_EQ(refused, nullptr);
    SysFreeString(name);
    IADODatabase* opened = nullptr;
    name = text(environment_.folder() / "rera.DB");
    ASSERT_EQ(other->OpenDatabase(name, &opened), S_OK);
    SysFreeString(name);
    EXPECT_EQ(opened, created);
    EXPECT_EQ(created->FirstTimeCalled(), S_OK);
    EXPECT_EQ(opened->FirstTimeCalled(), E_FAIL);
    BSTR spelled = nullptr;
    ASSERT_EQ(opened->GetDatabaseName(&spelled), S_OK);
    EXPECT_EQ(take(spelled), path);

    IADOTable* table = nullptr;
    name = text("Img");
    ASSERT_EQ(created->AddTable(name, &table), S_OK);
    table->Release();
    table = nullptr;
    ASSERT_EQ(opened->AddTable(name, &table), S_FALSE);
    ASSERT_NE(table, nullptr);
    table->Release();
    SysFreeString(name);

    name = text("delete from Nope");
    EXPECT_EQ(opened->ExecSQL(name), static_cast<HRESULT>(0x80040E14u));
    SysFreeString(name);
    BSTR error = nullptr;
    ASSERT_EQ(created->GetErrorText(&error), S_OK);
    EXPECT_NE(take(error).find("Description: no such table: Nope,"), std::string::npos);

    opened->Release();
    created->Release();
    other->Release();
    engine->Release();
}

}  // namespace
