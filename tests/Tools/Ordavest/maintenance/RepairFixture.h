#pragma once
// A damaged-database fixture for the repair tests: "Rera.mdb" made through
// the database layer with tables of "$ID$", Name (text 50, indexed), Count
// (long) and Key (GUID), and a structure file of its own naming them; the
// repair runs in this process through the server's engine, with a trace
// log, recorded message boxes and the quit message it posts taken off the
// thread's queue.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Platform/ado/AdoCatalog.h"
#include "Platform/ado/AdoConnection.h"
#include "Platform/com/Bstr.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "Platform/ui/Messages.h"
#include "Sources/TraceLog.h"
#include "Tools/Ordavest/database/ADOEngine.h"
#include "Tools/Ordavest/maintenance/RepairHooks.h"
#include "Tools/Ordavest/process/ServerModule.h"
#include "Tools/Ordavest/restartfile/RepairStatus.h"
#include "tests/Tools/Ordavest/support/ServerTestEnvironment.h"
#include "tests/Tools/Ordavest/support/TestBstr.h"

namespace ordavesttest {

// One record as the repair must carry it.
struct RepairRow {
    int id = 0;
    std::string name;
    int count = 0;
    std::string key;
    bool operator==(const RepairRow&) const = default;
};

inline std::string KeyFor(int table, int id) {
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-0000-4000-8000-%012X}", static_cast<unsigned>(table),
                  static_cast<unsigned>(id));
    return text;
}

// The rows the fixture writes into table number `table` (from 1): ids 10,
// 13, 16 ... (the records' own ids, not their places).
inline std::vector<RepairRow> SourceRows(int table, int rows) {
    std::vector<RepairRow> result;
    for (int i = 0; i < rows; ++i) {
        const int id = 10 + 3 * i;
        result.push_back({id, "Name " + std::to_string(table) + "-" + std::to_string(i), i, KeyFor(table, id)});
    }
    return result;
}

// Makes the database at `path` with the tables (name, rows) and writes its
// structure file.
inline void MakeRepairSource(const std::string& path, const std::vector<std::pair<std::string, int>>& tables) {
    namespace ado = platform::ado;
    ado::Connection connection;
    ado::Catalog catalog;
    ASSERT_EQ(catalog.Create(path, connection), S_OK);
    ado::Tables list;
    ASSERT_EQ(catalog.GetTables(list), S_OK);
    std::string structure;
    for (std::size_t t = 0; t < tables.size(); ++t) {
        const std::string& name = tables[t].first;
        ado::Table table;
        table.PutName(name);
        table.GetColumns().Append("$ID$", ado::adInteger, 0);
        table.GetColumns().Append("Name", ado::adVarWChar, 50);
        table.GetColumns().Append("Count", ado::adInteger, 0);
        table.GetColumns().Append("Key", ado::adGUID, 0);
        ado::Index key;
        key.Name = "PrimaryKey";
        key.PrimaryKey = key.Unique = true;
        key.Columns.push_back({"$ID$", false});
        table.GetIndexes().Append(key);
        ASSERT_EQ(list.Append(table), S_OK);
        structure += "TABLE(" + name + ")\r\n~TABLE(" + name + "):FIELD(Name,0,50,1)\r\n~TABLE(" + name +
                     "):FIELD(Count,1,0,0)\r\n~TABLE(" + name + "):FIELD(Key,5,0,0)\r\n";
        ASSERT_EQ(connection.Execute("BEGIN"), S_OK);
        for (const RepairRow& row : SourceRows(static_cast<int>(t) + 1, tables[t].second)) {
            ASSERT_EQ(connection.ExecuteBound("INSERT INTO \"" + name + "\" (\"$ID$\", Name, Count, Key) VALUES (?, ?, ?, ?)",
                                              {ado::FieldValue::Integer(row.id), ado::FieldValue::Text(row.name),
                                               ado::FieldValue::Integer(row.count), ado::FieldValue::Text(row.key)}),
                      S_OK);
        }
        ASSERT_EQ(connection.Execute("COMMIT"), S_OK);
    }
    connection.Close();
    FILE* file = std::fopen((path + ".struct").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(structure.data(), 1, structure.size(), file);
    std::fclose(file);
}

// The rows of a table of the database at `path`, in "$ID$" order; the
// table's absence fails the test.
inline std::vector<RepairRow> ReadRepairRows(const std::string& path, const std::string& table) {
    namespace ado = platform::ado;
    std::vector<RepairRow> rows;
    ado::Connection connection;
    EXPECT_EQ(connection.Open(path), S_OK);
    ado::Recordset records;
    EXPECT_EQ(connection.OpenRecordset("SELECT \"$ID$\", Name, Count, Key FROM \"" + table + "\" ORDER BY \"$ID$\"",
                                       {}, records),
              S_OK)
        << table;
    for (HRESULT hr = records.MoveFirst(); hr == S_OK && !records.IsEOF(); hr = records.MoveNext()) {
        ado::FieldValue id, name, count, key;
        records.GetCollect("$ID$", id);
        records.GetCollect("Name", name);
        records.GetCollect("Count", count);
        records.GetCollect("Key", key);
        rows.push_back({static_cast<int>(id.integer), name.bytes, static_cast<int>(count.integer), key.bytes});
    }
    connection.Close();
    return rows;
}

// Whether the database at `path` has a table of that name.
inline bool HasTable(const std::string& path, const std::string& table) {
    namespace ado = platform::ado;
    ado::Connection connection;
    if (FAILED(connection.Open(path))) return false;
    ado::Recordset records;
    connection.OpenRecordset("SELECT name FROM sqlite_schema WHERE type = 'table' AND name = ?",
                             {ado::FieldValue::Text(table)}, records);
    const bool found = !records.IsEOF();
    connection.Close();
    return found;
}

struct RestartPoint {
    int table = 0, record = 0, reserved = 0, quanta = 0;
    bool operator==(const RestartPoint&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const RestartPoint& point) {
    return out << "(" << point.table << ", " << point.record << ", " << point.reserved << ", " << point.quanta << ")";
}

inline std::ostream& operator<<(std::ostream& out, const RepairRow& row) {
    return out << row.id << " " << row.name << " " << row.count << " " << row.key;
}

class RepairFixture : public ::testing::Test {
protected:
    void SetUp() override {
        TraceLog::sf_InitTrace(nullptr, false);
        ASSERT_EQ(CADOEngine::CreateInstance(&engine_), S_OK);
    }
    void TearDown() override {
        SetRepairHooks(nullptr);
        TakeQuits();
        ordavest::dwShutdownPause.store(1000);
        engine_->Release();
        EXPECT_EQ(CADOEngine::OpenDatabaseCount(), 0);
        TraceLog::StopLogging(true);
    }

    // The standard source: tables of 300, 0 and 5 records.
    void MakeSource(const std::vector<std::pair<std::string, int>>& tables = {{"Alpha", 300}, {"Beta", 0},
                                                                               {"Gamma", 5}}) {
        ASSERT_NO_FATAL_FAILURE(MakeRepairSource(path_, tables));
    }

    // One run; the quit messages it posted are counted and taken.
    HRESULT Repair() {
        const HRESULT hr = engine_->RepairDatabase(Text(path_));
        quits_ = TakeQuits();
        return hr;
    }
    static int TakeQuits() {
        int quits = 0;
        MSG message{};
        while (PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) ++quits;
        return quits;
    }

    RestartPoint Point() const {
        RestartPoint point;
        ReadRepairStatus(path_.c_str(), &point.table, &point.record, &point.reserved, &point.quanta);
        return point;
    }
    void SetPoint(int table, int record, int quanta = -1) { WriteRepairStatus(path_.c_str(), table, record, 0, quanta); }
    std::vector<RepairRow> Target(const std::string& table) const { return ReadRepairRows(target_, table); }
    static std::string Log() { return testsupport::ReadFile(TraceLog::LogFileName()); }
    // The log's lines from the last banner on (this run's).
    static std::string LastRunLog() {
        const std::string log = Log();
        const std::size_t at = log.rfind("################ Repairing Database");
        return at == std::string::npos ? log : log.substr(at);
    }
    // A fresh log for the next run.
    static void NewLog() {
        TraceLog::StopLogging(true);
        TraceLog::sf_InitTrace(nullptr, false);
    }
    // The run's old copies, by name.
    std::vector<std::string> OldCopies() const {
        std::vector<std::string> copies;
        for (const auto& entry : std::filesystem::directory_iterator(environment_.folder().path())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("Rera.mdb.old", 0) == 0 && name.size() == std::string("Rera.mdb.old").size() + 8)
                copies.push_back(entry.path().string());
        }
        return copies;
    }

    ServerTestEnvironment environment_;
    const std::string path_ = environment_.folder() / "Rera.mdb";
    const std::string target_ = path_ + ".new";
    platform::RecordingMessageBoxes boxes_;
    platform::ScopedMessageBoxBackend installed_{&boxes_};
    IADOEngine* engine_ = nullptr;
    int quits_ = 0;
};

// Hooks answering from a function of the step and how often it was met
// (from 1).
class RepairHooksFrom : public RepairHooks {
public:
    template <typename Answer>
    explicit RepairHooksFrom(Answer answer) : answer_(std::move(answer)) {}
    int At(RepairStep step) override { return answer_(step, ++met_[static_cast<int>(step)]); }

private:
    std::function<int(RepairStep, int)> answer_;
    int met_[32] = {};
};

}  // namespace ordavesttest
