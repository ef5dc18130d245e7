// The repair restart file: reading with defaults, the six operations on a
// missing and on existing files, the quantum's point and the totals, and the name beside a database given with
// Windows separators; the leftovers of killed writers.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "Platform/fs/NativeFile.h"
#include "Tools/Ordavest/restartfile/RepairStatus.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

class RepairStatusTest : public ::testing::Test {
protected:
    std::array<int, 5> Read() const {
        std::array<int, 5> values{-9, -9, -9, -9, -9};
        values[4] = ReadRepairStatus(db_.c_str(), &values[0], &values[1], &values[2], &values[3]);
        return values;
    }
    std::string Text() const { return ReadFile(status_); }

    testsupport::TempFolder folder_;
    const std::string db_ = folder_ / "Rera.mdb";
    const std::string status_ = folder_ / "Rera.mdb.status";
};

TEST_F(RepairStatusTest, ReadsDefaultsForWhatIsMissing) {
    struct Case {
        const char* contents;  // null: no file
        std::array<int, 5> values;
    };
    const Case cases[] = {
        {nullptr, {0, 0, 0, -1, 0}},
        {"", {0, 0, 0, -1, 0}},
        {"5 7", {5, 7, 0, -1, 5}},
        {"4 17 0 3 ", {4, 17, 0, 3, 4}},
        {"13 0 0 7 7 ", {13, 0, 0, 7, 13}},  // a stale tail from another writer
        {" 2\n-5\t0  9", {2, -5, 0, 9, 2}},
        {"3 x 1 1", {3, 0, 0, -1, 3}},
        {"99999999999 1 0 0 ", {2147483647, 1, 0, 0, 2147483647}},
    };
    for (const Case& c : cases) {
        std::remove(status_.c_str());
        if (c.contents != nullptr) WriteFile(status_, c.contents);
        EXPECT_EQ(Read(), c.values) << (c.contents != nullptr ? c.contents : "(no file)");
    }
    std::remove(status_.c_str());
    EXPECT_EQ(GetRepairQuantaCount(db_.c_str()), -1);
    EXPECT_EQ(ReadRepairStatus(db_.c_str(), nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(RepairStatusTest, OperationsOnAMissingFile) {
    EXPECT_EQ(MarkRepairPending(db_.c_str()), 0);
    EXPECT_EQ(Text(), "1 0 0 -1 ");
    EXPECT_EQ(testsupport::ModeOf(status_), 0600u);

    std::remove(status_.c_str());
    IncrementRepairQuantaCount(db_.c_str());
    EXPECT_EQ(Text(), "0 0 0 0 ");

    std::remove(status_.c_str());
    SetRepairQuantaCount(db_.c_str(), 0);
    EXPECT_EQ(Text(), "0 0 0 0 ");
}

TEST_F(RepairStatusTest, MarkKeepsAPendingPointAndTheCount) {
    WriteFile(status_, "4 17 0 3 ");
    EXPECT_EQ(MarkRepairPending(db_.c_str()), 4);
    EXPECT_EQ(Text(), "4 17 0 3 ");

    WriteFile(status_, "0 0 0 12 ");
    EXPECT_EQ(MarkRepairPending(db_.c_str()), 0);
    EXPECT_EQ(Text(), "1 0 0 12 ");

    // A negative restart table counts as pending and stays.
    WriteFile(status_, "-3 0 0 1 ");
    EXPECT_EQ(MarkRepairPending(db_.c_str()), -3);
    EXPECT_EQ(Text(), "-3 0 0 1 ");
}

TEST_F(RepairStatusTest, WritesReplaceTheWholeFile) {
    WriteFile(status_, "12 345 0 7 ");
    WriteRepairStatus(db_.c_str(), 13, 0, 0, -2);
    EXPECT_EQ(Text(), "13 0 0 7 ");
    EXPECT_EQ(Read(), (std::array<int, 5>{13, 0, 0, 7, 13}));

    WriteRepairStatus(db_.c_str(), 2, -40, 0, 5);
    EXPECT_EQ(Read(), (std::array<int, 5>{2, -40, 0, 5, 2}));
    IncrementRepairQuantaCount(db_.c_str());
    EXPECT_EQ(Text(), "2 -40 0 6 ");
    SetRepairQuantaCount(db_.c_str(), 0);
    EXPECT_EQ(Text(), "2 -40 0 0 ");
    EXPECT_EQ(GetRepairQuantaCount(db_.c_str()), 0);
}

// A writer killed between making its temporary and the rename leaves
// "<name>.status.XXXXXX"; the next write removes such leftovers, but not the
// temporary of a writer still at work (it holds its lock) nor names of
// another pattern.
TEST_F(RepairStatusTest, QuantumPointsAndTotals) {
    // A quantum's point goes over the text in place; no old digit joins it.
    WriteFile(status_, "12 34567 0 7 905 12 ");
    long long recovered = 0, lost = 0;
    EXPECT_TRUE(ReadRepairTotals(db_.c_str(), &recovered, &lost));
    EXPECT_EQ(recovered, 905);
    EXPECT_EQ(lost, 12);
    WriteRepairPoint(db_.c_str(), 3, 128, 8);
    EXPECT_EQ(Read(), (std::array<int, 5>{3, 128, 0, 8, 3}));
    EXPECT_FALSE(ReadRepairTotals(db_.c_str(), &recovered, &lost));
    EXPECT_EQ(recovered, -1);
    // Without a file it is made as any write makes it.
    std::filesystem::remove(status_);
    WriteRepairPoint(db_.c_str(), 1, 256, 1);
    EXPECT_EQ(Text(), "1 256 0 1 ");

    // The totals and the run's text follow the stored four values, and the
    // next write of the four drops them.
    WriteRepairStatus(db_.c_str(), 0, 0, 0, 4);
    WriteRepairTotals(db_.c_str(), 3278, 322, true, "Repair of a: 3278 records recovered, at least 322 lost.");
    EXPECT_EQ(Text(), "0 0 0 4 3278 322 1 \nRepair of a: 3278 records recovered, at least 322 lost.");
    EXPECT_EQ(Read(), (std::array<int, 5>{0, 0, 0, 4, 0}));
    bool lowerBound = false;
    EXPECT_TRUE(ReadRepairTotals(db_.c_str(), &recovered, &lost, &lowerBound));
    EXPECT_EQ(std::make_tuple(recovered, lost, lowerBound), std::make_tuple(3278ll, 322ll, true));
    EXPECT_EQ(ReadRepairResultText(db_.c_str()), "Repair of a: 3278 records recovered, at least 322 lost.");
    MarkRepairPending(db_.c_str());
    EXPECT_FALSE(ReadRepairTotals(db_.c_str(), nullptr, nullptr));
    EXPECT_EQ(ReadRepairResultText(db_.c_str()), "");

    // A failed run's text stands behind its point, without totals; a point
    // written in place over it leaves no text.
    WriteRepairStatus(db_.c_str(), 2, 256, 0, 4);
    WriteRepairResultText(db_.c_str(), "Ordavest:RepairDatabase Error: NextQuantum failed!");
    EXPECT_EQ(Read(), (std::array<int, 5>{2, 256, 0, 4, 2}));
    EXPECT_FALSE(ReadRepairTotals(db_.c_str(), nullptr, nullptr));
    EXPECT_EQ(ReadRepairResultText(db_.c_str()), "Ordavest:RepairDatabase Error: NextQuantum failed!");
    WriteRepairPoint(db_.c_str(), 2, 384, 5);
    EXPECT_EQ(ReadRepairResultText(db_.c_str()), "");
}

TEST_F(RepairStatusTest, AWriteRemovesTemporariesOfKilledWriters) {
    const std::string stale = status_ + ".a1B2c3";
    const std::string live = status_ + ".Zz9Yy8";
    const std::vector<std::string> others = {status_ + ".a1B2c", status_ + ".a1B2c34", status_ + ".a1-2c3",
                                             folder_ / "Rera.mdbx.status.a1B2c3", folder_ / "Other.mdb.status.a1B2c3"};
    WriteFile(stale, "1 2 ");
    WriteFile(live, "3 4 0 0 ");
    for (const std::string& other : others) WriteFile(other, "x");
    platform::File writer;
    ASSERT_EQ(writer.Open(live, {platform::FileAccess::ReadWrite}), 0);
    ASSERT_EQ(writer.LockRange(0, 1), 0);

    WriteRepairStatus(db_.c_str(), 5, 6, 0, 7);
    EXPECT_EQ(Text(), "5 6 0 7 ");
    EXPECT_FALSE(Exists(stale));
    EXPECT_TRUE(Exists(live));
    for (const std::string& other : others) EXPECT_TRUE(Exists(other)) << other;

    // Once its writer is gone, the next write takes that one too.
    writer.Close();
    EXPECT_EQ(MarkRepairPending(db_.c_str()), 5);  // pending: nothing written
    EXPECT_TRUE(Exists(live));
    SetRepairQuantaCount(db_.c_str(), 0);
    EXPECT_FALSE(Exists(live));
    EXPECT_EQ(Text(), "5 6 0 0 ");
}

TEST_F(RepairStatusTest, FindsTheFileBesideAWindowsName) {
    const std::string name = folder_.SystemName("Rera.mdb");
    ASSERT_NE(name.find('\\'), std::string::npos);
    EXPECT_EQ(MarkRepairPending(name.c_str()), 0);
    EXPECT_EQ(Text(), "1 0 0 -1 ");
    EXPECT_EQ(ReadRepairStatus(name.c_str(), nullptr, nullptr, nullptr, nullptr), 1);
}

TEST_F(RepairStatusTest, AFolderThatCannotBeWrittenKeepsTheOldPoint) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes any folder";
    WriteFile(status_, "4 17 0 3 ");
    ASSERT_EQ(chmod(folder_.path().c_str(), 0500), 0);
    WriteRepairStatus(db_.c_str(), 9, 9, 0, 9);
    ASSERT_EQ(chmod(folder_.path().c_str(), 0700), 0);
    EXPECT_EQ(Text(), "4 17 0 3 ");
}

}  // namespace
