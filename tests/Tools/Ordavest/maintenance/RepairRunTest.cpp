// The repair run in this process: a fresh run over a source of three
// tables, resumed runs, starts over, the compaction stop and the run after
// it, missing tables, and the failures that end a run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Platform/ado/AdoConnection.h"
#include "tests/Tools/Ordavest/maintenance/RepairFixture.h"

namespace {

using ordavesttest::RepairHooksFrom;
using ordavesttest::RepairRow;
using ordavesttest::RestartPoint;
using ordavesttest::SourceRows;

// Each test prepares source, target and restart point as an earlier run might have left them,
// calls Repair(), then reads the rows, log and restart point back from disk. Hooks passed to
// SetRepairHooks observe a step or force its outcome: 0 lets the run go on, a nonzero answer makes
// that step fail or report a need. The hooks are locals of the test, so TearDown clears the
// pointer to them.
class RepairRunTest : public ordavesttest::RepairFixture {
protected:
    // Runs a statement on the target outside the server.
    void OnTarget(const std::string& sql) {
        platform::ado::Connection connection;
        ASSERT_EQ(connection.Open(target_), S_OK);
        ASSERT_EQ(connection.Execute(sql), S_OK) << sql;
        connection.Close();
    }
    // Count equals the record's place from 0, so "Count >= n" in a DELETE leaves exactly the first
    // n records, matching Rows(table, n).
    static std::vector<RepairRow> Rows(int table, int count) { return SourceRows(table, count); }
};

TEST_F(RepairRunTest, FreshRunRebuildsEveryTableAndEndsTheServer) {
    MakeSource();
    const std::string before = testsupport::ReadFile(path_);
    std::vector<RestartPoint> points;
    RepairHooksFrom hooks([&](RepairStep step, int) {
        // The point is read back from the restart file at the moment it was written, so the list
        // holds what a run stopped right there would resume from.
        if (step == RepairStep::PointWritten) points.push_back(Point());
        return 0;
    });
    SetRepairHooks(&hooks);

    EXPECT_EQ(Repair(), S_OK);

    // A point is written at each 128 records and at a table's end: 300 gives 128, 256, 300. The
    // last figure counts full quanta from -1, so Alpha's two bring it to 1, and its rest of 44 and
    // Gamma's 5 add nothing. Empty Beta yields (2, 0) twice, once on moving to it and once at its
    // own end. (4, 0) is one past the list, and the zeros mark a finished run.
    const std::vector<RestartPoint> expected = {{1, 128, 0, 0}, {1, 256, 0, 1}, {1, 300, 0, 1}, {2, 0, 0, 1},
                                                {2, 0, 0, 1},   {3, 0, 0, 1},   {3, 5, 0, 1},   {4, 0, 0, 1},
                                                {0, 0, 0, 1}};
    EXPECT_EQ(points, expected);
    const std::string log = Log();
    EXPECT_NE(log.find("Recovery shall start with table no. 0 after record no. 0"), std::string::npos);
    EXPECT_NE(log.find("1. Table Alpha rebuilt successfully (300 of 300 records recovered)"), std::string::npos);
    EXPECT_NE(log.find("2. Table Beta rebuilt successfully (0 of 0 records recovered)"), std::string::npos);
    EXPECT_NE(log.find("3. Table Gamma rebuilt successfully (5 of 5 records recovered)"), std::string::npos);
    EXPECT_NE(log.find("Database recovery successfull."), std::string::npos);
    EXPECT_EQ(log.find("Try to Repair Database over ODBC"), std::string::npos);
    EXPECT_EQ(Target("Alpha"), Rows(1, 300));
    EXPECT_EQ(Target("Beta"), Rows(2, 0));
    EXPECT_EQ(Target("Gamma"), Rows(3, 5));
    // Records pass through a staging table named after the table plus "Quant"; one left behind
    // would show up as an extra table in the repaired database.
    for (const char* staging : {"AlphaQuant", "BetaQuant", "GammaQuant"})
        EXPECT_FALSE(ordavesttest::HasTable(target_, staging)) << staging;
    // The damaged file is only read; its copy is left beside it.
    EXPECT_EQ(testsupport::ReadFile(path_), before);
    EXPECT_EQ(OldCopies().size(), 1u);
    // No record lines in the target's journal.
    const std::string journal = testsupport::ReadFile(target_ + ".journal");
    EXPECT_EQ(journal.find("New("), std::string::npos);
    EXPECT_EQ(journal.find("Write("), std::string::npos);
    EXPECT_EQ(journal.find("Remove("), std::string::npos);
    // The server ends right after the call.
    EXPECT_EQ(quits_, 1);
    // The run sets this process-wide pause to 0 so the server need not wait; TearDown puts 1000
    // back for the tests that follow.
    EXPECT_EQ(ordavest::dwShutdownPause.load(), 0u);
    EXPECT_FALSE(CADOEngine::RepairRunning());
}

TEST_F(RepairRunTest, ResumedRunCopiesFromTheRecordAfterThePoint) {
    // Gamma needs more than two quanta here: with the standard 5 records no point could lie inside
    // the table at a quantum's end.
    MakeSource({{"Alpha", 300}, {"Beta", 0}, {"Gamma", 500}});
    ASSERT_EQ(Repair(), S_OK);
    // The state a run left that stopped after table 3's 256th record.
    OnTarget("DELETE FROM Gamma WHERE Count >= 256");
    // The extra table is in no structure file, so it survives only if the run keeps the target
    // file instead of creating a new one.
    OnTarget("CREATE TABLE Marker (a INTEGER)");
    // The record figure is a count of records done, not an id: Gamma's 256th record has id 10 + 3
    // * 255 = 775.
    SetPoint(3, 256, 5);
    std::vector<RestartPoint> points;
    RepairHooksFrom hooks([&](RepairStep step, int) {
        if (step == RepairStep::PointWritten) points.push_back(Point());
        return 0;
    });
    // Set after the first run, so the points gathered belong to the resumed run alone.
    SetRepairHooks(&hooks);
    NewLog();

    EXPECT_EQ(Repair(), S_OK);

    ASSERT_FALSE(points.empty());
    // The first point comes a full quantum after the resumed one: 256 + 128 = 384, with the quanta
    // going on from 5 to 6. The 116 records left after that do not fill another.
    EXPECT_EQ(points.front(), (RestartPoint{3, 384, 0, 6}));
    EXPECT_NE(Log().find("Recovery shall start with table no. 3 after record no. 256"), std::string::npos);
    EXPECT_EQ(Log().find("Repairing table Alpha"), std::string::npos);
    EXPECT_TRUE(ordavesttest::HasTable(target_, "Marker"));  // no new target
    EXPECT_EQ(Target("Gamma"), Rows(3, 500));
    EXPECT_EQ(Target("Alpha"), Rows(1, 300));
    // One more full quantum in table 3.
    EXPECT_EQ(Point(), (RestartPoint{0, 0, 0, 6}));
}

TEST_F(RepairRunTest, RestartPointDecidesBetweenResumingAndStartingOver) {
    struct Case {
        int table, record;
        bool targetPresent;
        bool resumes;
    };
    // Out of range, a point starts over: a record past int's last countable
    // one or below 0, a table past the list (3 tables) or a record past its
    // table's (Gamma has 5).
    const Case cases[] = {{1, 0, true, false},         {2, 0, true, true},  {1, 1, true, true},
                          {2, 0, false, false},        {3, 5, true, true},  {4, 0, true, true},
                          {1, 2147483647, true, false}, {2, -5, true, false}, {5, 0, true, false},
                          {3, 6, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("point (" + std::to_string(c.table) + ", " + std::to_string(c.record) + ")" +
                     (c.targetPresent ? "" : ", target missing"));
        MakeSource();
        ASSERT_EQ(Repair(), S_OK);
        OnTarget("CREATE TABLE Marker (a INTEGER)");
        {
            // The journal gets a marker as well, because it is a file apart from the target: a
            // resumed run appends to it, a run from the beginning replaces it.
            FILE* journal = std::fopen((target_ + ".journal").c_str(), "ab");
            ASSERT_NE(journal, nullptr);
            std::fputs("marker of the last run\r\n", journal);
            std::fclose(journal);
        }
        if (!c.targetPresent) std::filesystem::remove(target_);
        SetPoint(c.table, c.record);
        NewLog();

        EXPECT_EQ(Repair(), S_OK);

        const std::string log = Log();
        EXPECT_EQ(ordavesttest::HasTable(target_, "Marker"), c.resumes);
        EXPECT_EQ(testsupport::ReadFile(target_ + ".journal").find("marker of the last run") != std::string::npos,
                  c.resumes);
        EXPECT_EQ(log.find("starting from the beginning: creating new database") != std::string::npos, !c.resumes);
        // This log line is expected just in the case whose target was removed; points out of range
        // start over without it.
        EXPECT_EQ(log.find("Open existing target database") != std::string::npos, !c.targetPresent);
        EXPECT_EQ(Target("Alpha"), Rows(1, 300));
        EXPECT_EQ(Target("Gamma"), Rows(3, 5));
        // Each case needs a source made afresh and no restart point, target or old copy from the
        // case before.
        for (const std::string& copy : OldCopies()) std::filesystem::remove(copy);
        std::filesystem::remove(path_);
        std::filesystem::remove(path_ + ".status");
        std::filesystem::remove(target_);
    }
}

TEST_F(RepairRunTest, CompactionNeedStopsTheRunAndTheNextRunCompactsFirst) {
    MakeSource({{"Alpha", 3000}});
    // In a fresh run the first measurement comes at the table's 2,048th record, which is 16 quanta
    // of 128, so the stop falls on a written point and the target holds exactly that many rows.
    RepairHooksFrom first([](RepairStep step, int met) { return step == RepairStep::MeasureCompaction && met == 1; });
    SetRepairHooks(&first);

    EXPECT_EQ(Repair(), E_FAIL);

    EXPECT_NE(Log().find("Ordavest:RepairDatabase Error: No error, just exiting..."), std::string::npos);
    EXPECT_EQ(Point().table, 1);
    EXPECT_EQ(Point().record, 2048);
    EXPECT_EQ(Target("Alpha"), Rows(1, 2048));
    EXPECT_EQ(quits_, 1);

    // The next run: the need holds once more, before the target opens.
    int quantaAtCompaction = -2;
    RepairHooksFrom second([&](RepairStep step, int met) {
        if (step == RepairStep::MeasureCompaction && met == 1) return 1;
        // Read at the first record after the compaction, before a new quantum can fill, so it
        // shows the count the compaction itself left in the restart file.
        if (step == RepairStep::RecordWritten && met == 1) quantaAtCompaction = Point().quanta;
        return 0;
    });
    SetRepairHooks(&second);
    NewLog();

    EXPECT_EQ(Repair(), S_OK);

    // The boxes are recorded over both runs, so a count of one also shows that the run that
    // stopped put up none.
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].text, static_cast<const char*>(CADOEngine::GetLocalText("ADO_COMPACT_DISK_SPACE")));
    EXPECT_EQ(boxes_.Shown()[0].caption, "");
    EXPECT_EQ(quantaAtCompaction, 0);
    EXPECT_NE(Log().find("Compacting database"), std::string::npos);
    EXPECT_EQ(Target("Alpha"), Rows(1, 3000));
    // 952 records: seven full quanta since the compaction.
    EXPECT_EQ(Point(), (RestartPoint{0, 0, 0, 7}));
}

TEST_F(RepairRunTest, OnlyTheNewestOldCopyStays) {
    MakeSource();
    ASSERT_EQ(Repair(), S_OK);
    const std::vector<std::string> first = OldCopies();
    ASSERT_EQ(first.size(), 1u);
    // Names the run does not make stay.
    for (const char* kept : {"Rera.mdb.old-notes.txt", "Rera.mdb.old1234abc", "Rera.mdb.old12345678.bak"})
        std::fclose(std::fopen((environment_.folder() / kept).c_str(), "wb"));

    ASSERT_EQ(Repair(), S_OK);

    const std::vector<std::string> second = OldCopies();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NE(second[0], first[0]);
    // An old copy's companion files must go with it, or they would pile up with each run.
    EXPECT_FALSE(std::filesystem::exists(first[0] + ".struct"));
    EXPECT_FALSE(std::filesystem::exists(first[0] + ".sem"));
    for (const char* kept : {"Rera.mdb.old-notes.txt", "Rera.mdb.old1234abc", "Rera.mdb.old12345678.bak"})
        EXPECT_TRUE(std::filesystem::exists(environment_.folder() / kept)) << kept;
}

TEST_F(RepairRunTest, CompactionStopNeverWritesAPointBehindTheResumedOne) {
    MakeSource({{"Alpha", 2200}});
    ASSERT_EQ(Repair(), S_OK);
    OnTarget("DELETE FROM Alpha WHERE Count >= 2100");
    // The point lies past 2,048 on purpose. The resumed run still measures at the table's 2,048th
    // record, and writing that as the point would make the next run copy records 2,049 to 2,100 a
    // second time into a target that has them.
    SetPoint(1, 2100);
    // Not before the target opens; at the table's 2,048th record, yes.
    RepairHooksFrom hooks([](RepairStep step, int met) { return step == RepairStep::MeasureCompaction && met == 2; });
    SetRepairHooks(&hooks);
    NewLog();

    EXPECT_EQ(Repair(), E_FAIL);

    EXPECT_NE(Log().find("No error, just exiting..."), std::string::npos);
    EXPECT_EQ(Point().table, 1);
    EXPECT_EQ(Point().record, 2100);
    SetRepairHooks(nullptr);
    EXPECT_EQ(Repair(), S_OK);
    EXPECT_EQ(Target("Alpha"), Rows(1, 2200));
}

TEST_F(RepairRunTest, MissingTables) {
    // Missing tables are skipped, the first one too; the last one missing
    // leaves S_FALSE.
    MakeSource();
    {
        FILE* file = std::fopen((path_ + ".struct").c_str(), "wb");
        std::fputs("TABLE(Missing) TABLE(Alpha) ~TABLE(Alpha):FIELD(Name,0,50,1) TABLE(Gone)", file);
        std::fclose(file);
    }
    // The first entry missing must not end the run, and Alpha between the two gaps is still
    // rebuilt. S_FALSE comes from the last entry; the restart point is cleared all the same.
    EXPECT_EQ(Repair(), S_FALSE);
    EXPECT_NE(Log().find("skipping Missing, doesn't exist!"), std::string::npos);
    EXPECT_NE(Log().find("skipping Gone, doesn't exist!"), std::string::npos);
    EXPECT_TRUE(ordavesttest::HasTable(target_, "Alpha"));
    EXPECT_EQ(Point().table, 0);
    EXPECT_EQ(quits_, 1);

    // The restart table just past the list (the last one done): nothing
    // rebuilt, success.
    {
        FILE* file = std::fopen((path_ + ".struct").c_str(), "wb");
        std::fputs("TABLE(Alpha) ~TABLE(Alpha):FIELD(Name,0,50,1) TABLE(Gamma)", file);
        std::fclose(file);
    }
    // The new list has two tables, so 3 is one past its end, and the target of the run above is
    // still there to resume on.
    SetPoint(3, 0);
    NewLog();
    EXPECT_EQ(Repair(), S_OK);
    EXPECT_EQ(Log().find("Repairing table"), std::string::npos);
    EXPECT_EQ(Point().table, 0);
    EXPECT_EQ(Point().record, 0);
}

TEST_F(RepairRunTest, ResumedRunSkipsAMissingRestartTable) {
    MakeSource();
    ASSERT_EQ(Repair(), S_OK);
    {
        FILE* file = std::fopen((path_ + ".struct").c_str(), "wb");
        std::fputs("TABLE(Alpha) TABLE(Gone) TABLE(Gamma) ~TABLE(Gamma):FIELD(Name,0,50,1)", file);
        std::fclose(file);
    }
    // Record 10 belongs to a table the source lacks, so there is no count to hold it against; the
    // run passes on to Gamma. As the last entry exists, the result is S_OK and not S_FALSE.
    SetPoint(2, 10);
    NewLog();
    EXPECT_EQ(Repair(), S_OK);
    EXPECT_NE(Log().find("skipping Gone, doesn't exist!"), std::string::npos);
    EXPECT_EQ(Point().table, 0);
}

TEST_F(RepairRunTest, TargetTableThatCannotBeAddedDiscardsTheTarget) {
    MakeSource();
    ASSERT_EQ(Repair(), S_OK);
    OnTarget("DROP TABLE Gamma");
    // A view of the same name is no table to resume into, yet it occupies the name, so adding
    // Gamma fails.
    OnTarget("CREATE VIEW Gamma AS SELECT 1");
    SetPoint(3, 0);
    NewLog();

    EXPECT_EQ(Repair(), E_UNEXPECTED);

    const std::string log = Log();
    EXPECT_NE(log.find("Ordavest:RepairDatabase Error: Couldn't add Table 'Gamma'"), std::string::npos);
    EXPECT_NE(log.find("Ordavest:RepairDatabase Error: DELETING NEWLY CREATED DATABASE!!!"), std::string::npos);
    // The point goes back to (1, 0), which makes the next run start from the beginning and not
    // resume on a discarded target.
    EXPECT_EQ(Point().table, 1);
    EXPECT_EQ(Point().record, 0);
    // This failure path posts the quit message twice, unlike the other failures here.
    EXPECT_EQ(quits_, 2);
}

TEST_F(RepairRunTest, DatabaseThatCannotBeCopiedEndsTheRunBeforeAnythingElse) {
    MakeSource();
    IADODatabase* held = nullptr;
    ASSERT_EQ(engine_->OpenDatabase(ordavesttest::Text(path_), &held), S_OK);

    EXPECT_EQ(Repair(), E_FAIL);
    // Released before the fixture's TearDown, which expects no database to be open.
    held->Release();

    const std::string log = Log();
    // The copy's name ends in characters that differ from run to run, so the text is compared up
    // to ".old" only.
    const std::string prefix = "Ordavest:RepairDatabase Error: Couldn't copy " + path_ + " to " + path_ + ".old";
    EXPECT_NE(log.find(prefix), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(path_ + ".status"));
    EXPECT_TRUE(OldCopies().empty());
    EXPECT_FALSE(std::filesystem::exists(target_));
    EXPECT_EQ(quits_, 1);
}

// A run that cannot begin says which step failed on which file, and why;
// its text waits in the restart file where one exists.
TEST_F(RepairRunTest, AFailedStartNamesTheStepTheFileAndTheReason) {
    // The caller owns the BSTR, so it is freed here once its text has been converted.
    auto errorText = [this] {
        BSTR text = nullptr;
        EXPECT_EQ(engine_->GetErrorText(&text), S_OK);
        const std::string result = platform::com::Cp1252FromBstr(text);
        SysFreeString(text);
        return result;
    };
    // No database: nothing is made beside the name, the restart file neither.
    EXPECT_EQ(Repair(), E_FAIL);
    const std::string missing = errorText();
    // rfind with start 0 matches at the very beginning or not at all, so the message must open
    // with this text.
    EXPECT_EQ(missing.rfind("Ordavest:RepairDatabase Error: Couldn't copy " + path_ + " to " + path_ + ".old", 0), 0u)
        << missing;
    EXPECT_NE(missing.find("! reading '" + path_ + "': No such file or directory"), std::string::npos) << missing;
    EXPECT_TRUE(OldCopies().empty());
    EXPECT_FALSE(std::filesystem::exists(path_ + ".sem"));
    EXPECT_FALSE(std::filesystem::exists(path_ + ".status"));

    // A file that is no database: the in-place repair's reason, which the
    // restart file keeps for a caller whose server has ended.
    testsupport::WriteFile(path_, std::string(8192, 'x'));
    EXPECT_EQ(Repair(), E_FAIL);
    const std::string garbage = errorText();
    // Copying takes any readable file, so this run gets further than the one before: a copy
    // exists, and the error names the copy rather than the original.
    ASSERT_EQ(OldCopies().size(), 1u);
    EXPECT_NE(garbage.find("ERROR: Open Source Database " + OldCopies()[0] + " failed! The pages of " +
                           OldCopies()[0] + " cannot be rebuilt: the file holds no"),
              std::string::npos)
        << garbage;
    EXPECT_EQ(ReadRepairResultText(path_.c_str()), garbage);
}

TEST_F(RepairRunTest, FailedCopiesAndWritesLeaveNoPlaceholderRows) {
    MakeSource();
    // Alpha's last record cannot be copied; its 128th staged write fails.
    RepairHooksFrom hooks([](RepairStep step, int met) {
        // The counts run over the whole run, not per table; Alpha comes first, so its own record
        // numbers apply. The 128th write closes the first quantum, where a lost record could leave
        // an empty staged row behind.
        return (step == RepairStep::CopyRecord && met == 300) || (step == RepairStep::WriteRecord && met == 128);
    });
    SetRepairHooks(&hooks);

    EXPECT_EQ(Repair(), S_OK);

    std::vector<RepairRow> expected = Rows(1, 300);
    // The later place is erased first; taking out 127 first would move the last record to 298.
    expected.erase(expected.begin() + 299);
    expected.erase(expected.begin() + 127);
    EXPECT_EQ(Target("Alpha"), expected);
    EXPECT_NE(Log().find("1. Table Alpha rebuilt successfully (298 of 300 records recovered)"), std::string::npos);
    EXPECT_EQ(Target("Gamma"), Rows(3, 5));
}

TEST_F(RepairRunTest, RepairAskedDuringARunsDrainIsRefused) {
    MakeSource();
    IADOEngine* other = nullptr;
    ASSERT_EQ(CADOEngine::CreateInstance(&other), S_OK);
    // Starts as S_OK so that a hook that never made the second call fails the check for E_FAIL.
    HRESULT second = S_OK;
    RepairHooksFrom hooks([&](RepairStep step, int met) {
        // The call comes from inside the first run, on the same thread, through a second engine
        // object: the refusal has to hold for the process, not for one engine.
        if (step == RepairStep::RecordWritten && met == 1) second = other->RepairDatabase(ordavesttest::Text(path_));
        return 0;
    });
    SetRepairHooks(&hooks);

    EXPECT_EQ(Repair(), S_OK);

    EXPECT_EQ(second, E_FAIL);
    BSTR text = nullptr;
    ASSERT_EQ(other->GetErrorText(&text), S_OK);
    EXPECT_NE(platform::com::Cp1252FromBstr(text).find("another repair is running"), std::string::npos);
    SysFreeString(text);
    other->Release();
    // The refused call posts no quit message of its own, and the first run still completes.
    EXPECT_EQ(quits_, 1);
    EXPECT_EQ(Target("Alpha"), Rows(1, 300));
}

TEST_F(RepairRunTest, CensusCountsTheTablesBeforeTheRestartTableAsDone) {
    MakeSource();
    ASSERT_EQ(Repair(), S_OK);
    SetPoint(3, 0);
    int percent = -1;
    RepairHooksFrom hooks([&](RepairStep step, int met) {
        if (step == RepairStep::RecordWritten && met == 1) percent = static_cast<CADOEngine*>(engine_)->PercentDone();
        return 0;
    });
    SetRepairHooks(&hooks);
    NewLog();
    EXPECT_EQ(Repair(), S_OK);
    // The census counts Alpha although the rebuild passes over it, since the percentage needs the
    // records of all the tables.
    EXPECT_NE(Log().find("Table Alpha has 300 records."), std::string::npos);
    // 300 of 305 done before table 3, then its first record.
    EXPECT_EQ(percent, 301 * 100 / 305);
}

}  // namespace
