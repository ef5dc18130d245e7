// A server killed in the middle of filling a new column loses only the open
// chunk: the column exists, every committed chunk of 128 records holds the
// value, the rest holds nothing, and the journal names only committed
// records, each on a whole line.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "Interfaces/Ordavest.h"
#include "Platform/ado/AdoConnection.h"
#include "Platform/com/Bstr.h"
#include "Platform/com/ClassRegistry.h"
#include "Platform/com/LocalServer.h"
#include "Tools/Ordavest/client/OrdavestClient.h"
#include "tests/Tools/Ordavest/integration/RegisteredServerTest.h"
#include "tests/Tools/Ordavest/integration/ServerProgram.h"
#include "tests/Tools/Ordavest/support/ServerTestEnvironment.h"
#include "tests/Tools/Ordavest/support/TestBstr.h"

namespace {

using ordavesttest::Text;
namespace ado = platform::ado;

constexpr int kFillRows = 1000;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class FillCrashTest : public ordavesttest::RegisteredServerTest {
protected:
    void SetUp() override {
        RegisteredServerTest::SetUp();
        if (HasFatalFailure()) return;
        path_ = environment_.folder() / "Crash.db";
    }

    IADOEngine* NewEngine() {
        IADOEngine* engine = nullptr;
        EXPECT_EQ(CoCreateInstance(CLSID_ADOEngine, nullptr, CLSCTX_LOCAL_SERVER, IID_IADOEngine,
                                   reinterpret_cast<void**>(&engine)),
                  S_OK);
        return engine;
    }

    ordavesttest::ServerTestEnvironment environment_;
    std::string path_;
};

TEST_F(FillCrashTest, AKillDuringAddFieldLongInitKeepsWholeChunks) {
    IADOEngine* engine = NewEngine();
    ASSERT_NE(engine, nullptr);
    const int32_t pid = ordavesttest::ServerPidOf(engine);
    ASSERT_GT(pid, 0);
    IADODatabase* database = nullptr;
    ASSERT_EQ(engine->CreateDatabase(Text(path_), &database), S_OK);
    IADOTable* table = nullptr;
    ASSERT_EQ(database->AddTable(Text("T"), &table), S_OK);
    ASSERT_EQ(database->ExecSQL(Text("WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i < " +
                                     std::to_string(kFillRows - 1) + ") INSERT INTO T (\"$ID$\") SELECT i FROM c")),
              S_OK);

    // The fill runs in the server while this thread watches the journal and
    // kills the server as soon as the first chunk is journaled.
    std::thread fill([table] { table->AddFieldLongInit(Text("Count"), 1, 0, 0, 7); });
    const std::string journalPath = path_ + ".journal";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ReadAll(journalPath).find("Write(T,") == std::string::npos && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    fill.join();
    table->Release();
    database->Release();
    engine->Release();
    ordavest::client::ForgetCurrentConnection();

    // A new server opens the database (recovering its write-ahead log).
    IADOEngine* fresh = NewEngine();
    ASSERT_NE(fresh, nullptr);
    const int32_t second = ordavesttest::ServerPidOf(fresh);
    EXPECT_NE(second, pid);
    IADODatabase* reopened = nullptr;
    ASSERT_EQ(fresh->OpenDatabase(Text(path_), &reopened), S_OK);

    ado::Connection connection;
    ASSERT_EQ(connection.Open(path_), S_OK);
    ado::Recordset check;
    ASSERT_EQ(connection.OpenRecordset("PRAGMA integrity_check", {}, check), S_OK);
    ado::FieldValue ok;
    check.GetCollect(check.GetFieldName(0), ok);
    EXPECT_EQ(ok.bytes, "ok");

    // The filled records are whole chunks at the start of the "$ID$" order.
    ado::Recordset rows;
    ASSERT_EQ(connection.OpenRecordset("SELECT \"$ID$\" AS id, Count AS c FROM T ORDER BY \"$ID$\"", {}, rows), S_OK);
    std::set<int64_t> filled;
    int64_t firstNull = -1;
    for (; !rows.IsEOF(); rows.MoveNext()) {
        ado::FieldValue id, count;
        rows.GetCollect("id", id);
        rows.GetCollect("c", count);
        if (count.IsNull()) {
            if (firstNull < 0) firstNull = id.integer;
            continue;
        }
        EXPECT_EQ(count.integer, 7) << id.integer;
        EXPECT_LT(firstNull, 0) << "record " << id.integer << " filled after the unfilled " << firstNull;
        filled.insert(id.integer);
    }
    EXPECT_TRUE(filled.size() % 128 == 0 || filled.size() == static_cast<size_t>(kFillRows)) << filled.size();
    EXPECT_GE(filled.size(), 128u);
    RecordProperty("filled", static_cast<int>(filled.size()));

    // Every journal line is whole; Write lines name committed records only.
    const std::string journal = ReadAll(journalPath);
    ASSERT_TRUE(journal.empty() || journal.substr(journal.size() - 2) == "\r\n");
    const std::regex write(R"(Write\(T,(\d+),Count=7\)\r\n)");
    size_t lines = 0;
    for (auto it = std::sregex_iterator(journal.begin(), journal.end(), write); it != std::sregex_iterator(); ++it) {
        ++lines;
        EXPECT_TRUE(filled.count(std::stoll((*it)[1].str())) == 1) << (*it)[0].str();
    }
    // The kill may fall while a committed chunk is being journaled.
    EXPECT_GE(lines, 1u);
    EXPECT_LE(lines, filled.size());
    EXPECT_NE(ReadAll(path_ + ".struct").find("~TABLE(T):FIELD(Count,1,0,0)"), std::string::npos);

    reopened->Release();
    fresh->Release();
}

}  // namespace
