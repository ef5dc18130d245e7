// The uninstall removes only inside the program folder and the chosen data
// directories, and its last word names what it refused or could not remove.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

#include "Platform/fs/IoFaults.h"
#include "Platform/testing/IoFaultInjection.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "tests/uninstaller/FakeInstallation.h"
#include "uninstaller/UninstallProcedure.h"
#include "uninstaller/UninstallTexts.h"

namespace {

using uninstallertest::FakeInstallation;
using uninstallertest::KeyExists;
using uninstallertest::Names;
using uninstallertest::Put;
namespace fs = std::filesystem;

UninstallerProcess ContainmentProcess() {
    UninstallerProcess process;
    process.programFile = "/nonexistent/Remquill";
    process.processId = 4242;
    process.startScript = false;
    return process;
}

// The text with every "@" replaced by the folder (as the reproducers write
// their sandbox).
std::string AtFolder(const std::string& text, const std::string& folder) {
    std::string out;
    for (const char c : text) out += c == '@' ? folder : std::string(1, c);
    return out;
}

class RemovalContainment : public ::testing::Test {
protected:
    platform::RecordingMessageBoxes boxes;
    platform::ScopedMessageBoxBackend useBoxes{&boxes};

    std::string LastBox() const { return boxes.Shown().empty() ? std::string() : boxes.Shown().back().text; }
};

// Location settings that built names by appending to, or cutting from, the
// text of a location: the names beside the data root stay.
TEST_F(RemovalContainment, LocationsNeverReachBesideTheDataRoot) {
    struct Case {
        const char* name;
        const char* locations;
    };
    for (const Case& c : {Case{"database is the data root", "DataRoot=@/Data0/\nDB=@/Data0\n"},
                          Case{"database name shorter than its extension", "DataRoot=@/Data0/\nDB=@/Data0/ab\n"},
                          Case{"data root without its separator", "DataRoot=@/Data0\n"}}) {
        FakeInstallation install;
        const std::string sandbox = install.temp.path();
        install.data[0].WriteSettings(AtFolder(c.locations, sandbox));
        std::vector<std::string> sentinels;
        for (const char* name :
             {"Data0.sem", "Data0.journal", "Data0.ldb", "Data0-wal", "Data0-comp.mdb-journal", "Data0.old1",
              "Data0.backup(2).zip", "D.ldb", "Data.ldb", "Data0QVDD.ini", "Data0Burn/x", "Data0Temp/x", "ab.sem"}) {
            Put(sandbox + "/" + name);
            sentinels.push_back(sandbox + "/" + name);
        }
        UninstallProcedure procedure(nullptr, ContainmentProcess());
        procedure.Run({{true, 0}, {false, 1}});
        for (const std::string& sentinel : sentinels)
            EXPECT_TRUE(FakeInstallation::Exists(sentinel)) << c.name << ": " << sentinel;
        // The data root's own rows still went.
        for (const char* gone : {"QVDD.ini", "Burn", "Temp"})
            EXPECT_FALSE(FakeInstallation::Exists(install.data[0].root + gone)) << c.name << ": " << gone;
        EXPECT_TRUE(FakeInstallation::Exists(install.data[0].root + "Web/index.html")) << c.name;
    }
}

// A fake installation whose list, locations or data root lead outside:
// nothing outside goes, and the last word names each refusal.
TEST_F(RemovalContainment, NothingOutsideGoesAndEachRefusalIsNamed) {
    struct Case {
        const char* name;
        std::function<void(FakeInstallation&)> arrange;
        std::vector<DataPathItem> items;
        // Relative to the sandbox: what stays, what goes, what is named.
        std::vector<std::string> stays;
        std::vector<std::string> gone;
        std::vector<std::pair<std::string, LeftReason>> left;
    };
    const std::vector<Case> cases = {
        {"list entries outside the program folder",
         [](FakeInstallation& install) {
             Put(install.outside + "/dotdot.txt");
             fs::create_directory_symlink(install.outside, install.program + "ToOutside");
             std::string list = testsupport::ReadFile(install.list);
             for (const std::string& entry :
                  {install.outside + "/precious.txt", install.program + "../Outside/dotdot.txt",
                   install.program + "ToOutside/precious.txt", install.outside + "/", install.program + "ToOutside",
                   install.data[1].root + "QVDD.ini", install.data[1].root})
                 list += entry + "\r\n";
             Put(install.list, list);
         },
         {{false, 0}, {false, 1}},
         {"Outside/precious.txt", "Outside/dotdot.txt", "Data1/QVDD.ini"},
         // A link the list names is removed as a link.
         {"Prog/ToOutside", "Prog/a.dll"},
         {{"Outside/precious.txt", LeftReason::Outside},
          {"Prog/../Outside/dotdot.txt", LeftReason::Outside},
          {"Prog/ToOutside/precious.txt", LeftReason::Outside},
          {"Outside/", LeftReason::Outside},
          {"Data1/QVDD.ini", LeftReason::Outside},
          {"Data1/", LeftReason::Outside}}},
        {"a location that is the data root itself",
         [](FakeInstallation& install) {
             const std::string root = install.data[0].root;
             Put(root + "mine.txt");
             install.data[0].WriteSettings("DataRoot=" + root + "\nWeb=" + root + "\nDB=" + root + "DB/Rera.mdb\n");
         },
         {{true, 0}},
         {"Data0/mine.txt", "Data0/Web/index.html", "Data0/Log/a.log"},
         {"Data0/QVDD.ini", "Data0/Burn", "Data0/DB/Rera.mdb"},
         {{"Data0/", LeftReason::Outside}}},
        {"a data root that is a link",
         [](FakeInstallation& install) {
             fs::create_directory_symlink(install.data[1].root, install.temp / "Linked");
             install.data[0].WriteSettings("DataRoot=" + install.temp / "Linked/" + "\nWeb=" +
                                           install.temp / "Linked/Web/\nLog=" + install.temp / "Linked/Log/\n");
         },
         {{true, 0}, {false, 1}},
         {"Data1/Web/index.html", "Data1/Log/a.log", "Data1/QVDD.ini", "Data1/Burn/disc/track"},
         {"Prog/a.dll"},
         {{"Linked/", LeftReason::Link}}},
    };
    for (const Case& c : cases) {
        FakeInstallation install;
        const std::string sandbox = install.temp / "";
        c.arrange(install);
        UninstallProcedure procedure(nullptr, ContainmentProcess());
        procedure.Run(c.items);
        for (const std::string& stays : c.stays)
            EXPECT_TRUE(FakeInstallation::Exists(sandbox + stays)) << c.name << ": " << stays;
        for (const std::string& gone : c.gone)
            EXPECT_FALSE(FakeInstallation::Exists(sandbox + gone)) << c.name << ": " << gone;
        const std::string box = LastBox();
        EXPECT_EQ(box.rfind(GetPartlyUninstalledText(), 0), 0u) << c.name << ": " << box;
        for (const auto& [path, reason] : c.left) {
            EXPECT_TRUE(Names(procedure.Report().LeftEntries(), sandbox + path, reason)) << c.name << ": " << path;
            EXPECT_NE(box.find(sandbox + path + ": " + GetLeftReasonText(reason)), std::string::npos)
                << c.name << ": " << path << "\n"
                << box;
        }
    }
}

// An installed-file list that cannot be used ends the run before anything
// is removed, the setup programs and the settings included.
TEST_F(RemovalContainment, AListThatCannotBeUsedStopsTheRun) {
    struct Case {
        const char* name;
        std::function<void(FakeInstallation&)> arrange;
        LeftReason reason;
    };
    const Case cases[] = {
        {"larger than the limit",
         [](FakeInstallation& install) { fs::resize_file(install.list, InstalledFileList::kMaxListBytes + 1); },
         LeftReason::ListTooLarge},
        {"changeable by others", [](FakeInstallation& install) { chmod(install.list.c_str(), 0666); },
         LeftReason::Untrusted},
        {"missing", [](FakeInstallation& install) { fs::remove(install.list); }, LeftReason::Unreadable},
        {"a folder",
         [](FakeInstallation& install) {
             fs::remove(install.list);
             fs::create_directory(install.list);
         },
         LeftReason::Unreadable},
    };
    for (const Case& c : cases) {
        FakeInstallation install;
        c.arrange(install);
        UninstallProcedure procedure(nullptr, ContainmentProcess());
        procedure.Run({{true, 0}, {true, 1}});
        EXPECT_TRUE(Names(procedure.Report().LeftEntries(), install.list, c.reason)) << c.name;
        EXPECT_EQ(procedure.Report().RemovedCount(), 0u) << c.name;
        for (const std::string& stays : {install.program + "a.dll", install.program + "Velmoor.ini",
                                         install.data[0].root + "Web", install.download + "a.qva", install.menu})
            EXPECT_TRUE(FakeInstallation::Exists(stays)) << c.name << ": " << stays;
        EXPECT_FALSE(FakeInstallation::Exists(install.runs)) << c.name;
        EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Ozmarplex\\Quorvantel\\1.0\\IniFilePath")) << c.name;
        const std::string box = LastBox();
        EXPECT_EQ(box.rfind(GetNotUninstalledText(), 0), 0u) << c.name << ": " << box;
        EXPECT_NE(box.find(install.list + ": " + GetLeftReasonText(c.reason)), std::string::npos) << box;
    }
}

// Every removal fails as on a busy or locked file system: the names are
// left with the reason.
class FailEveryRemoval : public platform::IoFaultInjector {
public:
    explicit FailEveryRemoval(int error) : error_(error) {}
    platform::IoFault Decide(platform::IoOperation operation, std::size_t) override {
        return {operation == platform::IoOperation::Remove ? error_ : 0, 0};
    }

private:
    int error_;
};

TEST_F(RemovalContainment, WhatCannotBeRemovedIsNamedWithItsReason) {
    for (const auto& [error, reason] :
         {std::pair{EBUSY, LeftReason::InUse}, std::pair{EACCES, LeftReason::NoPermission}}) {
        FakeInstallation install;
        FailEveryRemoval faults(error);
        platform::IoFaultInjector* previous = platform::SetIoFaultInjector(&faults);
        UninstallProcedure procedure(nullptr, ContainmentProcess());
        procedure.Run({{true, 0}, {false, 1}});
        platform::SetIoFaultInjector(previous);
        const std::string dll = install.program + "a.dll";
        EXPECT_TRUE(FakeInstallation::Exists(dll));
        EXPECT_TRUE(Names(procedure.Report().LeftEntries(), dll, reason)) << error;
        const std::string web = install.data[0].root + "Web/";
        EXPECT_TRUE(Names(procedure.Report().LeftEntries(), web, reason)) << error;
        EXPECT_NE(LastBox().find(web + ": " + GetLeftReasonText(reason)), std::string::npos) << LastBox();
    }
}

}  // namespace
