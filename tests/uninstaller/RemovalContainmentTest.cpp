// The uninstall removes only inside the program folder and the chosen data
// directories, and its last word names what it refused or could not remove.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <optional>

#include "Platform/fs/IoFaults.h"
#include "Platform/testing/IoFaultInjection.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "Platform/testing/ScopedBindMount.h"
#include "tests/uninstaller/FakeInstallation.h"
#include "uninstaller/UninstallProcedure.h"
#include "uninstaller/UninstallTexts.h"

namespace {

using uninstallertest::FakeInstallation;
using uninstallertest::KeyExists;
using uninstallertest::Names;
using uninstallertest::Put;
using uninstallertest::SetKey;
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

// One entry the last word must name: the path relative to the sandbox, the
// reason, and what its detail says ("@" stands for the sandbox, without its
// trailing separator).
struct Named {
    std::string path;
    LeftReason reason;
    std::string detail = {};
};

// A fake installation whose list, locations, data roots or download
// component lead outside, or where another file system is mounted: nothing
// outside goes, the last word names each refusal with its cause, and the
// download component's key goes only with the component.
struct ContainmentCase {
    const char* name;
    std::function<void(FakeInstallation&)> arrange;
    std::vector<DataPathItem> items;
    // Relative to the sandbox: what stays, what goes, what is named.
    std::vector<std::string> stays;
    std::vector<std::string> gone;
    std::vector<Named> left;
    // Whether the download component's key is there afterwards.
    bool downloadKeyStays = true;
};

void RunContainmentCase(const ContainmentCase& c, FakeInstallation& install, const std::string& box,
                        const RemovalReport& report) {
    const std::string sandbox = install.temp / "";
    const std::string at = install.temp.path();
    for (const std::string& stays : c.stays)
        EXPECT_TRUE(FakeInstallation::Exists(sandbox + stays)) << c.name << ": " << stays;
    for (const std::string& gone : c.gone)
        EXPECT_FALSE(FakeInstallation::Exists(sandbox + gone)) << c.name << ": " << gone;
    EXPECT_EQ(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Dorvik System Software\\QV - Download"), c.downloadKeyStays)
        << c.name;
    EXPECT_EQ(box.rfind(GetPartlyUninstalledText(), 0), 0u) << c.name << ": " << box;
    // Where no refusal is expected, there is none: only folders that hold
    // other files are left.
    if (c.left.empty()) {
        for (const LeftEntry& entry : report.LeftEntries())
            EXPECT_TRUE(entry.reason == LeftReason::NotEmpty || entry.reason == LeftReason::HoldsOther ||
                        entry.reason == LeftReason::HoldsNamed)
                << c.name << ": " << entry.path;
    }
    for (const Named& named : c.left) {
        EXPECT_TRUE(Names(report.LeftEntries(), sandbox + named.path, named.reason))
            << c.name << ": " << named.path << "\n"
            << box;
        std::string line = sandbox + named.path + ": " + GetLeftReasonText(named.reason);
        if (!named.detail.empty()) line += ": " + AtFolder(named.detail, at);
        EXPECT_NE(box.find(line), std::string::npos) << c.name << ": " << line << "\n" << box;
    }
}

TEST_F(RemovalContainment, NothingOutsideGoesAndEachRefusalIsNamed) {
    const std::vector<ContainmentCase> cases = {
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
          {"Prog/../Outside/dotdot.txt", LeftReason::Outside, "resolves to @/Outside/dotdot.txt"},
          {"Prog/ToOutside/precious.txt", LeftReason::Outside},
          {"Outside/", LeftReason::Outside},
          {"Data1/QVDD.ini", LeftReason::Outside},
          {"Data1/", LeftReason::Outside}}},
        {"list lines with blanks at their ends, which may mean other names",
         [](FakeInstallation& install) {
             Put(install.list, testsupport::ReadFile(install.list) + install.outside + "/precious.txt \r\n" +
                                   install.program + "Sub /\r\n");
         },
         {{false, 0}, {false, 1}},
         {"Outside/precious.txt"},
         {"Prog/Sub"},
         {{"Outside/precious.txt ", LeftReason::LinePassedOver}, {"Prog/Sub /", LeftReason::LinePassedOver}}},
        {"a location that is the data root itself",
         [](FakeInstallation& install) {
             const std::string root = install.data[0].root;
             Put(root + "mine.txt");
             install.data[0].WriteSettings("DataRoot=" + root + "\nWeb=" + root + "\nDB=" + root + "DB/Rera.mdb\n");
         },
         {{true, 0}},
         {"Data0/mine.txt", "Data0/Web/index.html", "Data0/Log/a.log"},
         {"Data0/QVDD.ini", "Data0/Burn", "Data0/DB/Rera.mdb"},
         {{"Data0/", LeftReason::RootItself}},
         false},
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
        {"a data root not chosen, written through \"..\", that holds everything",
         [](FakeInstallation& install) { install.data[1].WriteSettings("DataRoot=" + install.data[1].root + "..\n"); },
         {{true, 0}, {false, 1}},
         {"Prog/a.dll", "Data0/QVDD.ini", "Data0/Web/index.html", "Download/qvd.ini"},
         {},
         // Inside the program folder and a chosen data directory, yet kept:
         // the reason is the data directory not chosen, as it resolves.
         {{"Prog/a.dll", LeftReason::NotChosen, "@/Data1/.. (resolves to @)"},
          {"Data0/QVDD.ini", LeftReason::NotChosen, "@/Data1/.. (resolves to @)"}}},
        {"a chosen data root written through \"..\"",
         [](FakeInstallation& install) {
             const std::string root = install.data[0].root;
             install.data[0].WriteSettings("DataRoot=" + root + "Web/..\nLog=" + root + "Log/\n");
         },
         {{true, 0}, {false, 1}},
         {"Data1/QVDD.ini"},
         {"Data0/QVDD.ini", "Data0/Burn", "Data0/Log/a.log"},
         {}},
        {"a download folder named without its separator",
         [](FakeInstallation& install) {
             const std::string folder = install.temp / "Download";
             SetKey(HKEY_LOCAL_MACHINE, "Software\\Dorvik System Software\\QV - Download\\1.0\\InstDir", folder);
             Put(folder + "qvd.ini", "user-data");
             Put(folder + "b.qva");
         },
         {{true, 0}, {true, 1}},
         {"Downloadqvd.ini", "Downloadb.qva"},
         {"Download"},
         {},
         false},
        {"a download folder that is a link",
         [](FakeInstallation& install) {
             fs::create_directory_symlink(install.outside, install.temp / "DownloadLink");
             Put(install.outside + "/c.qva");
             Put(install.outside + "/qvd.ini");
             SetKey(HKEY_LOCAL_MACHINE, "Software\\Dorvik System Software\\QV - Download\\1.0\\InstDir",
                    install.temp / "DownloadLink/");
         },
         {{true, 0}, {true, 1}},
         {"Outside/c.qva", "Outside/qvd.ini"},
         {},
         {{"DownloadLink", LeftReason::Link}}},
    };
    for (const ContainmentCase& c : cases) {
        FakeInstallation install;
        c.arrange(install);
        UninstallProcedure procedure(nullptr, ContainmentProcess());
        procedure.Run(c.items);
        RunContainmentCase(c, install, LastBox(), procedure.Report());
    }
}

// A folder outside bound onto a folder the run removes, as a tree or as a
// folder a mask finds: nothing there goes, and the mount point is named.
// Mounting needs root; elsewhere the test is skipped with the reason.
TEST_F(RemovalContainment, NothingIsRemovedAcrossAMount) {
    const std::vector<std::pair<ContainmentCase, std::string>> cases = {
        {{"a folder bound onto the program folder's Update", nullptr, {{true, 0}, {false, 1}},
          {"Outside/precious.txt"}, {"Prog/a.dll"}, {{"Prog/Update", LeftReason::MountPoint}}},
         "Prog/Update"},
        {{"a folder bound inside the Web tree", nullptr, {{true, 0}, {false, 1}},
          {"Outside/precious.txt"}, {"Data0/Web/index.html"}, {{"Data0/Web/pics", LeftReason::MountPoint}}},
         "Data0/Web/pics"},
        {{"a folder bound onto a gallery", nullptr, {{true, 0}, {false, 1}},
          {"Outside/precious.txt"}, {"Data0/Cache/Winter.st2_wy"},
          {{"Data0/Galleries/Summer.st1_wy", LeftReason::MountPoint}}},
         "Data0/Galleries/Summer.st1_wy"},
        {{"a folder bound onto the download folder", nullptr, {{true, 0}, {true, 1}},
          {"Outside/precious.txt"}, {}, {{"Download", LeftReason::MountPoint}}},
         "Download"},
    };
    for (const auto& [c, mountPoint] : cases) {
        FakeInstallation install;
        const std::string onto = install.temp / mountPoint;
        fs::create_directories(onto);
        platform::ScopedBindMount mount(install.outside, onto);
        if (!mount.Made()) GTEST_SKIP() << mount.Error();
        UninstallProcedure procedure(nullptr, ContainmentProcess());
        procedure.Run(c.items);
        RunContainmentCase(c, install, LastBox(), procedure.Report());
    }
}

// Another file system mounted inside a root, with names beneath it that the
// list or the removal table name: nothing there goes (nor what lies outside
// the installation and a bind mount shows there), and each name kept is
// named once, with the mount on its way.  Mounting needs root; elsewhere the
// test is skipped with the reason.
TEST_F(RemovalContainment, NothingBeneathAMountIsRemoved) {
    enum class Mount { OutsideFolder, Tmpfs, OutsideFile };
    struct Case {
        const char* name;
        Mount mount;
        std::string onto;                 // relative to the sandbox
        std::vector<std::string> inside;  // made beneath the mount once it is there
        std::vector<std::string> listed;  // list lines added, relative to the sandbox
        std::vector<Named> left;
    };
    const Case cases[] = {
        {"a folder outside bound onto a listed folder",
         Mount::OutsideFolder,
         "Prog/Update",
         {},
         {"Prog/Update/", "Prog/Update/precious.txt"},
         {{"Prog/Update/precious.txt", LeftReason::MountOnTheWay, "@/Prog/Update"},
          {"Prog/Update/", LeftReason::MountPoint}}},
        {"a tmpfs on a listed folder, listed files one and two levels beneath it",
         Mount::Tmpfs,
         "Prog/Sub",
         {"s.txt", "deep/t.txt"},
         {"Prog/Sub/s.txt", "Prog/Sub/deep/", "Prog/Sub/deep/t.txt"},
         {{"Prog/Sub/s.txt", LeftReason::MountOnTheWay, "@/Prog/Sub"},
          {"Prog/Sub/deep/t.txt", LeftReason::MountOnTheWay, "@/Prog/Sub"},
          {"Prog/Sub/deep/", LeftReason::MountOnTheWay, "@/Prog/Sub"},
          {"Prog/Sub/", LeftReason::MountPoint}}},
        {"a tmpfs on a chosen data directory's Images folder",
         Mount::Tmpfs,
         "Data0/Images",
         {"TagIcons.wyi", "Spring.st4_wy/p.jpg"},
         {},
         {{"Data0/Images/", LeftReason::MountPoint},
          {"Data0/Images/TagIcons.wyi", LeftReason::MountOnTheWay, "@/Data0/Images"}}},
        {"a file outside bound onto a listed file",
         Mount::OutsideFile,
         "Prog/a.dll",
         {},
         {},
         {{"Prog/a.dll", LeftReason::MountPoint}}},
    };
    for (const Case& c : cases) {
        FakeInstallation install;
        const std::string sandbox = install.temp / "";
        const std::string onto = sandbox + c.onto;
        if (c.mount != Mount::OutsideFile) fs::create_directories(onto);
        std::optional<platform::ScopedBindMount> bound;
        std::optional<platform::ScopedTmpfsMount> tmpfs;
        if (c.mount == Mount::Tmpfs)
            tmpfs.emplace(onto);
        else
            bound.emplace(c.mount == Mount::OutsideFolder ? install.outside : install.outside + "/precious.txt", onto);
        const std::string error = tmpfs ? tmpfs->Error() : bound->Error();
        if (!error.empty()) GTEST_SKIP() << error;
        ContainmentCase expected{c.name, nullptr, {{true, 0}, {false, 1}}, {"Outside/precious.txt"}, {}, c.left};
        for (const std::string& name : c.inside) {
            Put(onto + "/" + name);
            expected.stays.push_back(c.onto + "/" + name);
        }
        std::string list = testsupport::ReadFile(install.list);
        for (const std::string& line : c.listed) list += sandbox + line + "\r\n";
        Put(install.list, list);

        UninstallProcedure procedure(nullptr, ContainmentProcess());
        procedure.Run(expected.items);
        RunContainmentCase(expected, install, LastBox(), procedure.Report());
        // One entry a name, however often it was asked for, with or without
        // a trailing separator.
        for (const Named& named : c.left) {
            const std::string path = fs::path(sandbox + named.path).lexically_normal().string();
            const std::string trimmed = path.back() == '/' ? path.substr(0, path.size() - 1) : path;
            size_t entries = 0;
            for (const LeftEntry& entry : procedure.Report().LeftEntries())
                entries += entry.path == trimmed || entry.path == trimmed + "/";
            EXPECT_EQ(entries, 1u) << c.name << ": " << named.path;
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

// The download component's files among them: its key stays, so that a
// later run finds them.
TEST_F(RemovalContainment, WhatCannotBeRemovedIsNamedWithItsReason) {
    for (const auto& [error, reason] :
         {std::pair{EBUSY, LeftReason::InUse}, std::pair{EACCES, LeftReason::NoPermission}}) {
        FakeInstallation install;
        FailEveryRemoval faults(error);
        platform::IoFaultInjector* previous = platform::SetIoFaultInjector(&faults);
        UninstallProcedure procedure(nullptr, ContainmentProcess());
        procedure.Run({{true, 0}, {true, 1}});
        platform::SetIoFaultInjector(previous);
        for (const std::string& kept : {install.program + "a.dll", install.data[0].root + "Web/",
                                        install.download + "a.qva", install.download + "qvd.ini"}) {
            EXPECT_TRUE(FakeInstallation::Exists(kept)) << kept;
            EXPECT_TRUE(Names(procedure.Report().LeftEntries(), kept, reason)) << error << ": " << kept;
        }
        // The box names the first entries; standard error has them all.
        const std::string web = install.data[0].root + "Web/";
        EXPECT_NE(LastBox().find(web + ": " + GetLeftReasonText(reason)), std::string::npos) << LastBox();
        EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Dorvik System Software\\QV - Download")) << error;
    }
}

}  // namespace
