/*
 * Runs the whole installer against a scripted gallery library and checks the order of its calls,
 * its exit code and its failure text. The fixture builds a temporary folder with import files; Run
 * puts a scripted status in place, catches the trace and keeps the results in the fixture. Library
 * and status write into one log, so a test can compare the order of calls across both. Which
 * branch a run takes depends on the files a test creates (database, backup) and on the script
 * fields it sets before Run.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "Platform/kernel/Handle.h"
#include "Platform/process/Process.h"
#include "Platform/kernel/Sync.h"
#include "Sources/TraceLog.h"
#include "Vistolade/DesignSetImport.h"
#include "Vistolade/InstallerRun.h"
#include "Vistolade/SetupStatusClient.h"
#include "tests/Vistolade/RecordingGalleryLibrary.h"
#include "tests/support/TempFolder.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A folder with "Imports": an image archive, two design sets and a site file.
class InstallerRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(temp_ / "Imports");
        for (const char* name : {"Classic.qvd", "Other.qvd", "Pictures.qvi", "Site.qvs"}) {
            // The content does not matter, because the scripted library looks at the file name and
            // does not open the file.
            std::ofstream(temp_ / ("Imports/" + std::string(name))) << "x";
        }
        // Only the name is set. A test that needs the database or its backup to exist creates the
        // file itself; without them the repair dialogue has nothing to ask.
        library_.databasePath = temp_ / "gallery.mdb";
        // Key is the file name, then the design's name and its folder. Classic has an empty
        // folder, which the run turns into "Basic\", as the first test shows.
        library_.designs["Classic.qvd"] = {"Classic", ""};
        library_.designs["Other.qvd"] = {"Other", "Designs\\"};
        // The status dispatcher exists before the stand-in of the status
        // process asks for it.
        SetupStatusClient client;
    }

    // Runs the installer from the temporary folder; the trace lines it wrote.
    // The exit code and the failure text are kept.
    std::string Run(const std::string& arguments, std::deque<int> answers = {}) {
        // The status has to live until the run ends, since it answers during the installer's
        // sends.
        InProcessStatus status(log_, std::move(answers));
        std::string trace;
        // The sink writes into the local trace by reference, so the previous sink must be back in
        // place before this method returns.
        platform::DebugOutputSink previous = platform::SetDebugOutputSink([&](const char* text) { trace += text; });
        TraceLog::sf_InitTrace(nullptr, false);
        InstallerRunOptions options;
        options.argumentText = arguments;
        options.currentFolder = temp_.path();
        options.programFolder = programFolder_;
        InstallerRun run(library_, options);
        exitCode_ = run.Run();
        failure_ = run.Failure();
        // Checked on each run: exit code 0 and an empty failure text go together, so a test that
        // expects one of them also covers the other.
        EXPECT_EQ(exitCode_ == 0, failure_.empty()) << failure_;
        TraceLog::StopLogging(false);
        platform::SetDebugOutputSink(previous);
        return trace;
    }

    // Entries that begin with the prefix, in log order; an entry that holds it further on does not
    // count.
    std::vector<std::string> Matching(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const std::string& entry : log_) {
            if (entry.rfind(prefix, 0) == 0) found.push_back(entry);
        }
        return found;
    }

    testsupport::TempFolder temp_;
    std::string programFolder_;
    int exitCode_ = -1;
    std::string failure_;
    // Declared before library_, which keeps a reference to it and must be destroyed first.
    CallLog log_;
    RecordingGalleryLibrary library_{log_};
};

TEST_F(InstallerRunTest, ImportsInTheOrderOfTheRun) {
    // With the database file present the run asks for its repair status, which puts
    // "GetDatabaseRepairStatus database" into the log.
    std::ofstream(library_.databasePath) << "db";
    const std::string trace = Run("");
    // The complete log must match, so an added, missing or moved call fails here. The numbers come
    // from the script: folder 7 from GetDirIDFromName, galleries 10 and 11 from nextGallery, 5
    // from the site scan. Counting covers all four files before the first import.
    EXPECT_THAT(log_, ElementsAre(
        "SetupProgressBar", "NoMessageBoxOnCreateDB", "IgnoreImgArchiveMaxImages true", "CreateProcessDispatcher",
        "GetDBFileName", "GetDatabaseRepairStatus database",
        "CreateStandardVariables", "GetGalName 0", "NewGal This Gallery is not valid -1 This Gallery is not valid",
        "DesignCount Classic.qvd", "DesignCount Other.qvd", "ImagesCount Pictures.qvi", "SiteScan Site.qvs",
        "SendCounts 100 0", "SendVerb IMPORTING_DONE", "SendHeader IMPORTING_GRAPHIC",
        "ImagesImport Pictures.qvi",
        "DesignCheck Classic.qvd", "GetDirIDFromName Basic\\", "NewGal Classic 7 Designset", "DesignImport Classic.qvd 10",
        "GetDefaultDesignset", "SetDefaultDesignset 10",
        "DesignCheck Other.qvd", "GetDirIDFromName Designs\\", "NewGal Other 7 Designset", "DesignImport Other.qvd 11",
        "SiteImport Site.qvs 5", "SetNewInstalledFlag 1", "SetDate", "ReleaseImportObjects",
        "IgnoreImgArchiveMaxImages false", "OpenDatabase 0 true", "completed", "QVTerminatedCorrectly"));
    EXPECT_THAT(trace, HasSubstr("ImportDesign: Name \"Classic\", Path \"\"\r\n"));
    EXPECT_THAT(trace, HasSubstr("ImportDesign: Name \"Other\", Path \"Designs\\\"\r\n"));
    EXPECT_THAT(trace, HasSubstr("Sent EVT_TORVEX_COMPLETED event\r\n"));
    EXPECT_EQ(exitCode_, 0);
}

TEST_F(InstallerRunTest, ThePreferredDesignListChoosesTheDefault) {
    struct Case {
        const char* arguments;
        int defaultBefore;
        std::vector<std::string> expected;
    };
    // Classic.qvd is imported first and becomes gallery 10, Other.qvd becomes 11. The comparison
    // ignores case: "other.qvd" chooses Other.qvd. When both are listed, both are set in turn and
    // 11 remains, although a default of 3 existed before.
    const Case cases[] = {
        {"-xClassic.qvd", -1, {"SetDefaultDesignset 10"}},
        {"-x other.qvd  ", -1, {"SetDefaultDesignset 11"}},
        {"-xClassic.qvd Other.qvd", 3, {"SetDefaultDesignset 10", "SetDefaultDesignset 11"}},
        {"-x", -1, {"SetDefaultDesignset 10"}},  // the first imported
        {"", 3, {}},                              // a default set stays
        {"-xassic.qvd", -1, {}},                  // the list must hold the file's name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        // The library keeps its state between runs: NewGal counts nextGallery up and
        // SetDefaultDesignset overwrites the default. Without this reset the second case would no
        // longer get 10 and 11.
        log_.clear();
        library_.nextGallery = 10;
        library_.defaultDesignset = c.defaultBefore;
        Run(c.arguments);
        EXPECT_EQ(Matching("SetDefaultDesignset"), c.expected);
    }
    // The leading x and the blanks around the list go, and the rest becomes lower case.
    EXPECT_EQ(DesignSetImport::PreferredDesigns(" x Classic.QVD "), "classic.qvd");
    EXPECT_EQ(DesignSetImport::PreferredDesigns("x"), "");
    // The argument text follows the program's path, quoted or not.
    EXPECT_EQ(InstallerRun::ArgumentText("\"/opt/Quor Tools/Vistolade\" -xClassic.qvd"), "-xClassic.qvd");
    // Tabs and blanks after the path are skipped, but a blank at the end of the arguments stays.
    EXPECT_EQ(InstallerRun::ArgumentText("Vistolade\t  -x a.qvd "), "-x a.qvd ");
    EXPECT_EQ(InstallerRun::ArgumentText("Vistolade"), "");
    // A quoted path without its closing quote yields no arguments.
    EXPECT_EQ(InstallerRun::ArgumentText("\"/opt/unclosed -x"), "");
}

TEST_F(InstallerRunTest, ASiteWhoseScanSetsBothFlagsIsSkipped) {
    library_.siteFlags["Site.qvs"] = {true, true};
    Run("");
    EXPECT_TRUE(Matching("SiteImport").empty());
    log_.clear();
    // One flag alone does not hold the site back.
    library_.siteFlags["Site.qvs"] = {true, false};
    Run("");
    EXPECT_EQ(Matching("SiteImport").size(), 1u);
}

TEST_F(InstallerRunTest, CompressionCheckOnlyWithoutABackupAndItsFailureIsShownWithItsCause) {
    // Neither database nor backup exists as a file here, so the dialogue asks nothing and the run
    // reaches its last step, the open that is scripted to fail.
    library_.openWorks = false;
    library_.lastError = "the database server is not registered (0x80040154)";
    const char* const partText = "Database initialization failed on compression.\nYou should check your MDAC/Jet "
                                 "installation and contact Dorvik.\nSetting up Quorvantel did not succeed.";
    const std::string trace = Run("");
    EXPECT_THAT(trace, HasSubstr(partText));
    const auto end = std::find(log_.begin(), log_.end(), "OpenDatabase 0 true");
    // The next statement starts at end + 1, which is valid only if the entry was found.
    ASSERT_NE(end, log_.end());
    EXPECT_THAT(std::vector<std::string>(end + 1, log_.end()),
                ElementsAre("attention", "message GDB_DBCANTCOMPRESS GDB_DBCANTCOMPRESS_SHORT", "completed",
                            "QVTerminatedCorrectly"));
    // The person reads the text, then the database and the real cause.
    EXPECT_EQ(exitCode_, 1);
    EXPECT_EQ(failure_, std::string(partText) + "\nThe gallery database \"" + library_.databasePath +
                            "\" could not be opened: the database server is not registered (0x80040154).");

    // No database named at all.
    log_.clear();
    library_.databasePath.clear();
    Run("");
    EXPECT_EQ(exitCode_, 1);
    EXPECT_THAT(failure_, HasSubstr("\nNo gallery database is set up: the gallery library names no database file."));

    log_.clear();
    library_.databasePath = temp_ / "gallery.mdb";
    // The database is still missing but now has a backup, so the run goes through the restore
    // question, answered with 0, and must not call OpenDatabase at the end.
    std::ofstream(library_.databasePath + ".backup") << "backup";
    Run("", {0});
    EXPECT_TRUE(Matching("OpenDatabase").empty());
}

TEST_F(InstallerRunTest, AFailedRestoreOfTheMissingDatabaseFailsTheRunThatGoesOn) {
    std::ofstream(library_.databasePath + ".backup") << "backup";
    library_.restoreWorks = false;
    library_.lastError = "restoring is not part of this system";
    Run("", {0});
    // The run reaches its completed event in spite of the failed restore, yet the exit code must
    // be 1.
    EXPECT_FALSE(Matching("completed").empty());
    EXPECT_EQ(exitCode_, 1);
    EXPECT_EQ(failure_, "The gallery database \"" + library_.databasePath + "\" is missing and could not be restored from \"" +
                            library_.databasePath + ".backup\": restoring is not part of this system.");
}

TEST_F(InstallerRunTest, AnEarlyEndImportsNothingAndReleasesTheMutex) {
    std::ofstream(library_.databasePath) << "db";
    library_.stage = 2;
    // Answer 1 is the second button, No, to the question whether to repair now. "attention" as the
    // last entry also shows that QVTerminatedCorrectly was not called.
    Run("", {1});
    EXPECT_EQ(log_.back(), "attention");
    EXPECT_TRUE(Matching("CreateStandardVariables").empty());
    EXPECT_TRUE(Matching("completed").empty());
    EXPECT_EQ(exitCode_, 1);
    EXPECT_EQ(failure_, "The gallery database \"" + library_.databasePath +
                            "\" has a repair pending, which was declined; nothing was imported.");
    // A null handle passes too: the named mutex is gone once its last handle is closed.
    HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, "QVDatabaseCompressionMutex");
    if (mutex != nullptr) {
        DWORD waited = WAIT_FAILED;
        // The wait needs a thread of its own, because a mutex lets its owner in again: on this
        // thread the wait would succeed even if the run still held it. The release must happen on
        // the thread that got it.
        std::thread([&] {
            waited = WaitForSingleObject(mutex, 0);
            if (waited == WAIT_OBJECT_0) ReleaseMutex(mutex);
        }).join();
        EXPECT_EQ(waited, static_cast<DWORD>(WAIT_OBJECT_0));
        CloseHandle(mutex);
    }
}

TEST_F(InstallerRunTest, HoldsTheCompressionMutexWhileItWorks) {
    // Starts with the value that fails the check, so the test cannot pass if the hook is not
    // reached.
    DWORD waited = WAIT_OBJECT_0;
    // The hook runs inside the library's call, in the middle of the run. It tries the mutex from a
    // second thread with a wait of 0, which gives WAIT_TIMEOUT at once while another thread holds
    // it. A mutex that cannot be opened gives WAIT_FAILED and fails the test as well.
    library_.onCall = [&](const std::string& call) {
        if (call != "SendCounts 100 0") return;
        std::thread([&] {
            HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, "QVDatabaseCompressionMutex");
            waited = mutex == nullptr ? WAIT_FAILED : WaitForSingleObject(mutex, 0);
            if (waited == WAIT_OBJECT_0) ReleaseMutex(mutex);
            if (mutex != nullptr) CloseHandle(mutex);
        }).join();
    };
    Run("");
    EXPECT_EQ(waited, static_cast<DWORD>(WAIT_TIMEOUT));
}

#ifdef OZMAR_PLIVENT_FOLDER
TEST_F(InstallerRunTest, HandsTheRootFolderWithoutItsSeparatorToPlivent) {
    const std::string record = temp_ / "plivent.txt";
    ::setenv("OZMAR_PLIVENT_RECORD", record.c_str(), 1);
    programFolder_ = OZMAR_PLIVENT_FOLDER;
    // The literal is split after \xFC because a hex escape takes all hex digits that follow, and
    // the d would become part of it.
    library_.rootDir = "D:\\Daten\\S\xFC" "d\\";
    Run("");
    std::string text;
    // If no record was written, text stays empty and the comparison fails.
    std::getline(std::ifstream(record), text);
    // 0, then "D:\Daten\Süd" in UTF-16.
    EXPECT_EQ(text, "0 0044 003a 005c 0044 0061 0074 0065 006e 005c 0053 00fc 0064");
    ::unsetenv("OZMAR_PLIVENT_RECORD");
}
#endif

}  // namespace
