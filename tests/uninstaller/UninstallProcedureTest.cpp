// The uninstall procedure on a fake installation.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include "Platform/fs/TreeRemoval.h"
#include "Platform/process/DetachedProcess.h"
#include "Platform/process/Process.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "tests/uninstaller/FakeInstallation.h"
#include "uninstaller/UninstallProcedure.h"
#include "uninstaller/UninstallTexts.h"

namespace {

using uninstallertest::FakeInstallation;
using uninstallertest::KeyExists;

UninstallerProcess NoScript(const std::string& programFile = "/nonexistent/Remquill") {
    UninstallerProcess process;
    process.programFile = programFile;
    process.processId = 4242;
    process.startScript = false;
    return process;
}

class UninstallProcedureTest : public ::testing::Test {
protected:
    platform::RecordingMessageBoxes boxes;
    platform::ScopedMessageBoxBackend useBoxes{&boxes};
};

TEST_F(UninstallProcedureTest, RemovesTheChosenDataDirectoryAndTheProgram) {
    FakeInstallation install(OZMAR_TARROWIN_PROGRAM);
    const std::string root0 = install.data[0].root;
    const std::string root1 = install.data[1].root;
    UninstallProcedure procedure(nullptr, NoScript());
    procedure.Run({{false, 0}, {true, 1}});

    // Data path 1: every location of the removal table.
    for (const char* gone : {"Web",
                             "Log/a.log",
                             "Log/b.zip",
                             "DB/Rera.mdb",
                             "DB/Rera.mdb.sem",
                             "DB/Rera.ldb",
                             "DB/Rera.mdb.journal",
                             "DB/Rera.mdb.ldb",
                             "DB/Rera.mdb-wal",
                             "DB/Rera.mdb.new.sem",
                             "DB/Rera.mdb-comp.mdb-journal",
                             "DB/Rera.mdb.old0000001A",
                             "DB/Rera.mdb.backup(3).zip",
                             "DB/Filtered7.mdb.1",
                             "Galleries/Summer.st1_wy",
                             "Cache",
                             "Images",
                             "Lex",
                             "QVDD.ini",
                             "Burn",
                             "Temp"})
        EXPECT_FALSE(FakeInstallation::Exists(root1 + gone)) << gone;
    for (const char* stays : {"Log/keep/c.log", "DB/Other.mdb", "Galleries/x.st1_wy", "data.ini"})
        EXPECT_TRUE(FakeInstallation::Exists(root1 + stays)) << stays;
    // Data path 0 is untouched, and so is what a link in Web led to.
    for (const char* stays : {"Web/index.html", "Log/a.log", "DB/Rera.mdb", "Galleries/Summer.st1_wy/page.txt"})
        EXPECT_TRUE(FakeInstallation::Exists(root0 + stays)) << stays;
    EXPECT_TRUE(FakeInstallation::Exists(install.outside + "/precious.txt"));

    // Run0 and Run1 ran in order, each to its end; Run3 never (no Run2).
    EXPECT_EQ(testsupport::ReadFile(install.runs), "run0\nrun1 a b\n");
    // One library unregistered; one box naming the one without the export.
    EXPECT_EQ(testsupport::ReadFile(install.temp / "unregistered.txt"), "unregistered\n");
    const std::vector<platform::ShownMessageBox> shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, std::string("Couldn't uninstall COM server ") + OZMAR_TEST_UNREGISTER_MISSING_LIBRARY +
                                 ", can't find entry point");
    // The folder that holds a file the installation did not list stays, and
    // so does the program folder around it; so do the data directory's
    // folders that hold other files, and its root: the last word says so.
    const std::string busy = platform::CanonicalPath(install.program + "Busy");
    const std::string program = busy.substr(0, busy.size() - 5);
    EXPECT_EQ(procedure.Report().LeftEntries(),
              (std::vector<LeftEntry>{{root1 + "Log/", LeftReason::HoldsOther, ""},
                                      {root1 + "Galleries/", LeftReason::HoldsOther, ""},
                                      {platform::CanonicalPath(root1), LeftReason::HoldsOther, ""},
                                      {busy, LeftReason::NotEmpty, ""},
                                      {program, LeftReason::NotEmpty, ""}}));
    EXPECT_EQ(shown[1].text.rfind(GetPartlyUninstalledText(), 0), 0u) << shown[1].text;
    EXPECT_NE(shown[1].text.find(busy + ": holds files the installation did not list"), std::string::npos);

    // Program files: listed files go, folders that still hold something wait
    // for the script; the download component stays (not every data path
    // was chosen); menu, plug-in entry and settings go.
    for (const char* gone : {"a.dll", "Sub", "Busy/listed.txt", "Imports", "Update", "QVLZW.dll", "QVTwain.ini",
                             "Velmoor.ini", "Tarrowin.bin", "uninstall.lst"})
        EXPECT_FALSE(FakeInstallation::Exists(install.program + gone)) << gone;
    EXPECT_TRUE(FakeInstallation::Exists(install.program + "Busy/unlisted.txt"));
    EXPECT_TRUE(FakeInstallation::Exists(install.download + "a.qva"));
    EXPECT_FALSE(FakeInstallation::Exists(install.menu));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Dorvik System Software\\Quorvantel Gallery\\1.0\\Plugins"));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Ozmarplex"));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quorvantel"));

    // The script waits for the uninstaller, then removes what was in use.
    ASSERT_FALSE(procedure.ScriptPath().empty());
    EXPECT_TRUE(FakeInstallation::Exists(procedure.WaitCopy()));
    EXPECT_EQ(procedure.ScriptText(), "cd /\n'" + procedure.WaitCopy() + "' 4242\nrm -f -- '" + procedure.WaitCopy() +
                                          "'\nrm -f -- '/nonexistent/Remquill'\nrmdir -- '" + program +
                                          "/Busy'\nrmdir -- '" + program + "'\nrm -f -- '" + procedure.ScriptPath() +
                                          "'\nrmdir -- '" + procedure.PrivateFolder() + "'\n");
    EXPECT_EQ(testsupport::ModeOf(procedure.PrivateFolder()), 0700u);
    EXPECT_EQ(testsupport::ReadFile(procedure.ScriptPath()), procedure.ScriptText());
}

TEST_F(UninstallProcedureTest, TheDownloadComponentGoesOnlyWhenEveryListedDataPathWasChosen) {
    struct Case {
        std::vector<DataPathItem> items;
        bool componentGoes;
    };
    for (const Case& c : {Case{{{false, 0}, {false, 1}}, false}, Case{{}, true}, Case{{{true, 0}, {true, 1}}, true}}) {
        FakeInstallation install;
        UninstallProcedure(nullptr, NoScript()).Run(c.items);
        EXPECT_EQ(FakeInstallation::Exists(install.download), !c.componentGoes) << c.items.size();
        EXPECT_EQ(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Dorvik System Software\\QV - Download"), !c.componentGoes);
        EXPECT_EQ(FakeInstallation::Exists(install.data[0].root + "Web"), c.items.empty() || !c.items[0].selected);
    }
}

TEST_F(UninstallProcedureTest, ProgramsAndSettingsOthersCanChangeAreNotUsed) {
    FakeInstallation install;
    install.WriteSettings("Run0=" + install.temp / "Run0" + "\nRun1=" + install.temp / "Run1" + "\nRun2=Run3\n");
    chmod((install.temp / "Run0").c_str(), 0775);  // group-writable
    UninstallProcedure skipping(nullptr, NoScript());
    skipping.Run({});
    // Run0 is skipped, a relative program too; Run1 runs.  The last word
    // names the two left out.
    EXPECT_EQ(testsupport::ReadFile(install.runs), "run1 \n");
    EXPECT_TRUE(uninstallertest::Names(skipping.Report().LeftEntries(), install.temp / "Run0", LeftReason::NotRun));
    EXPECT_TRUE(uninstallertest::Names(skipping.Report().LeftEntries(), "Run3", LeftReason::NotRun));
    EXPECT_EQ(boxes.Shown().back().text.rfind(GetPartlyUninstalledText(), 0), 0u);

    FakeInstallation open;
    chmod((open.program + "Velmoor.ini").c_str(), 0666);
    UninstallProcedure refusing(nullptr, NoScript());
    refusing.Run({{true, 1}});
    EXPECT_EQ(refusing.Report().LeftEntries(),
              (std::vector<LeftEntry>{{open.program + "Velmoor.ini", LeftReason::Untrusted, ""}}));
    EXPECT_FALSE(FakeInstallation::Exists(open.runs));
    EXPECT_TRUE(FakeInstallation::Exists(open.data[1].root + "Web"));
    EXPECT_TRUE(FakeInstallation::Exists(open.program + "a.dll"));
}

TEST_F(UninstallProcedureTest, TheScriptFinishesOnceTheUninstallerHasEnded) {
    FakeInstallation install(OZMAR_TARROWIN_PROGRAM);
    // The uninstaller stands in as a process this test ends and a file of
    // its own.
    const std::string programFile = install.temp / "Remquill copy";
    uninstallertest::Put(programFile);
    int32_t uninstaller = 0;
    ASSERT_TRUE(platform::SpawnDetached("/bin/sleep", {"30"}, uninstaller));
    UninstallerProcess process;
    process.programFile = programFile;
    process.processId = uninstaller;
    UninstallProcedure procedure(nullptr, process);
    procedure.Run({});
    ASSERT_NE(procedure.ScriptProcess(), 0);
    // While the uninstaller runs, the script waits and nothing is removed.
    EXPECT_TRUE(FakeInstallation::Exists(programFile));
    EXPECT_TRUE(FakeInstallation::Exists(procedure.WaitCopy()));
    // The folder that still held a file is emptied meanwhile.
    std::filesystem::remove(install.program + "Busy/unlisted.txt");
    kill(uninstaller, SIGTERM);
    ASSERT_TRUE(platform::WaitForProcessEnd(procedure.ScriptProcess()));
    for (const std::string& gone : {programFile, procedure.WaitCopy(), procedure.PrivateFolder(), install.program})
        EXPECT_FALSE(FakeInstallation::Exists(gone)) << gone;
}

TEST(SplitCommandLine, QuotesGroupAndNothingElseIsSpecial) {
    EXPECT_EQ(SplitCommandLine("/a/b \"c d\" e;rm  $x"), (std::vector<std::string>{"/a/b", "c d", "e;rm", "$x"}));
    EXPECT_EQ(SplitCommandLine("\"/p q/r\"\"s\" \"\""), (std::vector<std::string>{"/p q/rs", ""}));
    EXPECT_TRUE(SplitCommandLine("   ").empty());
}

}  // namespace
