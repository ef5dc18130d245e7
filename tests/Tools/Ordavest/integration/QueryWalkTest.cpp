// Query walks through the client library against the real server: the
// read-ahead blocks answer Next and the getters while nothing changed, a
// change by another client is seen at once, selections count their walks
// as the client uses the entries, and a killed client's table lock is freed.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Interfaces/Ordavest.h"
#include "Platform/ado/AdoCatalog.h"
#include "Platform/ado/AdoConnection.h"
#include "Platform/com/ClassRegistry.h"
#include "Platform/com/LocalServer.h"
#include "Tools/Ordavest/client/OrdavestClient.h"
#include "tests/Tools/Ordavest/integration/RegisteredServerTest.h"
#include "tests/Tools/Ordavest/integration/ServerProgram.h"
#include "tests/Tools/Ordavest/support/ServerTestEnvironment.h"
#include "tests/Tools/Ordavest/support/TestBstr.h"

extern char** environ;

namespace {

namespace ado = platform::ado;

using ordavesttest::Text;

// One client: its own connection to the server, with a database, the
// table "Rera" and a query over it.
struct TableClient {
    IADOEngine* engine = nullptr;
    IADODatabase* database = nullptr;
    IADOTable* table = nullptr;

    explicit TableClient(const std::string& path) {
        // Each client gets a connection of its own.
        ordavest::client::ForgetCurrentConnection();
        EXPECT_EQ(CoCreateInstance(CLSID_ADOEngine, nullptr, CLSCTX_LOCAL_SERVER, IID_IADOEngine,
                                   reinterpret_cast<void**>(&engine)),
                  S_OK);
        if (engine == nullptr) return;
        EXPECT_EQ(engine->OpenDatabase(Text(path), &database), S_OK);
        if (database != nullptr) {
            EXPECT_EQ(database->GetTable(Text("Rera"), &table), S_OK);
        }
    }
    ~TableClient() {
        if (table) table->Release();
        if (database) database->Release();
        if (engine) engine->Release();
    }
    IADOQuery* Query() {
        IADOQuery* query = nullptr;
        EXPECT_EQ(table->CreateQuery(Text("$ID$"), Text(""), Text(""), Text(""), &query), S_OK);
        return query;
    }
};

LONG Long(IADOQuery* query, const char* field) {
    LONG value = -99;
    EXPECT_EQ(query->GetLongData(Text(field), &value), S_OK) << field;
    return value;
}

std::string String(IADOQuery* query, const char* field) {
    BSTR value = nullptr;
    EXPECT_EQ(query->GetStringData(Text(field), &value), S_OK) << field;
    std::string text = platform::com::Cp1252FromBstr(value);
    SysFreeString(value);
    return text;
}

class QueryWalkTest : public ordavesttest::RegisteredServerTest {
protected:
    void SetUp() override {
        RegisteredServerTest::SetUp();
        if (HasFatalFailure()) return;
        // "Rera": $ID$ 1..1000, Num = $ID$, Name "n<id>".
        std::string sql = "INSERT INTO Rera (\"$ID$\", Num, Name) VALUES ";
        for (int i = 1; i <= 1000; ++i)
            sql += (i > 1 ? "," : "") + ("(" + std::to_string(i) + "," + std::to_string(i) + ",'n" +
                                        std::to_string(i) + "')");
        ASSERT_NO_FATAL_FAILURE(
            CreateDatabase(path_, "Rera", {{"Num", ado::adInteger, 0}, {"Name", ado::adVarWChar, 30}}, sql));
    }

    ordavesttest::ServerTestEnvironment environment_;
    const std::string path_ = environment_.folder() / "Rera.db";
};

TEST_F(QueryWalkTest, WalksSeeAnotherClientsChangeAtOnce) {
    TableClient a(path_);
    TableClient b(path_);
    ASSERT_NE(a.table, nullptr);
    ASSERT_NE(b.table, nullptr);
    IADOQuery* query = a.Query();
    int count = 0;
    bool changed = false;
    VARIANT position{};
    LONG last = 0;
    for (HRESULT hr = query->First(); hr == S_OK; hr = query->Next()) {
        ++count;
        LONG id = 0;
        if (count == 20) {
            // The current record deleted and one inserted ahead by the other client.
            ASSERT_EQ(b.table->ExecuteSQLQuery(Text("DELETE FROM Rera WHERE \"$ID$\" = 20")), S_OK);
            ASSERT_EQ(b.table->ExecuteSQLQuery(Text("INSERT INTO Rera (\"$ID$\", Num) VALUES (5000, 0)")), S_OK);
            EXPECT_EQ(query->GetLongData(Text("$ID$"), &id), static_cast<HRESULT>(0x80040E23u));
            continue;
        }
        id = Long(query, "$ID$");
        last = id;
        if (id <= 1000) {
            ASSERT_EQ(id, count);
        }
        if (id == 10) {
            ASSERT_EQ(b.table->ExecuteSQLQuery(Text("UPDATE Rera SET Name = 'changed' WHERE \"$ID$\" = 500")), S_OK);
            changed = true;
        }
        if (id == 500) {
            EXPECT_TRUE(changed);
            EXPECT_EQ(String(query, "Name"), "changed");
            ASSERT_EQ(query->GetRecordPos(&position), S_OK);
        } else if (id % 97 == 0) {
            EXPECT_EQ(String(query, "Name"), "n" + std::to_string(id));
        }
    }
    EXPECT_EQ(count, 1001);
    EXPECT_EQ(last, 5000);
    EXPECT_EQ(query->Next(), static_cast<HRESULT>(0x800A0BCDu)) << "past the end: the recordset's own failure";
    // A position from a block leads back to its record.
    ASSERT_EQ(position.vt, VT_R8);
    ASSERT_EQ(query->GoToRecord(position), S_OK);
    EXPECT_EQ(Long(query, "$ID$"), 500);
    EXPECT_EQ(query->Next(), S_OK);
    EXPECT_EQ(Long(query, "$ID$"), 501);
    query->Release();
}

TEST_F(QueryWalkTest, WalkCountsApplyAsTheClientUsesTheEntries) {
    TableClient a(path_);
    ASSERT_NE(a.table, nullptr);
    IADOQuery* query = a.Query();
    query->SelectLong(Text("Num"), 7, 7, 1);
    query->SelectLong(Text("Num"), 30, 30, 2);
    ASSERT_EQ(query->SetMaxFiltered(0), S_OK);
    ASSERT_EQ(query->First(), S_OK);
    EXPECT_EQ(Long(query, "Num"), 7);
    LONG examined = 0;
    ASSERT_EQ(query->GetMaxFiltered(&examined), S_OK);
    EXPECT_EQ(examined, 7) << "the entry after the first is not used yet";
    ASSERT_EQ(query->Next(), S_OK);
    EXPECT_EQ(Long(query, "Num"), 30);
    ASSERT_EQ(query->GetMaxFiltered(&examined), S_OK);
    EXPECT_EQ(examined, 23);
    EXPECT_EQ(query->Next(), E_FAIL);
    query->Release();
}

// The server prepares a walk's next block while it waits for requests.
// The tests give it the time to at the end of a block (the client's blocks
// hold 17, then 33, 65, ... records), so that the next Next meets a
// prepared block; they pass the same when it did not.
void LetTheServerPrepare() { std::this_thread::sleep_for(std::chrono::milliseconds(60)); }

// The records of a walk from First to the first failure, waiting at the
// end of each block.
std::vector<LONG> WalkIds(IADOQuery* query) {
    std::vector<LONG> ids;
    std::size_t blockEnd = 17;
    std::size_t blockSize = 16;
    for (HRESULT hr = query->First(); hr == S_OK; hr = query->Next()) {
        ids.push_back(Long(query, "$ID$"));
        if (ids.size() == blockEnd) {
            blockSize *= 2;
            blockEnd += blockSize + 1;
            LetTheServerPrepare();
        }
    }
    return ids;
}

TEST_F(QueryWalkTest, APreparedBlockGivesWayToAnotherClientsWrite) {
    TableClient a(path_);
    TableClient b(path_);
    ASSERT_NE(a.table, nullptr);
    ASSERT_NE(b.table, nullptr);
    IADOQuery* query = a.Query();
    ASSERT_EQ(query->First(), S_OK);
    for (int i = 2; i <= 17; ++i) ASSERT_EQ(query->Next(), S_OK);
    EXPECT_EQ(Long(query, "$ID$"), 17);
    LetTheServerPrepare();
    // Between the blocks: the next record goes, a later one changes, one
    // comes at the end.
    ASSERT_EQ(b.table->ExecuteSQLQuery(Text("DELETE FROM Rera WHERE \"$ID$\" = 18")), S_OK);
    ASSERT_EQ(b.table->ExecuteSQLQuery(Text("UPDATE Rera SET Name = 'changed' WHERE \"$ID$\" = 25")), S_OK);
    ASSERT_EQ(b.table->ExecuteSQLQuery(Text("INSERT INTO Rera (\"$ID$\", Num, Name) VALUES (2000, 1, 'x')")), S_OK);
    ASSERT_EQ(query->Next(), S_OK);
    EXPECT_EQ(Long(query, "$ID$"), 19);
    for (int id = 20; id <= 25; ++id) ASSERT_EQ(query->Next(), S_OK);
    EXPECT_EQ(Long(query, "$ID$"), 25);
    EXPECT_EQ(String(query, "Name"), "changed");
    int rest = 0;
    LONG last = 0;
    for (HRESULT hr = query->Next(); hr == S_OK; hr = query->Next()) {
        ++rest;
        last = Long(query, "$ID$");
    }
    EXPECT_EQ(rest, 975 + 1);
    EXPECT_EQ(last, 2000);
    query->Release();
}

TEST_F(QueryWalkTest, APreparedBlockYieldsTheSameSelectionAndCounts) {
    TableClient a(path_);
    ASSERT_NE(a.table, nullptr);
    IADOQuery* query = a.Query();
    // The triangular numbers 1, 3, 6, ... 990: the k-th is the k-th record
    // examined after the one before.
    std::vector<LONG> expected;
    for (LONG k = 1; k * (k + 1) / 2 <= 1000; ++k) {
        expected.push_back(k * (k + 1) / 2);
        ASSERT_EQ(query->SelectLong(Text("Num"), expected.back(), expected.back(), k == 1 ? 1 : 2), S_OK);
    }
    ASSERT_EQ(expected.size(), 44u);
    ASSERT_EQ(query->SetMaxFiltered(0), S_OK);
    ASSERT_EQ(query->First(), S_OK);
    for (int i = 2; i <= 17; ++i) ASSERT_EQ(query->Next(), S_OK);
    LetTheServerPrepare();
    // The next block reaches the end of the table; only the record used
    // counts.
    ASSERT_EQ(query->Next(), S_OK);
    EXPECT_EQ(Long(query, "Num"), expected[17]);
    LONG examined = 0;
    ASSERT_EQ(query->GetMaxFiltered(&examined), S_OK);
    EXPECT_EQ(examined, 18);
    // A whole walk, waiting at each block's end, and one without.
    ASSERT_EQ(query->SetMaxFiltered(0), S_OK);
    EXPECT_EQ(WalkIds(query), expected);
    ASSERT_EQ(query->GetMaxFiltered(&examined), S_OK);
    EXPECT_EQ(examined, 44);
    std::vector<LONG> again;
    for (HRESULT hr = query->First(); hr == S_OK; hr = query->Next()) again.push_back(Long(query, "Num"));
    EXPECT_EQ(again, expected);
    query->Release();
}

TEST_F(QueryWalkTest, ACallBetweenBlocksReturnsToTheClientsEntry) {
    TableClient a(path_);
    ASSERT_NE(a.table, nullptr);
    IADOQuery* query = a.Query();
    ASSERT_EQ(query->First(), S_OK);
    for (int i = 2; i <= 17; ++i) ASSERT_EQ(query->Next(), S_OK);
    LetTheServerPrepare();
    // A call on the block's last entry, then Next: the record after it.
    BSTR text = nullptr;
    EXPECT_EQ(query->GetErrorText(&text), S_OK);
    SysFreeString(text);
    ASSERT_EQ(query->Next(), S_OK);
    EXPECT_EQ(Long(query, "$ID$"), 18);
    // A seek from a block's end (a new block of 17 began at 18).
    for (int id = 19; id <= 34; ++id) ASSERT_EQ(query->Next(), S_OK);
    LetTheServerPrepare();
    ASSERT_EQ(query->SeekLong(600), S_OK);
    ASSERT_EQ(query->Next(), S_OK);
    EXPECT_EQ(Long(query, "$ID$"), 601);
    // A call on an entry inside a block the server prepared after.
    for (int id = 602; id <= 605; ++id) ASSERT_EQ(query->Next(), S_OK);
    LetTheServerPrepare();
    EXPECT_EQ(query->GetErrorText(&text), S_OK);
    SysFreeString(text);
    ASSERT_EQ(query->Next(), S_OK);
    EXPECT_EQ(Long(query, "$ID$"), 606);
    // A new walk while a block is prepared starts over.
    for (int id = 607; id <= 618; ++id) ASSERT_EQ(query->Next(), S_OK);
    LetTheServerPrepare();
    std::vector<LONG> ids = WalkIds(query);
    ASSERT_EQ(ids.size(), 1000u);
    for (std::size_t i = 0; i < ids.size(); ++i) ASSERT_EQ(ids[i], static_cast<LONG>(i + 1));
    query->Release();
}

// The lock holder of the next test: a client of its own process (started
// by the test with the database path and a pipe in its environment) that
// takes the table lock, says so and waits to be killed.
TEST(QueryWalkHolder, TakesTheTableLockAndWaits) {
    const char* database = getenv("ORDAVEST_TEST_HOLDER_DB");
    const char* pipeFd = getenv("ORDAVEST_TEST_HOLDER_FD");
    if (database == nullptr || pipeFd == nullptr) GTEST_SKIP() << "run by AKilledClientsTableLockIsFreed";
    ordavest::client::InstallLocalServerActivator();
    TableClient holder(database);
    const char answer = holder.table != nullptr && holder.table->TryTableLock() == S_OK ? 'y' : 'n';
    if (write(atoi(pipeFd), &answer, 1) != 1) _exit(2);
    for (;;) pause();
}

TEST_F(QueryWalkTest, AKilledClientsTableLockIsFreed) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
    environment.push_back("ORDAVEST_TEST_HOLDER_DB=" + path_);
    environment.push_back("ORDAVEST_TEST_HOLDER_FD=" + std::to_string(ready[1]));
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe";
    std::string filter = "--gtest_filter=QueryWalkHolder.TakesTheTableLockAndWaits";
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t child = -1;
    ASSERT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    close(ready[1]);
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    close(ready[0]);
    EXPECT_EQ(answer, 'y');
    {
        TableClient a(path_);
        ASSERT_NE(a.table, nullptr);
        EXPECT_EQ(a.table->TryTableLock(), E_FAIL) << "held by the other client";
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        HRESULT hr = E_FAIL;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while ((hr = a.table->TryTableLock()) != S_OK && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(hr, S_OK);
        a.table->TableUnlock();
    }
}

}  // namespace
