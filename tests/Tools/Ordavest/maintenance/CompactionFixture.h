#pragma once
// A database of one table "T" ("$ID$", a text column "Name" with an index
// of its own) made through the server's engine, with a trace log, recorded
// message boxes and the server's own compaction backends, for the
// compaction tests.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Platform/ado/AdoCompaction.h"
#include "Platform/ado/AdoConnection.h"
#include "Platform/com/Bstr.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "Sources/TraceLog.h"
#include "Tools/Ordavest/database/ADODatabase.h"
#include "Tools/Ordavest/database/ADOEngine.h"
#include "Tools/Ordavest/maintenance/CompactionBackend.h"
#include "tests/Tools/Ordavest/support/ServerTestEnvironment.h"
#include "tests/Tools/Ordavest/support/TestBstr.h"

namespace ordavesttest {

// Makes the table with `rows` records ("$ID$" 0.., Name "Name <id>") and
// deletes the first `deleted`; the database is closed again.
inline void MakeCompactionDatabase(IADOEngine* engine, const std::string& path, int rows, int deleted) {
    IADODatabase* created = nullptr;
    ASSERT_EQ(engine->CreateDatabase(Text(path), &created), S_OK);
    auto* database = static_cast<CADODatabase*>(created);
    IADOTable* table = nullptr;
    ASSERT_EQ(database->AddTable(Text("T"), &table), S_OK);
    ASSERT_EQ(table->AddField(Text("Name"), 0, 50, 1), S_OK);
    platform::ado::Connection* connection = database->Connection();
    ASSERT_EQ(connection->Execute("BEGIN"), S_OK);
    for (int id = 0; id < rows; ++id) {
        ASSERT_EQ(connection->ExecuteBound("INSERT INTO T (\"$ID$\", Name) VALUES (?, ?)",
                                           {platform::ado::FieldValue::Integer(id),
                                            platform::ado::FieldValue::Text("Name " + std::to_string(id))}),
                  S_OK);
    }
    ASSERT_EQ(connection->Execute("COMMIT"), S_OK);
    ASSERT_EQ(connection->ExecuteBound("DELETE FROM T WHERE \"$ID$\" < ?", {platform::ado::FieldValue::Integer(deleted)}),
              S_OK);
    table->Release();
    database->Release();
}

class CompactionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        TraceLog::sf_InitTrace(nullptr, false);
        ASSERT_EQ(CADOEngine::CreateInstance(&engine_), S_OK);
    }
    void TearDown() override {
        SetCompactionBackends(nullptr, nullptr);
        SetCompactionHooks(nullptr);
        engine_->Release();
        EXPECT_EQ(CADOEngine::OpenDatabaseCount(), 0);
        TraceLog::StopLogging(true);
    }

    void MakeDatabase(int rows, int deleted) { ASSERT_NO_FATAL_FAILURE(MakeCompactionDatabase(engine_, path_, rows, deleted)); }
    HRESULT Compact() { return engine_->CompactDatabase(Text(path_)); }
    static std::string Log() { return testsupport::ReadFile(TraceLog::LogFileName()); }
    std::string ErrorText() {
        BSTR text = nullptr;
        EXPECT_EQ(engine_->GetErrorText(&text), S_OK);
        std::string result = platform::com::Cp1252FromBstr(text);
        SysFreeString(text);
        return result;
    }
    // A fresh database, log, backends and boxes.
    void Reset() {
        SetCompactionBackends(nullptr, nullptr);
        SetCompactionHooks(nullptr);
        boxes_.Clear();
        TraceLog::StopLogging(true);
        TraceLog::sf_InitTrace(nullptr, false);
        for (const char* suffix : {"", ".sem", ".struct", ".journal", ".safe", "-comp.mdb", "-wal", "-shm"})
            std::remove((path_ + suffix).c_str());
    }
    // The database opens under its name, is sound, and holds the records
    // `deleted`.. in its table, found through the index of "Name" too.  The
    // open comes first: it is what puts back a database that a stopped
    // compaction left under its safety name.
    void ExpectRows(int rows) {
        IADODatabase* opened = nullptr;
        ASSERT_EQ(engine_->OpenDatabase(Text(path_), &opened), S_OK) << ErrorText();
        auto* database = static_cast<CADODatabase*>(opened);
        EXPECT_EQ(database->CountRecords("T"), rows);
        IADOTable* table = nullptr;
        ASSERT_EQ(database->GetTable(Text("T"), &table), S_OK);
        IADOQuery* query = nullptr;
        ASSERT_EQ(table->CreateQuery(Text("Name"), Text(""), Text(""), Text(""), &query), S_OK);
        if (rows > 0) {
            EXPECT_EQ(query->First(), S_OK);
            BSTR name = nullptr;
            EXPECT_EQ(query->GetStringData(Text("Name"), &name), S_OK);
            EXPECT_EQ(platform::com::Cp1252FromBstr(name).rfind("Name ", 0), 0u);
            SysFreeString(name);
        }
        query->Release();
        table->Release();
        database->Release();
        EXPECT_EQ(platform::ado::CheckIntegrity(path_), S_OK);
    }

    // Answers Retry after letting the database go.
    struct ReleaseOnRetry : platform::MessageBoxBackend {
        explicit ReleaseOnRetry(IADODatabase* database) : held(database) {}
        int Show(HWND, const char*, const char*, UINT) override {
            ++shown;
            if (held != nullptr) held->Release();
            held = nullptr;
            return IDRETRY;
        }
        IADODatabase* held;
        int shown = 0;
    };

    ServerTestEnvironment environment_;
    const std::string path_ = environment_.folder() / "Rera.mdb";
    platform::RecordingMessageBoxes boxes_;
    platform::ScopedMessageBoxBackend installed_{&boxes_};
    IADOEngine* engine_ = nullptr;
};

}  // namespace ordavesttest
