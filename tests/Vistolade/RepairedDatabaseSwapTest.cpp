// The last step of a finished repair, on real files: the rebuilt "<db>.new"
// takes the damaged database's name; and the gallery library's clean-up
// takes it only after a pass the database server finished.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Vistolade/norvadex/NorvadexLibrary.h"
#include "Vistolade/norvadex/RepairedDatabaseSwap.h"
#include "tests/support/TempFolder.h"

namespace {

using ::testing::HasSubstr;

class RepairedDatabaseSwapTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::WriteFile(database_, "damaged");
        testsupport::WriteFile(database_ + "-wal", "log of the damaged file");
        testsupport::WriteFile(database_ + "-shm", "index of that log");
        testsupport::WriteFile(database_ + ".struct", "TABLE(Images)");
        testsupport::WriteFile(database_ + ".new", "rebuilt");
        std::filesystem::remove(database_ + ".new-wal");
    }

    bool Present(const std::string& suffix) const { return std::filesystem::exists(database_ + suffix); }

    testsupport::TempFolder folder_;
    const std::string database_ = folder_ / "gallery.mdb";
    // The name as the gallery library gives it: Windows separators.
    const std::string systemName_ = folder_.SystemName("gallery.mdb");
};

TEST_F(RepairedDatabaseSwapTest, TheRebuiltDatabaseTakesTheName) {
    std::string reason;
    EXPECT_TRUE(SwapInRepairedDatabase(systemName_, reason)) << reason;
    EXPECT_EQ(testsupport::ReadFile(database_), "rebuilt");
    EXPECT_FALSE(Present(".new"));
    // The damaged file's log would be read into the rebuilt one.
    EXPECT_FALSE(Present("-wal"));
    EXPECT_FALSE(Present("-shm"));
    EXPECT_EQ(testsupport::ReadFile(database_ + ".struct"), "TABLE(Images)");
}

TEST_F(RepairedDatabaseSwapTest, NothingMovesWhenTheRebuiltDatabaseIsMissingOrNotWhole) {
    struct Case {
        const char* removed;  // taken away first
        const char* added;    // put beside first
        const char* reason;
    };
    const Case cases[] = {
        {".new", nullptr, "the repair left no rebuilt database"},
        {nullptr, ".new-wal", "was not closed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        SetUp();
        if (c.removed != nullptr) std::filesystem::remove(database_ + c.removed);
        if (c.added != nullptr) testsupport::WriteFile(database_ + c.added, "log");
        std::string reason;
        EXPECT_FALSE(SwapInRepairedDatabase(systemName_, reason));
        EXPECT_THAT(reason, HasSubstr(c.reason));
        EXPECT_EQ(testsupport::ReadFile(database_), "damaged");
        EXPECT_TRUE(Present("-wal"));
    }
}

TEST_F(RepairedDatabaseSwapTest, TheCleanUpLeavesARebuiltDatabaseNoFinishedPassMade) {
    // A "<db>.new" of an earlier repair, a restart file that marks nothing
    // pending, and a pass that did not reach the database server (none is
    // registered here).
    NorvadexLibrary library;
    library.SetDatabaseRepairStatus(systemName_.c_str(), 0, 0, 0, -1);
    library.TryRepairDatabase(systemName_.c_str());
    EXPECT_THAT(library.GetLastErrorText(), HasSubstr("the database server is not registered"));
    EXPECT_TRUE(library.CleanupAfterRepair(systemName_.c_str()));
    EXPECT_EQ(library.GetLastErrorText(), "");
    EXPECT_EQ(testsupport::ReadFile(database_), "damaged");
    EXPECT_TRUE(Present(".new"));
}

}  // namespace
