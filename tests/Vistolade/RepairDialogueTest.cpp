/*
 * Drives the repair dialogue alone, with scripted repair states and scripted button answers, and
 * checks three results: the call log, whether the run may go on, and the failure text. Whether
 * database and backup exist is passed in as flags, so no file is needed. Run puts a status object
 * in place for the length of one dialogue, while RunWithoutStatus leaves the questions unanswered.
 * The script is used up in order, so its entries must match the sequence of questions and messages
 * a case leads to.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>

#include "Vistolade/RepairDialogue.h"
#include "Vistolade/SetupStatusClient.h"
#include "tests/Vistolade/RecordingGalleryLibrary.h"

namespace {

using ::testing::ElementsAre;

class RepairDialogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        library_.databasePath = "/data/gallery.mdb";
        // Created here so that it exists before Run builds the status object that attaches to the
        // same dispatcher.
        client_ = std::make_unique<SetupStatusClient>();
    }

    // Runs the dialogue with the status answering from `answers`; keeps its
    // failure text.
    bool Run(bool databaseExists, bool backupExists, std::deque<int> answers = {}) {
        // Stays alive until the dialogue has returned; the answers are given inside its sends.
        InProcessStatus status(log_, std::move(answers));
        return RunWithoutStatus(databaseExists, backupExists);
    }
    bool RunWithoutStatus(bool databaseExists, bool backupExists) {
        RepairDialogue dialogue(library_, *client_);
        const bool goesOn = dialogue.Run(library_.databasePath, databaseExists, backupExists);
        // Kept on success too, because a dialogue can let the run go on and still have something
        // to report.
        failure_ = dialogue.Failure();
        return goesOn;
    }

    // Needs the complete entry, while LoggedContaining accepts a part of one.
    bool Logged(const std::string& entry) const {
        return std::find(log_.begin(), log_.end(), entry) != log_.end();
    }
    bool LoggedContaining(const std::string& part) const {
        return std::any_of(log_.begin(), log_.end(), [&](const std::string& e) { return e.find(part) != std::string::npos; });
    }

    CallLog log_;
    RecordingGalleryLibrary library_{log_};
    std::unique_ptr<SetupStatusClient> client_;
    std::string failure_;
};

TEST_F(RepairDialogueTest, NothingPendingOrNothingThereSendsNoEvent) {
    EXPECT_TRUE(Run(true, true));
    EXPECT_THAT(log_, ElementsAre("GetDatabaseRepairStatus database"));
    log_.clear();
    // Without a database and a backup not even the repair status is asked for.
    EXPECT_TRUE(Run(false, false));
    EXPECT_TRUE(log_.empty());
}

TEST_F(RepairDialogueTest, PendingRepairFromTheStartRestoresFromACleanBackupThenRepairs) {
    // Stage 1 means a repair is pending, and position 0 that it has not moved yet; only then is
    // the backup restored first. No answers are scripted, so each question gets 0, the first
    // button, and without scripted passes the first repair pass succeeds.
    library_.stage = 1;
    library_.position = 0;
    EXPECT_TRUE(Run(true, true));
    EXPECT_THAT(log_, ElementsAre("GetDatabaseRepairStatus database", "ask DBREP_REPAIR_NOW COMMON_YES COMMON_NO",
                                  "ask DBREP_RESTART_IF_FAIL SPELLCHECK_START", "SaveBackup",
                                  "GetDatabaseRepairStatus backup", "SetDatabaseToBeRepaired backup", "Restore false",
                                  "SetDatabaseRepairStatus backup 0 0 0 -1", "TryRepairDatabase", "CleanupAfterRepair",
                                  "GetDatabaseRepairStatus database", "SetSearchOrphantsFlag 1"));
}

TEST_F(RepairDialogueTest, APendingRepairPastTheStartLeavesTheBackupAlone) {
    library_.stage = 1;
    library_.position = 5;
    // The pass ends where it began, at 1, 5, which counts as no progress. The answers are 0 to
    // repair now, 0 to the restart notice and 1 to the question after the failed pass; the closing
    // message gets 0 from the empty script.
    library_.passes = {{1, 5}};
    library_.lastError = "the database server is not registered";
    EXPECT_FALSE(Run(true, true, {0, 0, 1}));
    // The search heeds case: "SaveBackup" and "NO_BACKUP" in the log do not match, only the
    // entries that name the backup file do.
    EXPECT_FALSE(LoggedContaining("backup"));
    EXPECT_FALSE(Logged("Restore false"));
    // Guards the index size() - 2 below.
    ASSERT_GE(log_.size(), 2u);
    EXPECT_EQ(log_[log_.size() - 2], "attention");
    EXPECT_EQ(log_.back(), "message DBREP_REPAIR_FAILED_NO_BACKUP DBREP_REPAIR_FAILED_NO_BACKUP_SHORT");
    // The person learns where the repair stood and why the pass failed.
    EXPECT_EQ(failure_, "The repair of the gallery database \"/data/gallery.mdb\" made no progress (repair status 1, 5): "
                        "the database server is not registered; it was given up; nothing was imported.");
}

TEST_F(RepairDialogueTest, WithoutAStatusProcessNothingIsRepairedAndTheFailureSaysWhy) {
    library_.stage = 2;
    // No answer counts as a refusal, so the database is left alone.
    EXPECT_FALSE(RunWithoutStatus(true, false));
    EXPECT_FALSE(Logged("TryRepairDatabase"));
    EXPECT_EQ(failure_, "The gallery database \"/data/gallery.mdb\" has a repair pending, which was declined (no "
                        "setup-status process was there to answer); nothing was imported.");
}

TEST_F(RepairDialogueTest, ARebuiltDatabaseThatCannotTakeThePlaceIsReportedAndTheRunGoesOn) {
    library_.stage = 2;
    library_.cleanupWorks = false;
    library_.lastError = "\"/data/gallery.mdb\" is open in another program";
    // The repair itself succeeded, so the run goes on although the failure text is filled.
    EXPECT_TRUE(Run(true, false));
    EXPECT_EQ(log_.back(), "SetSearchOrphantsFlag 1");
    EXPECT_EQ(failure_, "After the repair of the gallery database \"/data/gallery.mdb\", the rebuilt database could "
                        "not take its place: \"/data/gallery.mdb\" is open in another program; the old database is "
                        "still in use.");
}

TEST_F(RepairDialogueTest, ABackupWithItsOwnPendingRepairIsNotRestoredFrom) {
    library_.stage = 1;
    library_.position = 0;
    // Position 0 would allow a restore, but the backup reports a pending repair of its own, and so
    // the dialogue repairs the database as it is.
    library_.backupStage = 1;
    library_.passes = {{1, 0}};
    EXPECT_FALSE(Run(true, true, {0, 0, 1}));
    EXPECT_FALSE(Logged("SetDatabaseToBeRepaired backup"));
    EXPECT_FALSE(Logged("Restore false"));
    EXPECT_EQ(log_.back(), "message DBREP_RECOVER_FAILED_REPAIR_FAILED DBREP_RECOVER_FAILED_REPAIR_FAILED_SHORT");
}

TEST_F(RepairDialogueTest, ProgressIsAStageThatGrewOrAPositionThatGrewByThree) {
    struct Case {
        int stage, position;                      // at the start
        std::deque<std::pair<int, int>> passes;  // status after each pass
        int questions;                            // "DBREP_REPAIR_FAILED" asked
    };
    // In the first case 10 to 12 is a gain of 2 and the question comes; in the second 13 is a gain
    // of 3 and it does not. In the third the position falls to 0, but the higher stage is enough.
    // A start at stage -1 and position 0 already counts as a failed attempt.
    const Case cases[] = {
        {2, 10, {{2, 12}, {0, 0}}, 1},  // 10 to 12: no progress
        {2, 10, {{2, 13}, {0, 0}}, 0},  // 10 to 13: progress
        {2, 10, {{3, 0}, {0, 0}}, 0},   // the stage grew
        {-1, 0, {{0, 0}}, 1},            // asked before the first pass
        {-1, 3, {{0, 0}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stage << ", " << c.position);
        log_.clear();
        library_.stage = c.stage;
        library_.position = c.position;
        // Set anew for each case, because the repair passes remove the entries they use.
        library_.passes = c.passes;
        EXPECT_TRUE(Run(true, false, {0, 0, 0, 0}));
        // Only the exact question is counted; the start and restart questions have other keys.
        EXPECT_EQ(std::count(log_.begin(), log_.end(), "ask DBREP_REPAIR_FAILED COMMON_YES COMMON_NO"), c.questions);
        EXPECT_EQ(log_.back(), "SetSearchOrphantsFlag 1");
    }
}

TEST_F(RepairDialogueTest, OnlyTheSecondButtonDeclines) {
    for (int answer : {1, 0, 2}) {
        SCOPED_TRACE(answer);
        log_.clear();
        // Set again in each round, since a successful repair leaves the stage at 0 and the next
        // round would have nothing to ask.
        library_.stage = 3;
        library_.position = 0;
        const bool goesOn = Run(true, false, {answer, 0});
        // 0 and 2 both go on to the repair; 1 ends with "attention" and before SaveBackup.
        EXPECT_EQ(goesOn, answer != 1);
        EXPECT_EQ(Logged("attention"), answer == 1);
        EXPECT_EQ(Logged("SaveBackup"), answer != 1);
    }
}

TEST_F(RepairDialogueTest, AFailedRestoreOfAMissingDatabaseIsReportedAndTheRunGoesOn) {
    library_.restoreWorks = false;
    EXPECT_TRUE(Run(false, true));
    // SaveBackup comes before the restore, and no repair pass follows the failed one. "Restore
    // true" carries the flag that the database is missing.
    EXPECT_THAT(log_, ElementsAre("ask DBREP_RESTORE_NOW COMMON_YES COMMON_NO", "SaveBackup", "Restore true",
                                  "message DBREP_RESTORE_FAILED DBREP_RESTORE_FAILED_SHORT"));
    EXPECT_THAT(failure_, ::testing::StartsWith("The gallery database \"/data/gallery.mdb\" is missing and could not be "
                                                "restored from \"/data/gallery.mdb.backup\""));
}

TEST_F(RepairDialogueTest, ARestoredMissingDatabaseIsRepairedFromTheStart) {
    // The restore works, but the pass that follows stays at 1, 0. The answers are 0 to the restore
    // and 1 after the failed pass, so a second pass must not run and the message is the one for a
    // failed restore.
    library_.passes = {{1, 0}};
    EXPECT_FALSE(Run(false, true, {0, 1}));
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "TryRepairDatabase"), 1);
    EXPECT_EQ(log_.back(), "message DBREP_RESTORE_FAILED DBREP_RESTORE_FAILED_SHORT");
}

}  // namespace
