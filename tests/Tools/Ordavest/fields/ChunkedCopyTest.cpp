// The database object's chunked table copy: records staged beside the
// destination and moved over a chunk at a time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ado/AdoCatalog.h"
#include "Platform/ado/AdoConnection.h"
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

class ChunkedCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = environment_.folder() / "Copy.db";
        ASSERT_NO_FATAL_FAILURE(ordavesttest::CreateEngineAndDatabase(path_, engine_, database_));
        IADOTable* table = nullptr;
        ASSERT_EQ(database_->AddTableDontRemember("Img", &table), S_OK);
        destination_ = static_cast<CADOTable*>(table);
        structure_.AddField("Name", 0, 40, 1);
        structure_.AddField("Size", 1, 0, 0);
        structure_.AddIndex("Size", "-Name", "", "");
        ASSERT_EQ(destination_->MakeStructure(structure_), S_OK);
    }
    void TearDown() override {
        if (query_ != nullptr) query_->Release();
        if (staging_ != nullptr) staging_->Release();
        destination_->Release();
        database_->Release();
        engine_->Release();
    }

    // Stages record `id` (Name "n<id>", Size id * 2) as the repair does.
    void Stage(LONG id) {
        CADOQuery* query = static_cast<CADOQuery*>(query_);
        ASSERT_EQ(query->NewRecord(false), S_OK);
        ASSERT_EQ(query_->SetLongData(Text("$ID$"), id), S_OK);
        ASSERT_EQ(query_->SetStringData(Text("Name"), Text("n" + std::to_string(id))), S_OK);
        ASSERT_EQ(query_->SetLongData(Text("Size"), id * 2), S_OK);
        ASSERT_EQ(query->WriteBufferInternal(false), S_OK);
    }
    // Copies `count` records with ids 10, 11, ...; the moved counts of the
    // NextQuantum calls.
    std::vector<long> Copy(int count) {
        std::vector<long> moved;
        EXPECT_EQ(database_->StartQuantum(destination_, structure_, &staging_, &query_, destination_), S_OK);
        for (int i = 0; i < count; ++i) {
            Stage(10 + i);
            if ((i + 1) % 128 == 0) {
                const long before = database_->CountRecords("Img");
                bool flag = false;
                EXPECT_EQ(database_->NextQuantum(destination_, structure_, &staging_, &query_, &flag), S_OK);
                EXPECT_TRUE(flag);
                EXPECT_EQ(database_->CountRecords("ImgQuant"), 0);
                moved.push_back(database_->CountRecords("Img") - before);
            }
        }
        return moved;
    }
    bool HasTable(const std::string& name) {
        ado::Catalog catalog;
        catalog.PutActiveConnection(database_->Connection());
        ado::Tables tables;
        catalog.GetTables(tables);
        ado::Table table;
        return SUCCEEDED(tables.GetItem(name, table));
    }

    ordavesttest::ServerTestEnvironment environment_;
    IADOEngine* engine_ = nullptr;
    CADODatabase* database_ = nullptr;
    CADOTable* destination_ = nullptr;
    IADOTable* staging_ = nullptr;
    IADOQuery* query_ = nullptr;
    TableStructure structure_{"Img"};
    std::string path_;
};

TEST_F(ChunkedCopyTest, ThreeHundredRecordsMoveInTwoChunksAndARest) {
    EXPECT_EQ(Copy(300), (std::vector<long>{128, 128}));
    // The staging table has the destination's shape.
    EXPECT_EQ(database_->CountRecords("ImgQuant"), 44);
    bool moved = false;
    EXPECT_EQ(database_->FinishQuantum(destination_, structure_, &staging_, &query_, &moved), S_OK);
    EXPECT_TRUE(moved);
    EXPECT_EQ(staging_, nullptr);
    EXPECT_EQ(query_, nullptr);
    EXPECT_FALSE(HasTable("ImgQuant"));
    EXPECT_EQ(database_->CountRecords("Img"), 300);
    // The records came with their ids and values; the next id follows.
    IADOQuery* check = nullptr;
    ASSERT_EQ(destination_->CreateQuery(Text("$ID$"), Text(""), Text(""), Text(""), &check), S_OK);
    LONG id = 0, size = 0;
    ASSERT_EQ(check->First(), S_OK);
    EXPECT_EQ(check->GetLongData(Text("$ID$"), &id), S_OK);
    EXPECT_EQ(check->GetLongData(Text("Size"), &size), S_OK);
    EXPECT_EQ(id, 10);
    EXPECT_EQ(size, 20);
    check->Release();
    EXPECT_EQ(destination_->TableInfo()->PeekNextID(), 310);
    // Two journal lines a chunk (the move and the emptying), no record lines.
    const std::string journal = ReadFile(path_ + ".journal");
    EXPECT_EQ(journal.find("New("), std::string::npos);
    EXPECT_NE(journal.find("insert into [Img]"), std::string::npos);
}

TEST_F(ChunkedCopyTest, AnEmptyLastChunkMovesNothingButFinishes) {
    EXPECT_EQ(Copy(256).size(), 2u);
    bool moved = false;
    EXPECT_EQ(database_->FinishQuantum(destination_, structure_, &staging_, &query_, &moved), S_OK);
    EXPECT_TRUE(moved);
    EXPECT_FALSE(HasTable("ImgQuant"));
    EXPECT_EQ(database_->CountRecords("Img"), 256);
}

TEST_F(ChunkedCopyTest, ALeftOverStagingTableIsDroppedByTheNextStart) {
    IADOTable* left = nullptr;
    ASSERT_EQ(database_->AddTableDontRemember("ImgQuant", &left), S_OK);
    ASSERT_EQ(database_->ExecSQL(Text("INSERT INTO ImgQuant (\"$ID$\") VALUES (99)")), S_OK);
    left->Release();
    EXPECT_EQ(database_->StartQuantum(destination_, structure_, &staging_, &query_, destination_), S_OK);
    EXPECT_EQ(database_->CountRecords("ImgQuant"), 0);
    Stage(1);
    bool moved = false;
    EXPECT_EQ(database_->FinishQuantum(destination_, structure_, &staging_, &query_, &moved), S_OK);
    EXPECT_EQ(database_->CountRecords("Img"), 1);
}

TEST_F(ChunkedCopyTest, AFailedMoveFallsBackToRecordByRecord) {
    EXPECT_EQ(database_->StartQuantum(destination_, structure_, &staging_, &query_, destination_), S_OK);
    Stage(1);
    Stage(2);
    // The destination has a record 2 already: the set-based move breaks the
    // primary key, the records move one by one and 2 is not copied.
    ASSERT_EQ(database_->ExecSQL(Text("INSERT INTO Img (\"$ID$\", Name, Size) VALUES (2, 'old', 0)")), S_OK);
    bool moved = false;
    EXPECT_EQ(database_->NextQuantum(destination_, structure_, &staging_, &query_, &moved), S_OK);
    EXPECT_TRUE(moved);
    // The failed record leaves no empty record behind.
    EXPECT_EQ(database_->CountRecords("Img"), 2);
    EXPECT_EQ(database_->CountRecords("ImgQuant"), 0);
    IADOQuery* check = nullptr;
    ASSERT_EQ(destination_->CreateQuery(Text("$ID$"), Text(""), Text(""), Text(""), &check), S_OK);
    ASSERT_EQ(check->SeekLong(1), S_OK);
    LONG size = 0;
    EXPECT_EQ(check->GetLongData(Text("Size"), &size), S_OK);
    EXPECT_EQ(size, 2);
    check->Release();
    EXPECT_EQ(database_->FinishQuantum(destination_, structure_, &staging_, &query_, &moved), S_OK);
}

// The staged writes of a chunk share one transaction: a write that fails in
// the middle of the chunk loses none of the rows staged before or after it,
// and a chunk whose transaction ended under the copy is not reported moved.
TEST_F(ChunkedCopyTest, AFailedStagedWriteKeepsTheChunksOtherRows) {
    EXPECT_EQ(database_->StartQuantum(destination_, structure_, &staging_, &query_, destination_), S_OK);
    Stage(1);
    Stage(2);
    CADOQuery* query = static_cast<CADOQuery*>(query_);
    ASSERT_EQ(query->NewRecord(false), S_OK);
    ASSERT_EQ(query_->SetLongData(Text("$ID$"), 2), S_OK);  // taken: the write fails
    EXPECT_EQ(query->WriteBufferInternal(false), E_FAIL);
    Stage(10);  // the failed record stays under the id NewRecord gave it
    bool moved = false;
    EXPECT_EQ(database_->NextQuantum(destination_, structure_, &staging_, &query_, &moved), S_OK);
    EXPECT_TRUE(moved);
    IADOQuery* check = nullptr;
    ASSERT_EQ(destination_->CreateQuery(Text("$ID$"), Text(""), Text(""), Text(""), &check), S_OK);
    for (LONG id : {1, 2, 10}) {
        ASSERT_EQ(check->SeekLong(id), S_OK) << id;
        LONG size = 0;
        EXPECT_EQ(check->GetLongData(Text("Size"), &size), S_OK);
        EXPECT_EQ(size, id * 2);
    }
    check->Release();
    EXPECT_EQ(database_->FinishQuantum(destination_, structure_, &staging_, &query_, &moved), S_OK);
}

TEST_F(ChunkedCopyTest, AChunkRolledBackUnderTheCopyIsNotMoved) {
    EXPECT_EQ(database_->StartQuantum(destination_, structure_, &staging_, &query_, destination_), S_OK);
    Stage(1);
    // What a failure that rolls the whole transaction back leaves behind.
    ASSERT_EQ(database_->Connection()->ExecuteBound("ROLLBACK", {}), S_OK);
    Stage(2);
    bool moved = true;
    EXPECT_EQ(database_->NextQuantum(destination_, structure_, &staging_, &query_, &moved), E_FAIL);
    EXPECT_FALSE(moved);
    EXPECT_EQ(database_->CountRecords("Img"), 0);
    EXPECT_FALSE(database_->Connection()->InTransaction());

    // The copy is abandoned and started again: it runs as usual.
    query_->Release();
    query_ = nullptr;
    staging_->Release();
    staging_ = nullptr;
    EXPECT_EQ(Copy(130), std::vector<long>{128});
    EXPECT_EQ(database_->FinishQuantum(destination_, structure_, &staging_, &query_, &moved), S_OK);
    EXPECT_TRUE(moved);
    EXPECT_EQ(database_->CountRecords("Img"), 130);
}

// A copy abandoned after a move and started again on a staging table of
// other columns moves with the new columns: nothing of the first copy's
// move is kept for it.
TEST_F(ChunkedCopyTest, ACopyStartedAgainMovesTheNewStagingColumns) {
    EXPECT_EQ(Copy(128), std::vector<long>{128});
    query_->Release();
    query_ = nullptr;
    staging_->Release();
    staging_ = nullptr;

    TableStructure named("Img");
    named.AddField("Name", 0, 40, 1);
    ASSERT_EQ(database_->StartQuantum(destination_, named, &staging_, &query_, destination_), S_OK);
    CADOQuery* query = static_cast<CADOQuery*>(query_);
    ASSERT_EQ(query->NewRecord(false), S_OK);
    ASSERT_EQ(query_->SetLongData(Text("$ID$"), 500), S_OK);
    ASSERT_EQ(query->WriteBufferInternal(false), S_OK);
    bool moved = false;
    EXPECT_EQ(database_->NextQuantum(destination_, named, &staging_, &query_, &moved), S_OK);
    EXPECT_TRUE(moved);
    EXPECT_EQ(database_->CountRecords("Img"), 129);
    // Moved by the statement (journaled), not record by record.
    const std::string journal = ReadFile(path_ + ".journal");
    EXPECT_NE(journal.find("insert into [Img] ([$ID$],[Name]) select [$ID$],[Name] from [ImgQuant]"),
              std::string::npos);
    EXPECT_EQ(database_->FinishQuantum(destination_, named, &staging_, &query_, &moved), S_OK);
}

}  // namespace
