/*
 * Checks first the text of journal entries and then the files that ChangeJournal writes them to.
 * The text tests compare escaped strings and finished entries byte for byte, including where a
 * long field list is broken over lines. The file tests pass entries to a journal that stamps them
 * from a fixed clock, then read the file back under its native name. They share a fixture that
 * points the registry, state and lock folders into a temporary folder, so the trace log can be
 * examined for what a failed or repeated opening reported.
 */
#include "Tools/Ordavest/journal/ChangeJournal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "Sources/TraceLog.h"
#include "Tools/Ordavest/journal/JournalText.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::ModeOf;
using testsupport::ReadFile;
using testsupport::ScopedEnv;
using testsupport::TempFolder;
using testsupport::WriteFile;

// The journal's form of the time February3rd gives, with its trailing blank: 24 characters, the 45
// milliseconds padded to 045.
const char* kStamp = "2005-02-03 09:05:07.045 ";

// Stands in for the clock in ChangeJournal's constructor, so every stamp equals kStamp. Change the
// two together.
void February3rd(SYSTEMTIME* time) {
    *time = SYSTEMTIME{};
    time->wYear = 2005;
    time->wMonth = 2;
    time->wDay = 3;
    time->wHour = 9;
    time->wMinute = 5;
    time->wSecond = 7;
    time->wMilliseconds = 45;
}

// Takes the length from the string itself, so a NUL inside an entry makes a comparison fail and
// doesn't cut the text short unseen.
std::string JournalText(const WyString& text) { return std::string(text, static_cast<std::size_t>(text.GetLength())); }

TEST(JournalTextTest, EscapesControlQuoteBackslashAndTheUpperControlRange) {
    // Control bytes without a letter escape become three octal digits: 0x1b is 27, so \033, and
    // 0x85 is 133, so \205. The upper range ends at 0xa0 (\240); 0xa1 is the first byte above it
    // that stays.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a\nb\tc\"d", R"(a\nb\tc\"d)"},
        {"\a\b\v\f\r", R"(\a\b\v\f\r)"},
        {"C:\\x", R"(C:\\x)"},
        {"\x01\x1b\x1f", R"(\001\033\037)"},
        {"\x85\x80\xa0", R"(\205\200\240)"},
        {"\xe4\xa1\x7f ~", "\xe4\xa1\x7f ~"},  // Latin letters, DEL and the rest stay themselves
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(JournalText(JournalEscape(c.in)), c.out);
    }
}

TEST(JournalTextTest, EntriesOfEveryKind) {
    // The same list serves twice: while empty it yields an entry without a trailing comma, and the
    // fields added afterwards appear in the order of the calls. Only string values are quoted and
    // escaped; numbers and keys stand bare.
    JournalFieldList fields;
    EXPECT_EQ(JournalText(fields.WriteEntry("Img", 5)), "Write(Img,5)\r\n");
    fields.AddLong("Count", -3);
    fields.AddString("Name", "Ann \"B\"\n");
    fields.AddGuid("Key", "{0A1B2C3D-0000-0000-0000-000000000001}");
    const struct {
        WyString entry;
        const char* expected;
    } cases[] = {
        {JournalNewEntry("Img", 17), "New(Img,17)\r\n"},
        {JournalRemoveEntry("Img O\"k", -1), "Remove(Img O\"k,-1)\r\n"},  // table names go unescaped
        {JournalSqlEntry("UPDATE Img SET Name='a\tb'"), "SQL(\"UPDATE Img SET Name='a\\tb'\")\r\n"},
        {JournalErrorEntry("Disk \"C\" full"), "Error(\"Disk \\\"C\\\" full\")\r\n"},
        {fields.WriteEntry("Img", 5),
         "Write(Img,5,Count=-3,Name=\"Ann \\\"B\\\"\\n\",Key={0A1B2C3D-0000-0000-0000-000000000001})\r\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(JournalText(c.entry), c.expected);
}

// Each field is ",FieldNN=1234567" (16 characters).  The first line counts
// from the start of the list: the comma before field 10 stands at 161, so
// that field starts the second line; there the comma before field 21 stands
// at 161 counted from field 10's name.
TEST(JournalTextTest, LongFieldListsGoOnAfterCrLfAndATab) {
    JournalFieldList fields;
    // Adding 100 and dropping the first digit gives two-digit numbers (7 becomes 107, then "07"),
    // which keeps all fields equally wide.
    for (int n = 0; n < 25; ++n) fields.AddLong(("Field" + std::to_string(100 + n).substr(1)).c_str(), 1234567);
    // Joins the fields from `from` up to but not including `to`, without a comma at either end;
    // the expected text adds the commas at the line breaks.
    auto run = [](int from, int to) {
        std::string text;
        for (int n = from; n < to; ++n) text += (n == from ? "" : ",") + ("Field" + std::to_string(100 + n).substr(1)) + "=1234567";
        return text;
    };
    // The three lines hold 10, 11 and 4 fields. A break falls after the comma, so the comma ends
    // one line and the tab begins the next.
    EXPECT_EQ(JournalText(fields.WriteEntry("Img", 5)),
              "Write(Img,5," + run(0, 10) + ",\r\n\t" + run(10, 21) + ",\r\n\t" + run(21, 25) + ")\r\n");
}

// Journals in a temporary folder; traces go to a log there.
class ChangeJournalTest : public ::testing::Test {
protected:
    // Runs after the members are built, so temp_ already exists. Mode 0700 is what the XDG
    // specification demands of a runtime folder.
    ChangeJournalTest() { ::mkdir((temp_ / "run").c_str(), 0700); }
    // Tracing starts only here, when the environment members already point into the temporary
    // folder, and TearDown stops it while they still exist.
    void SetUp() override { TraceLog::sf_InitTrace(nullptr, false); }
    void TearDown() override { TraceLog::StopLogging(false); }

    std::string LastTrace() const { return TraceLog::GetLastLogEntry(); }

    // Must stay the first member: the others take their paths from it, and it is destroyed after
    // them.
    TempFolder temp_;
    ScopedEnv machineStore_{"OZMAR_MACHINE_REGISTRY", (temp_ / "machine.reg").c_str()};
    ScopedEnv userStore_{"OZMAR_USER_REGISTRY", (temp_ / "user.reg").c_str()};
    ScopedEnv stateHome_{"XDG_STATE_HOME", (temp_ / "state").c_str()};
    ScopedEnv lockFolder_{"XDG_RUNTIME_DIR", (temp_ / "run").c_str()};
    // The name handed to ChangeJournal, while native_ is the path of the resulting journal for
    // direct file calls.
    const std::string database_ = temp_.SystemName("Gallery.mdb");
    const std::string native_ = temp_ / "Gallery.mdb.journal";
};

TEST_F(ChangeJournalTest, WritesTimeStampedRecordsToAPrivateAppendOnlyFile) {
    WriteFile(native_, "kept\r\n");
    // Differs from the 0600 a new journal gets, so the check below can tell kept permissions from
    // newly set ones.
    ASSERT_EQ(chmod(native_.c_str(), 0640), 0);
    {
        ChangeJournal journal(database_.c_str(), February3rd);
        EXPECT_FALSE(journal.IsOpen()) << "opened on the first entry";
        journal.Write(JournalNewEntry("Img", 17));
        EXPECT_TRUE(journal.IsOpen());
        JournalFieldList fields;
        journal.Write(fields.WriteEntry("Img", 5));
        // The entries of one change, each with its stamp.
        const WyString change[] = {JournalNewEntry("Img", 18), fields.WriteEntry("Img", 18)};
        journal.Write(change);
    }
    EXPECT_EQ(ReadFile(native_), "kept\r\n" + std::string(kStamp) + "New(Img,17)\r\n" + kStamp + "Write(Img,5)\r\n" +
                                     kStamp + "New(Img,18)\r\n" + kStamp + "Write(Img,18)\r\n");
    EXPECT_EQ(ModeOf(native_), 0640u) << "an existing journal keeps its permissions";

    ChangeJournal fresh(temp_.SystemName("Other.mdb").c_str(), February3rd);
    fresh.Write("Remove(Img,1)\r\n");
    EXPECT_EQ(ModeOf(temp_ / "Other.mdb.journal"), 0600u);

    // A long write entry carries one time stamp, its continuation lines none.
    JournalFieldList fields;
    for (int n = 0; n < 30; ++n) fields.AddString(("F" + std::to_string(n)).c_str(), "some text value");
    fresh.Write(fields.WriteEntry("Img", 9));
    const std::string text = ReadFile(temp_ / "Other.mdb.journal");
    // The Remove entry's stamp stands at 0, so the search from 1 finds the second one, which must
    // end exactly where the Write entry begins.
    EXPECT_EQ(text.find(kStamp, 1), text.find("Write(Img,9,")  - std::string(kStamp).size());
    EXPECT_EQ(text.find("2005", text.find("Write(")), std::string::npos);
    // Proves that the list was long enough to wrap; otherwise the two checks above would say
    // nothing about continuation lines.
    EXPECT_NE(text.find(",\r\n\tF"), std::string::npos);
}

// Removing the journal does not stop the server: the entries that follow,
// once the removal has been seen, make the file anew.  Each entry goes whole
// into one file or the other.
TEST_F(ChangeJournalTest, AJournalRemovedWhileOpenIsMadeAnew) {
    ChangeJournal journal(database_.c_str(), February3rd);
    journal.Write("New(Img,1)\r\n");
    ASSERT_EQ(unlink(native_.c_str()), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Entries written before the removal is noticed go into the unlinked file. The loop ends after
    // the first write that brings the name back, which is why exactly one entry is expected in the
    // new file.
    while (!std::filesystem::exists(native_) && std::chrono::steady_clock::now() < deadline) {
        journal.Write("New(Img,2)\r\n");
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_EQ(ReadFile(native_), std::string(kStamp) + "New(Img,2)\r\n");
    EXPECT_NE(LastTrace().find("was removed"), std::string::npos) << LastTrace();
}

// What cannot be opened for writing costs the entries of that moment, and is
// traced with its name only; the next entry tries again.
TEST_F(ChangeJournalTest, AnUnwritableJournalLosesEntriesAndIsTriedAgain) {
    const std::string target = temp_ / "elsewhere.txt";
    const struct {
        const char* what;
        std::function<void()> obstruct;
    } cases[] = {
        {"a symbolic link", [&] {
             WriteFile(target, "");
             std::filesystem::create_symlink(target, native_);
         }},
        {"a folder", [&] { std::filesystem::create_directory(native_); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.obstruct();
        // Made after the obstacle is in place, so the first entry is what runs into it.
        ChangeJournal journal(database_.c_str(), February3rd);
        journal.Write(JournalSqlEntry("DELETE FROM Img WHERE Secret='x'"));
        EXPECT_FALSE(journal.IsOpen());
        const std::string trace = LastTrace();
        EXPECT_NE(trace.find("######### Opening Journalfile " + database_ + ".journal for writing failed: "),
                  std::string::npos)
            << trace;
        EXPECT_EQ(trace.find("Secret"), std::string::npos) << "no values in the trace";
        // The link was not followed. In the folder case the empty target of the first case is
        // still there.
        EXPECT_EQ(ReadFile(target), "");

        // Takes away the link itself, not its target, or the empty folder. The same journal object
        // must then succeed without being built again.
        std::filesystem::remove(native_);
        journal.Write("New(Img,3)\r\n");
        EXPECT_EQ(ReadFile(native_), std::string(kStamp) + "New(Img,3)\r\n");
        // Frees the name for the next case's obstacle.
        std::filesystem::remove(native_);
    }
}

}  // namespace
