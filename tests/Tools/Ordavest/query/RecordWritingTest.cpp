// Record writing of query objects over the real database layer: WriteBuffer's
// whole sequence and its parameter texts, new records and the "$ID$"
// counter, removal, the journal entries of each, the table lock around
// writes, and the repair mark of refused writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/ado/AdoCatalog.h"
#include "Platform/ado/AdoConnection.h"
#include "Platform/ado/AdoLogCheckpointer.h"
#include "Platform/ado/AdoRecordCursor.h"
#include "Tools/Ordavest/database/ADODatabase.h"
#include "Tools/Ordavest/database/ADOEngine.h"
#include "Tools/Ordavest/query/ADOQuery.h"
#include "Tools/Ordavest/database/ADOTable.h"
#include "Tools/Ordavest/restartfile/RepairStatus.h"
#include "tests/Tools/Ordavest/support/ServerTestEnvironment.h"
#include "tests/Tools/Ordavest/support/TestBstr.h"
#include "tests/Tools/Ordavest/support/TestDatabase.h"

namespace {

namespace ado = platform::ado;
using ordavesttest::Text;
using testsupport::ReadFile;

class RecordWritingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ordavesttest::CreateEngineAndDatabase(path_, engine_, database_));
        // T: Name text, Count long, Key GUID (unique).
        IADOTable* table = nullptr;
        ASSERT_EQ(database_->AddTable(Text("T"), &table), S_OK);
        table_ = static_cast<CADOTable*>(table);
        ado::Catalog catalog;
        ASSERT_EQ(catalog.PutActiveConnection(database_->Connection()), S_OK);
        ado::Tables tables;
        ASSERT_EQ(catalog.GetTables(tables), S_OK);
        ado::Table item;
        ASSERT_EQ(tables.GetItem("T", item), S_OK);
        ASSERT_EQ(item.GetColumns().Append("Name", ado::adVarWChar, 30), S_OK);
        ASSERT_EQ(item.GetColumns().Append("Count", ado::adInteger, 0), S_OK);
        ASSERT_EQ(item.GetColumns().Append("Key", ado::adGUID, 0), S_OK);
        ASSERT_EQ(item.GetIndexes().Append({"Key", false, true, {{"Key", false}}}), S_OK);
    }
    void TearDown() override {
        table_->Release();
        if (database_ != nullptr) database_->Release();
        engine_->Release();
        EXPECT_EQ(CADOEngine::OpenDatabaseCount(), 0);
    }

    IADOQuery* Query() {
        IADOQuery* query = nullptr;
        EXPECT_EQ(table_->CreateQuery(Text("$ID$"), Text(""), Text(""), Text(""), &query), S_OK);
        return query;
    }
    void Sql(const std::string& sql) { ASSERT_EQ(database_->ExecSQL(Text(sql)), S_OK) << sql; }
    // The restart file beside the database ("" when there is none).
    std::string RestartFile() const { return ReadFile(path_ + ".status"); }
    // The journal's entries without their time stamps and line ends.
    std::vector<std::string> Journal() const {
        std::vector<std::string> entries;
        const std::string text = ReadFile(path_ + ".journal");
        size_t start = 0;
        while (start < text.size()) {
            const size_t end = text.find("\r\n", start);
            const std::string line = text.substr(start, end - start);
            entries.push_back(line.size() > 24 ? line.substr(24) : line);
            if (end == std::string::npos) break;
            start = end + 2;
        }
        return entries;
    }
    // The rows of T in "$ID$" order as "id:Name:Count".
    std::vector<std::string> Rows() {
        ado::Recordset rows;
        EXPECT_EQ(database_->Connection()->OpenRecordset("SELECT \"$ID$\", Name, Count FROM T ORDER BY 1", {}, rows),
                  S_OK);
        std::vector<std::string> out;
        for (; !rows.IsEOF(); rows.MoveNext()) {
            ado::FieldValue id, name, count;
            rows.GetCollect("$ID$", id);
            rows.GetCollect("Name", name);
            rows.GetCollect("Count", count);
            out.push_back(std::to_string(id.integer) + ":" + name.bytes + ":" +
                          (count.IsNull() ? "null" : std::to_string(count.integer)));
        }
        return out;
    }
    static LONG Long(IADOQuery* query, const char* field) {
        LONG value = -99;
        EXPECT_EQ(query->GetLongData(Text(field), &value), S_OK) << field;
        return value;
    }

    ordavesttest::ServerTestEnvironment environment_;
    const std::string path_ = environment_.folder() / "W.db";
    IADOEngine* engine_ = nullptr;
    CADODatabase* database_ = nullptr;
    CADOTable* table_ = nullptr;
};

TEST_F(RecordWritingTest, WriteBufferAddsJournalsAndUnlocks) {
    IADOQuery* query = Query();
    LONG id = -5;
    EXPECT_EQ(query->WriteBuffer(1, 1, Text("Name,Count,"), Text("t0=\"s\";p0=\"x\";t1=\"i\";p1=5;"), &id), S_OK);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"0:x:5"}));
    EXPECT_EQ(Journal(), (std::vector<std::string>{"New(T,0)", "Write(T,0,$ID$=0,Count=5,Name=\"x\")"}));
    EXPECT_EQ(table_->TryTableLock(), S_OK) << "the query's lock is released";
    EXPECT_EQ(table_->TableUnlock(), S_OK);

    // The next record takes the next id; a GUID field is written as given.
    EXPECT_EQ(query->WriteBuffer(1, 1, Text("Name,Key,"),
                                 Text("t0=\"s\";p0=\"y\";t1=\"g\";p1=\"{0123abcd-0000-0000-0000-00000000000f}\";"), &id),
              S_OK);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(Journal().back(), "Write(T,1,$ID$=1,Key={0123ABCD-0000-0000-0000-00000000000F},Name=\"y\")");
    query->Release();
}

TEST_F(RecordWritingTest, WriteBufferWhileAnotherHoldsTheLockChangesNothing) {
    IADOQuery* holder = Query();
    IADOQuery* query = Query();
    ASSERT_EQ(holder->TryTableLock(), S_OK);
    LONG id = -5;
    EXPECT_EQ(query->WriteBuffer(1, 1, Text("Name,"), Text("t0=\"s\";p0=\"x\";"), &id),
              static_cast<HRESULT>(0x80040001u));
    EXPECT_EQ(id, -5);
    EXPECT_TRUE(Rows().empty());
    EXPECT_TRUE(Journal().empty());
    // Its unlock does not release the holder's lock.
    EXPECT_EQ(query->TableUnlock(), S_OK);
    EXPECT_EQ(query->TryTableLock(), E_FAIL);
    holder->Release();
    EXPECT_EQ(query->TryTableLock(), S_OK) << "an ending query gives its lock up";
    query->Release();
}

TEST_F(RecordWritingTest, WriteBufferParameterTexts) {
    struct Case {
        const char* fields;
        const char* parms;
        const char* row;    // "Name:Count" of the new record
        const char* write;  // its Write entry
    };
    const Case cases[] = {
        // An unknown type letter, a missing type and a number without its
        // value skip their fields.
        {"Name,Count,", "t0=\"s\";p0=\"a\";t1=\"x\";p1=5;", "a:0", "Write(T,0,$ID$=0,Name=\"a\")"},
        {"Name,Count,", "t0=\"s\";p0=\"b\";p1=5;", "b:0", "Write(T,1,$ID$=1,Name=\"b\")"},
        {"Name,Count,", "t0=\"s\";p0=\"c\";t1=\"i\";", "c:0", "Write(T,2,$ID$=2,Name=\"c\")"},
        // Only the type's first letter counts; a last name without its comma
        // is a name too.
        {"Name,Count", "t0=\"string\";p0=\"d\";t1=\"int\";p1=-7;", "d:-7", "Write(T,3,$ID$=3,Count=-7,Name=\"d\")"},
        // Quoted texts keep their escapes in the journal.
        {"Name,", "t0=\"s\";p0=\"e\\\"f\";", "e\"f:0", "Write(T,4,$ID$=4,Name=\"e\\\"f\")"},
    };
    IADOQuery* query = Query();
    for (const Case& c : cases) {
        LONG id = -1;
        ASSERT_EQ(query->WriteBuffer(1, 1, Text(c.fields), Text(c.parms), &id), S_OK) << c.parms;
        EXPECT_EQ(Rows().back(), std::to_string(id) + ":" + c.row) << c.parms;
        EXPECT_EQ(Journal().back(), c.write) << c.parms;
    }
    query->Release();
}

TEST_F(RecordWritingTest, WriteBufferFailuresUnlockAndReport) {
    IADOQuery* query = Query();
    LONG id = -1;
    // A malformed GUID fails its assignment: nothing is written after the
    // blank new record, which stays, and the lock is given back.
    EXPECT_EQ(query->WriteBuffer(1, 1, Text("Key,"), Text("t0=\"g\";p0=\"nope\";"), &id), E_INVALIDARG);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"0::0"}));
    EXPECT_EQ(Journal(), (std::vector<std::string>{"New(T,0)"}));
    EXPECT_EQ(table_->TryTableLock(), S_OK);
    table_->TableUnlock();

    // A write the unique index refuses: E_FAIL, no Write entry (the
    // provider's error is journalled), the edits dropped, a repair marked
    // once with the database's path, the lock free.
    const char* key = "t0=\"g\";p0=\"{0123ABCD-0000-0000-0000-00000000000F}\";";
    ASSERT_EQ(query->WriteBuffer(1, 1, Text("Key,"), Text(key), &id), S_OK);
    EXPECT_EQ(query->WriteBuffer(1, 1, Text("Key,"), Text(key), &id), E_FAIL);
    std::vector<std::string> journal = Journal();
    ASSERT_EQ(journal.size(), 5u);
    // The provider's error is journalled at once, the call's entries after
    // its commit.
    EXPECT_EQ(journal[3].rfind("Error(\"Error: 80004005", 0), 0u) << journal[3];
    EXPECT_EQ(journal[4], "New(T," + std::to_string(id) + ")");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"0::0", "1::0", "2::0"})) << "the blank new record stays";
    EXPECT_EQ(RestartFile(), "1 0 0 -1 ");
    EXPECT_EQ(table_->TryTableLock(), S_OK);
    table_->TableUnlock();
    LONG status = 0;
    EXPECT_EQ(query->HasValidBuffer(&status), S_OK);
    EXPECT_EQ(status, ado::adRecUnmodified) << "the refused edits are dropped";

    // A new record the file refuses (its empty name under a unique index):
    // E_FAIL, no New entry, a repair marked.
    Sql("UPDATE T SET Name = 'n' || \"$ID$\"");
    {
        ado::Catalog catalog;
        ASSERT_EQ(catalog.PutActiveConnection(database_->Connection()), S_OK);
        ado::Tables tables;
        ASSERT_EQ(catalog.GetTables(tables), S_OK);
        ado::Table item;
        ASSERT_EQ(tables.GetItem("T", item), S_OK);
        ASSERT_EQ(item.GetIndexes().Append({"Name", false, true, {{"Name", false}}}), S_OK);
    }
    ASSERT_EQ(query->NewRecord(), S_OK);
    journal = Journal();
    ASSERT_EQ(std::remove((path_ + ".status").c_str()), 0);
    EXPECT_EQ(query->NewRecord(), E_FAIL);
    EXPECT_EQ(RestartFile(), "1 0 0 -1 ");
    const std::vector<std::string> after = Journal();
    ASSERT_GT(after.size(), journal.size());
    for (size_t i = journal.size(); i < after.size(); ++i) EXPECT_EQ(after[i].rfind("Error(", 0), 0u) << after[i];
    query->Release();
}

TEST_F(RecordWritingTest, WriteBufferInternalNeedsTheLock) {
    Sql("INSERT INTO T (\"$ID$\", Name, Count) VALUES (4, 'a', 1)");
    IADOQuery* query = Query();
    ASSERT_EQ(query->First(), S_OK);
    ASSERT_EQ(query->SetLongData(Text("Count"), 2), S_OK);
    EXPECT_EQ(query->WriteBufferInternal(), E_FAIL);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"4:a:1"}));
    EXPECT_TRUE(Journal().empty());

    // With the lock the pending edit is written, under the record's id.
    ASSERT_EQ(query->TryTableLock(), S_OK);
    EXPECT_EQ(query->WriteBufferInternal(), S_OK);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"4:a:2"}));
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Write(T,4,Count=2)"}));
    // The journal's fields were written once: a second write lists none.
    EXPECT_EQ(query->WriteBufferInternal(), S_OK);
    EXPECT_EQ(Journal().back(), "Write(T,4)");
    EXPECT_EQ(query->TableUnlock(), S_OK);
    query->Release();
}

TEST_F(RecordWritingTest, NewRecordStoresAtOnceWithTheNextId) {
    Sql("INSERT INTO T (\"$ID$\", Name, Count) VALUES (1, 'a', 1), (2, 'b', 2)");
    table_->TableInfo()->SetNextID(-1);
    IADOQuery* query = Query();
    ASSERT_EQ(query->NewRecord(), S_OK);
    EXPECT_EQ(Long(query, "$ID$"), 3);
    EXPECT_EQ(Long(query, "Count"), 0) << "fields start at their type's default";
    BSTR key = nullptr;
    ASSERT_EQ(query->GetGUIDData(Text("Key"), &key), S_OK);
    EXPECT_EQ(SysStringLen(key), 38u);
    SysFreeString(key);
    LONG status = 0;
    EXPECT_EQ(query->HasValidBuffer(&status), S_OK);
    EXPECT_EQ(status, ado::adRecUnmodified);
    // First discards nothing: the record is stored.
    ASSERT_EQ(query->First(), S_OK);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1:a:1", "2:b:2", "3::0"}));
    EXPECT_EQ(Journal(), (std::vector<std::string>{"New(T,3)"}));

    // Records added behind the counter's back (another process): the stored
    // id is refused once, the counter read again from the table.
    Sql("INSERT INTO T (\"$ID$\", Name, Count) VALUES (4, 'd', 4), (5, 'e', 5)");
    EXPECT_EQ(table_->TableInfo()->PeekNextID(), 4);
    ASSERT_EQ(query->NewRecord(), S_OK);
    EXPECT_EQ(Long(query, "$ID$"), 6);
    EXPECT_EQ(Journal().back(), "New(T,6)");
    EXPECT_EQ(RestartFile(), "");

    // Without journal: the record, no entry.
    auto* internal = static_cast<CADOQuery*>(query);
    ASSERT_EQ(internal->NewRecord(false), S_OK);
    EXPECT_EQ(Long(query, "$ID$"), 7);
    EXPECT_EQ(Rows().back(), "7::0");
    EXPECT_EQ(Journal().back(), "New(T,6)");
    query->Release();
}

// WriteBuffer's new record whose id was taken behind the counter's back:
// the call answers the next free id, stored and journalled under it, as a
// NewRecord and a write would; nothing of the refused attempt shows (no
// error entry, no repair mark, no record).
TEST_F(RecordWritingTest, WriteBufferTakesTheNextIdWhenItsIdIsTaken) {
    IADOQuery* query = Query();
    LONG id = -1;
    ASSERT_EQ(query->WriteBuffer(1, 1, Text("Name,"), Text("t0=\"s\";p0=\"a\";"), &id), S_OK);
    ASSERT_EQ(id, 0);
    Sql("INSERT INTO T (\"$ID$\", Name, Count) VALUES (1, 'b', 1), (2, 'c', 2)");
    ASSERT_EQ(query->WriteBuffer(1, 1, Text("Name,Count,"), Text("t0=\"s\";p0=\"d\";t1=\"i\";p1=4;"), &id), S_OK);
    EXPECT_EQ(id, 3);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"0:a:0", "1:b:1", "2:c:2", "3:d:4"}));
    EXPECT_EQ(Journal(), (std::vector<std::string>{"New(T,0)", "Write(T,0,$ID$=0,Name=\"a\")", "New(T,3)",
                                                   "Write(T,3,$ID$=3,Count=4,Name=\"d\")"}));
    EXPECT_EQ(RestartFile(), "");
    BSTR error = nullptr;
    ASSERT_EQ(query->GetErrorText(&error), S_OK);
    EXPECT_EQ(SysStringLen(error), 0u) << "no failure reported";
    SysFreeString(error);
    EXPECT_EQ(Long(query, "$ID$"), 3) << "the stored record is current";
    query->Release();
}

// Reopening the recordset (a refused index change) drops the pending edits
// with the fields and id the next write would journal: that write is the
// current record's alone.
TEST_F(RecordWritingTest, AReopenForgetsTheJournalledFieldsAndId) {
    Sql("INSERT INTO T (\"$ID$\", Name, Count) VALUES (1, 'a', 1)");
    table_->TableInfo()->SetNextID(-1);
    IADOQuery* query = Query();
    ASSERT_EQ(query->TryTableLock(), S_OK);
    ASSERT_EQ(query->NewRecord(), S_OK);
    ASSERT_EQ(query->SetLongData(Text("Count"), 9), S_OK);
    EXPECT_NE(query->SetIndex(Text("Nope"), Text(""), Text(""), Text("")), S_OK);
    ASSERT_EQ(query->First(), S_OK);
    ASSERT_EQ(query->SetLongData(Text("Count"), 5), S_OK);
    EXPECT_EQ(query->WriteBufferInternal(), S_OK);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1:a:5", "2::0"}));
    EXPECT_EQ(Journal(), (std::vector<std::string>{"New(T,2)", "Write(T,1,Count=5)"}));
    query->TableUnlock();
    query->Release();
}

// A new record refused twice (a unique name the cleared record repeats):
// the call fails and marks the repair, and the add, dropped by the next
// move, goes back to the table's first record, wherever the query stood.
TEST_F(RecordWritingTest, ARefusedNewRecordGoesBackToTheFirstRecord) {
    Sql("INSERT INTO T (\"$ID$\", Name, Count) VALUES (1, '', 1), (2, 'b', 2), (3, 'c', 3)");
    Sql("CREATE UNIQUE INDEX NameOnce ON T (Name)");
    table_->TableInfo()->SetNextID(-1);
    IADOQuery* query = Query();
    ASSERT_EQ(query->First(), S_OK);
    ASSERT_EQ(query->Next(), S_OK);
    ASSERT_EQ(query->Next(), S_OK);
    ASSERT_EQ(Long(query, "$ID$"), 3);
    EXPECT_EQ(query->NewRecord(), E_FAIL);
    EXPECT_NE(RestartFile(), "");
    EXPECT_EQ(Long(query, "Count"), 0) << "the add stays open, cleared";
    ASSERT_EQ(query->Next(), S_OK);
    EXPECT_EQ(Long(query, "$ID$"), 2);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1::1", "2:b:2", "3:c:3"}));
    query->Release();
}

TEST_F(RecordWritingTest, EditsAreDroppedByNavigationAndUnlock) {
    Sql("INSERT INTO T (\"$ID$\", Name, Count) VALUES (1, 'a', 1), (2, 'b', 2)");
    IADOQuery* query = Query();
    ASSERT_EQ(query->First(), S_OK);
    ASSERT_EQ(query->TryTableLock(), S_OK);
    ASSERT_EQ(query->SetLongData(Text("Count"), 9), S_OK);
    LONG status = 0;
    EXPECT_EQ(query->HasValidBuffer(&status), S_OK);
    EXPECT_EQ(status, ado::adRecModified);
    ASSERT_EQ(query->Next(), S_OK);
    ASSERT_EQ(query->SetLongData(Text("Count"), 8), S_OK);
    EXPECT_EQ(query->TableUnlock(), S_OK);
    ASSERT_EQ(query->TryTableLock(), S_OK);
    EXPECT_EQ(query->WriteBufferInternal(), S_OK);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1:a:1", "2:b:2"}));
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Write(T,2)"})) << "the dropped fields are not journalled";
    query->TableUnlock();
    query->Release();
}

TEST_F(RecordWritingTest, RemoveRecordJournalsWhatWasDeleted) {
    Sql("INSERT INTO T (\"$ID$\", Name, Count) VALUES (1, 'a', 1), (2, 'b', 2)");
    IADOQuery* query = Query();
    ASSERT_EQ(query->First(), S_OK);
    EXPECT_EQ(query->RemoveRecord(), S_OK);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"2:b:2"}));
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Remove(T,1)"}));
    LONG status = 0;
    EXPECT_EQ(query->HasValidBuffer(&status), E_FAIL) << "the removed record is no buffer";
    // Removed again: its "$ID$" cannot be read, nothing more happens.
    EXPECT_NE(query->RemoveRecord(), S_OK);
    EXPECT_EQ(Journal().size(), 1u);

    // A record whose "$ID$" is not a number: the removal fails and deletes
    // nothing.
    Sql("INSERT INTO T (Name, Count) VALUES ('n', 3)");
    ASSERT_EQ(query->First(), S_OK);
    EXPECT_EQ(query->RemoveRecord(), E_FAIL);
    EXPECT_EQ(Rows().size(), 2u);
    EXPECT_EQ(Journal().size(), 1u);
    query->Release();
}

TEST_F(RecordWritingTest, HasValidBufferAndNestedLocks) {
    Sql("INSERT INTO T (\"$ID$\", Name, Count) VALUES (1, 'a', 1)");
    IADOQuery* query = Query();
    ASSERT_EQ(query->First(), S_OK);
    LONG status = 0;
    EXPECT_EQ(query->HasValidBuffer(&status), S_OK);
    EXPECT_EQ(status, 8);
    EXPECT_EQ(query->Next(), E_FAIL);
    EXPECT_EQ(query->HasValidBuffer(&status), E_FAIL) << "at EOF";

    EXPECT_EQ(query->TryTableLock(), S_OK);
    EXPECT_EQ(query->TryTableLock(), S_OK);
    EXPECT_EQ(query->TableUnlock(), S_OK);
    EXPECT_EQ(table_->TryTableLock(), E_FAIL) << "one level is still held";
    EXPECT_EQ(query->TableUnlock(), S_OK);
    EXPECT_EQ(table_->TryTableLock(), S_OK);
    EXPECT_EQ(query->TableUnlock(), S_OK) << "answers S_OK for a lock it does not hold";
    EXPECT_EQ(query->TryTableLock(), E_FAIL);
    table_->TableUnlock();
    query->Release();
}

TEST_F(RecordWritingTest, ALongSeriesOfWritesKeepsTheLogBounded) {
    // Each write commits on its own while the log's checkpoints run on a
    // thread beside it; the log must start again rather than grow with every
    // write (4,000 records fill about 14,000 frames of it), however seldom
    // the thread runs: past the catch-up bound a commit copies the log.
    IADOQuery* query = Query();
    for (int i = 0; i < 4000; ++i) {
        LONG id = 0;
        ASSERT_EQ(query->WriteBuffer(1, 1, Text("Name,Count,"),
                                     Text("t0=\"s\";p0=\"record " + std::to_string(i) + "\";t1=\"i\";p1=" +
                                          std::to_string(i) + ";"),
                                     &id),
                  S_OK);
    }
    query->Release();
    // The file keeps its largest size while the database is open.
    constexpr std::uintmax_t kFrameBytes = 4096 + 24;
    constexpr std::uintmax_t kMostFrames = ado::LogCheckpointer::kCatchUpFrames + 100;
    EXPECT_LE(std::filesystem::file_size(path_ + "-wal"), 32 + kMostFrames * kFrameBytes);
    EXPECT_EQ(Rows().size(), 4000u);
}

}  // namespace
