// The steps of a repair run on their own: the end of a run, the test for a
// compaction need and the in-place repair step of a copy that does not open.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/ado/AdoConnection.h"
#include "Platform/fs/DiskSpace.h"
#include "Tools/Ordavest/maintenance/RepairBackend.h"
#include "tests/Tools/Ordavest/maintenance/RepairFixture.h"

namespace {

using ordavesttest::RepairRow;
using ordavesttest::SourceRows;

// Runs single steps of a repair against the engine the fixture provides. ExitProperly and
// NeedsCompaction are called directly through Engine(), while the in-place step is reached by a
// whole Repair() with a ScriptedRepair installed as backend. Results are read from return values,
// the trace log, the count of posted quits and the target's rows. The disk space probe and the
// repair backend are set through free functions and outlive a test, so each test that sets one
// puts it back before it ends.
class RepairStepsTest : public ordavesttest::RepairFixture {
protected:
    CADOEngine* Engine() { return static_cast<CADOEngine*>(engine_); }
    static int Count(const std::string& text, const std::string& part) {
        int count = 0;
        // The search resumes one character after each hit, so overlapping matches count too: "aa"
        // occurs twice in "aaa".
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
        return count;
    }
};

TEST_F(RepairStepsTest, ExitProperlyLogsItsReasonAndAsksTheServerToEnd) {
    struct Case {
        const char* reason;
        const char* value1;
        const char* value2;
        const char* line;
    };
    // A null reason gets its own text without "Error:". A %s that has no value stays as written,
    // and percent signs inside a value are plain text, not expanded a second time.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "Ordavest:RepairDatabase - unspecified error!"},
        {"Couldn't add Table '%s'", "Rera", nullptr, "Ordavest:RepairDatabase Error: Couldn't add Table 'Rera'"},
        {"StartQuantum failed!", nullptr, nullptr, "Ordavest:RepairDatabase Error: StartQuantum failed!"},
        {"kept %s as it is", nullptr, nullptr, "Ordavest:RepairDatabase Error: kept %s as it is"},
        {"Couldn't copy %s to %s!", "a %s b", "c%nd", "Ordavest:RepairDatabase Error: Couldn't copy a %s b to c%nd!"},
    };
    for (const Case& c : cases) {
        NewLog();
        // Starts from a nonzero pause, so the 0 expected below can only come from the call.
        ordavest::dwShutdownPause.store(1000);
        EXPECT_EQ(Engine()->ExitProperly(c.reason, c.value1, c.value2), E_FAIL);
        EXPECT_NE(Log().find(c.line), std::string::npos) << c.line;
        EXPECT_EQ(ordavest::dwShutdownPause.load(), 0u);
        EXPECT_EQ(TakeQuits(), 1);
    }
    // Twice in a row: each call posts its quit; the loop ends at the first.
    Engine()->ExitProperly("first");
    Engine()->ExitProperly("DELETING NEWLY CREATED DATABASE!!!");
    EXPECT_EQ(TakeQuits(), 2);
}

// The free space the probe reports; UINT64_MAX: the query fails.
std::uint64_t g_freeBytes = 0;

// Follows the errno convention: 0 means success, and on failure the space is left unfilled.
int ProbeFreeSpace(const std::string&, platform::DiskSpace& space) {
    if (g_freeBytes == UINT64_MAX) return EIO;
    space.availableToCaller = space.free = g_freeBytes;
    space.total = g_freeBytes * 2;
    return 0;
}

TEST_F(RepairStepsTest, NeedsCompactionBySizeLimitAndFreeSpace) {
    constexpr std::uint64_t kMB = 1048576;
    struct Case {
        std::uint64_t size;  // 0: no file
        std::uint64_t free;
        bool needed;
        const char* line;
    };
    // 1992294400 is 1900 * 1048576: exactly that size passes, one byte more needs compaction, even
    // when the free space query fails. With 1 byte free the size limit is still the reason logged.
    // Below the limit, free space equal to the file's size counts as low and twice the size does
    // not; a reported 0 free and a missing file ask for nothing.
    const Case cases[] = {
        {1992294400, UINT64_MAX, false, nullptr},
        {1992294401, UINT64_MAX, true, "requires compression due to filesize limit (%s is 1900 MB)"},
        {1992294401, 1, true, "requires compression due to filesize limit (%s is 1900 MB)"},
        {1000 * kMB, 1000 * kMB, true, "requires compression due to disk free space low (%s is 1000 MB, freespace is 1000 MB)"},
        {1000 * kMB, 2000 * kMB, false, nullptr},
        {1000 * kMB, 0, false, nullptr},
        {0, 1, false, nullptr},
    };
    const platform::DiskSpaceProbe previous = platform::SetDiskSpaceProbe(ProbeFreeSpace);
    const std::string file = environment_.folder() / "Target.mdb";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes, " + std::to_string(c.free) + " free");
        std::filesystem::remove(file);
        if (c.size > 0) {
            // resize_file needs an existing file, so an empty one is created first.
            std::fclose(std::fopen(file.c_str(), "wb"));
            std::filesystem::resize_file(file, c.size);  // sparse
        }
        g_freeBytes = c.free;
        // A fresh log for each case, or the check for an absent line would find one left by an
        // earlier case.
        NewLog();
        EXPECT_EQ(Engine()->NeedsCompaction(file.c_str()), c.needed);
        if (c.line != nullptr) {
            std::string line = c.line;
            // Every line in the table must hold one %s; without it find gives npos and replace
            // throws.
            line.replace(line.find("%s"), 2, file);
            EXPECT_NE(Log().find(line), std::string::npos) << line;
        } else {
            EXPECT_EQ(Log().find("requires compression"), std::string::npos);
        }
    }
    std::filesystem::remove(file);
    platform::SetDiskSpaceProbe(previous);
}

// A repair backend that answers a number of error records, or repairs the
// copy by putting a sound database in its place.
class ScriptedRepair : public RepairBackend {
public:
    ScriptedRepair(int records, std::string sound) : records_(records), sound_(std::move(sound)) {}
    // A nonempty sound path selects success, and the record count is then ignored. Otherwise the
    // records are added and the repair fails.
    bool RepairInPlace(const WyString& path, std::vector<CompactionRecord>& records, RepairedFile&) override {
        ++calls;
        if (!sound_.empty()) {
            // The damaged copy already exists at the path, and copy_file would fail without the
            // overwrite option.
            std::filesystem::copy_file(sound_, static_cast<const char*>(path),
                                       std::filesystem::copy_options::overwrite_existing);
            return true;
        }
        for (int i = 0; i < records_; ++i) records.push_back({100 + i, "record " + std::to_string(i + 1)});
        return false;
    }
    int calls = 0;

private:
    int records_;
    std::string sound_;
};

TEST_F(RepairStepsTest, InPlaceRepairStepTracesAtMostEightRecords) {
    // One count below the cap and one above: 3 records give 3 lines, 10 give 8.
    for (int records : {3, 10}) {
        SCOPED_TRACE(std::to_string(records) + " records");
        {
            FILE* file = std::fopen(path_.c_str(), "wb");
            std::fputs("This file holds no database at all, not even a header.", file);
            std::fclose(file);
        }
        ScriptedRepair backend(records, "");
        SetRepairBackend(&backend);
        NewLog();

        EXPECT_EQ(Repair(), E_FAIL);

        // The backend is a local of this pass, so the pointer is cleared before it goes out of
        // scope.
        SetRepairBackend(nullptr);
        const std::string log = LastRunLog();
        EXPECT_EQ(backend.calls, 1);
        EXPECT_NE(log.find("--------------Try to Repair Database over ODBC:------------"), std::string::npos);
        EXPECT_EQ(Count(log, "Rec: "), std::min(records, 8));
        // The first record carries code 100, logged in hexadecimal as 64.
        EXPECT_NE(log.find("Rec: 1: 0, 64 (record 1)"), std::string::npos);
        EXPECT_NE(log.find(std::string(59, '-')), std::string::npos);
        EXPECT_NE(log.find("Ordavest:RepairDatabase Error: ERROR: Open Source Database " + path_ + ".old"),
                  std::string::npos);
        EXPECT_EQ(quits_, 1);
    }
}

TEST_F(RepairStepsTest, CopyRepairedInPlaceOpensAtTheSecondAttempt) {
    MakeSource();
    const std::string sound = environment_.folder() / "Sound.mdb";
    // The sound copy must be taken before the source is overwritten below.
    std::filesystem::copy_file(path_, sound);
    {
        FILE* file = std::fopen(path_.c_str(), "wb");
        std::fputs("damaged beyond opening", file);
        std::fclose(file);
    }
    ScriptedRepair backend(0, sound);
    SetRepairBackend(&backend);

    EXPECT_EQ(Repair(), S_OK);

    SetRepairBackend(nullptr);
    EXPECT_EQ(Count(Log(), "Rec: "), 0);
    EXPECT_EQ(Log().find("No interactive repair"), std::string::npos);
    // The source now holds only text, so these rows can only have come from the sound copy.
    EXPECT_EQ(Target("Alpha"), SourceRows(1, 300));
}

}  // namespace
