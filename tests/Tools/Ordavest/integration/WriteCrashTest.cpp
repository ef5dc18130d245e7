// A server killed while a client writes records loses nothing it answered:
// a client thread writes records through the library in a loop, the test
// kills the server with SIGKILL once a count of writes was answered, and a
// new server started through the library then finds every answered record
// with its values (the one in flight whole or absent), a sound file, a
// journal of complete entries with one New and one Write per answered record,
// and every table free to lock.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <random>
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
#include "tests/support/TempFolder.h"

namespace {

namespace ado = platform::ado;
using ordavesttest::Text;

// A client of its own connection with the database open.
struct DatabaseClient {
    IADOEngine* engine = nullptr;
    IADODatabase* database = nullptr;

    explicit DatabaseClient(const std::string& path) {
        ordavest::client::ForgetCurrentConnection();
        created = CoCreateInstance(CLSID_ADOEngine, nullptr, CLSCTX_LOCAL_SERVER, IID_IADOEngine,
                                   reinterpret_cast<void**>(&engine));
        if (created != S_OK) return;
        opened = engine->OpenDatabase(Text(path), &database);
        if (opened != S_OK) {
            BSTR text = nullptr;
            engine->GetErrorText(&text);
            error = platform::com::Cp1252FromBstr(text);
            SysFreeString(text);
        }
    }
    HRESULT created = E_FAIL;
    HRESULT opened = E_FAIL;
    std::string error;
    ~DatabaseClient() {
        if (database) database->Release();
        if (engine) engine->Release();
    }
    int32_t ServerPid() { return ordavesttest::ServerPidOf(engine); }
};

std::string Parms(int i) {
    return "t0=\"s\";p0=\"r" + std::to_string(i) + "\";t1=\"i\";p1=" + std::to_string(i) + ";";
}

class WriteCrashTest : public ordavesttest::RegisteredServerTest {
protected:

    // The database with one table per count: "$ID$", Name, Count.
    void MakeDatabase(size_t tables) {
        ado::Connection connection;
        ado::Catalog catalog;
        ASSERT_EQ(catalog.Create(path_, connection), S_OK);
        ado::Tables list;
        ASSERT_EQ(catalog.GetTables(list), S_OK);
        for (size_t t = 0; t < tables; ++t) {
            ASSERT_EQ(ordavesttest::AppendKeyedTable(
                          list, TableName(t), {{"Name", ado::adVarWChar, 30}, {"Count", ado::adInteger, 0}}),
                      S_OK);
        }
        connection.Close();
    }
    static std::string TableName(size_t t) { return "W" + std::to_string(t); }

    // Writes records 1, 2, ... into the table until a call fails; returns
    // the count of answered writes.  The server is killed once `killAfter`
    // writes were answered.
    int WriteUntilKilled(const std::string& table, int killAfter) {
        std::atomic<int> answered{0};
        std::atomic<int32_t> pid{0};
        std::thread writer([&] {
            DatabaseClient client(path_);
            IADOTable* object = nullptr;
            IADOQuery* query = nullptr;
            if (client.database != nullptr && client.database->GetTable(Text(table), &object) == S_OK)
                object->CreateQuery(Text("$ID$"), Text(""), Text(""), Text(""), &query);
            pid = query != nullptr ? client.ServerPid() : -1;
            // Bounded, in case the kill never comes.
            for (int i = 1; query != nullptr && i <= killAfter + 100000; ++i) {
                LONG id = -1;
                if (query->WriteBuffer(1, 1, Text("Name,Count,"), Text(Parms(i)), &id) != S_OK) break;
                answered = i;
            }
            if (query) query->Release();
            if (object) object->Release();
        });
        while (pid == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (pid > 0) {
            while (answered < killAfter) std::this_thread::yield();
            kill(pid, SIGKILL);
        }
        writer.join();
        EXPECT_GT(pid, 0) << "the writer reached no server";
        return answered;
    }

    // The file, read directly: its check, and the table's records in id
    // order as "id:Name:Count".
    std::vector<std::string> Records(const std::string& table, std::string& integrity) {
        ado::Connection connection;
        EXPECT_EQ(connection.Open(path_), S_OK);
        ado::Recordset check;
        EXPECT_EQ(connection.OpenRecordset("PRAGMA integrity_check", {}, check), S_OK);
        ado::FieldValue verdict;
        check.GetCollect("integrity_check", verdict);
        integrity = verdict.bytes;
        ado::Recordset rows;
        EXPECT_EQ(connection.OpenRecordset("SELECT \"$ID$\", Name, Count FROM \"" + table + "\" ORDER BY 1", {}, rows),
                  S_OK);
        std::vector<std::string> records;
        for (; !rows.IsEOF(); rows.MoveNext()) {
            ado::FieldValue id, name, count;
            rows.GetCollect("$ID$", id);
            rows.GetCollect("Name", name);
            rows.GetCollect("Count", count);
            records.push_back(std::to_string(id.integer) + ":" + name.bytes + ":" + std::to_string(count.integer));
        }
        return records;
    }

    // Checks one round: `answered` writes into the table were answered.
    void CheckAfterKill(const std::string& table, int answered, size_t tables) {
        // A new server through the library: every table can be locked.
        int32_t pid = -1;
        {
            DatabaseClient client(path_);
            ASSERT_NE(client.database, nullptr) << std::hex << client.created << " " << client.opened << " "
                                                << client.error;
            for (size_t t = 0; t < tables; ++t) {
                IADOTable* object = nullptr;
                ASSERT_EQ(client.database->GetTable(Text(TableName(t)), &object), S_OK);
                EXPECT_EQ(object->TryTableLock(), S_OK) << TableName(t);
                object->TableUnlock();
                object->Release();
            }
            pid = client.ServerPid();
        }
        // That server ends a quiet second after its client, before the next
        // round's writer starts its own.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (pid > 0 && kill(pid, 0) == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));

        std::string integrity;
        const std::vector<std::string> records = Records(table, integrity);
        EXPECT_EQ(integrity, "ok");
        ASSERT_GE(records.size(), static_cast<size_t>(answered));
        ASSERT_LE(records.size(), static_cast<size_t>(answered) + 1) << "only the write in flight may be more";
        for (size_t k = 0; k < records.size(); ++k) {
            const std::string i = std::to_string(k + 1);
            EXPECT_EQ(records[k], std::to_string(k) + ":r" + i + ":" + i) << "record " << k << " is whole";
        }

        // Every journal record is complete: a time stamp, an entry, CR LF.
        const std::string journal = testsupport::ReadFile(path_ + ".journal");
        ASSERT_TRUE(journal.empty() || (journal.size() >= 2 && journal.compare(journal.size() - 2, 2, "\r\n") == 0));
        std::vector<int> news(records.size() + 2, 0), writes(records.size() + 2, 0);
        const std::string newHead = "New(" + table + ",";
        const std::string writeHead = "Write(" + table + ",";
        for (size_t start = 0; start < journal.size();) {
            const size_t end = journal.find("\r\n", start);
            const std::string line = journal.substr(start, end - start);
            start = end + 2;
            ASSERT_GT(line.size(), 24u) << line;
            ASSERT_EQ(line[4], '-') << line;
            ASSERT_EQ(line[23], ' ') << line;
            const std::string entry = line.substr(24);
            ASSERT_EQ(entry.back(), ')') << line;
            const size_t kind = entry.find('(');
            const std::string head = entry.substr(0, kind);
            ASSERT_TRUE(head == "New" || head == "Write") << line;
            if (entry.rfind(newHead, 0) == 0) {
                const size_t id = std::stoul(entry.substr(newHead.size()));
                ASSERT_LT(id, records.size()) << "journalled only what is stored: " << line;
                ++news[id];
            } else if (entry.rfind(writeHead, 0) == 0) {
                const size_t id = std::stoul(entry.substr(writeHead.size()));
                ASSERT_LT(id, records.size()) << "journalled only what is stored: " << line;
                const std::string i = std::to_string(id + 1);
                EXPECT_EQ(entry, writeHead + std::to_string(id) + ",$ID$=" + std::to_string(id) + ",Count=" + i +
                                     ",Name=\"r" + i + "\")");
                ++writes[id];
            }
        }
        for (size_t id = 0; id < records.size(); ++id) {
            const int expected = id < static_cast<size_t>(answered) ? 1 : news[id];
            EXPECT_EQ(news[id], expected) << "New of record " << id;
            EXPECT_EQ(writes[id], expected) << "Write of record " << id;
        }
    }

    ordavesttest::ServerTestEnvironment environment_;
    const std::string path_ = environment_.folder() / "Crash.db";
};

TEST_F(WriteCrashTest, AnsweredWritesSurviveAKilledServer) {
    std::vector<int> counts = {1, 2, 17, 100, 1000};
    constexpr unsigned kSeed = 20261215;
    std::mt19937 random(kSeed);
    for (int n = 0; n < 3; ++n) counts.push_back(static_cast<int>(random() % 400) + 1);
    MakeDatabase(counts.size());
    for (size_t t = 0; t < counts.size(); ++t) {
        SCOPED_TRACE("seed " + std::to_string(kSeed) + ", kill after " + std::to_string(counts[t]) + " writes");
        const int answered = WriteUntilKilled(TableName(t), counts[t]);
        ASSERT_GE(answered, counts[t]);
        CheckAfterKill(TableName(t), answered, counts.size());
        if (HasFatalFailure()) return;
    }
}

}  // namespace
