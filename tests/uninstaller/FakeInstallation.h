#pragma once
// A product installation in a temporary folder, for the uninstaller's
// tests: machine and user settings stores, the identification file and the
// product settings ("Velmoor.ini"), a program folder with its file list and
// the wait program, two data directories with every location of the
// removal table, recording "Run%d" programs, two server libraries (with and
// without DllUnregisterServer), the download component, the menu entry and
// the plug-in entry.  The current folder is the program folder while the
// object lives (the settings find "Ozmar.inf" there).
#include <sys/stat.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "Platform/registry/Registry.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "uninstaller/RemovalReport.h"

// How a test failure shows an entry the uninstall left.
inline void PrintTo(const LeftEntry& entry, std::ostream* out) {
    *out << "{" << entry.path << ", reason " << static_cast<int>(entry.reason) << ", \"" << entry.detail << "\"}";
}

namespace uninstallertest {

namespace fs = std::filesystem;

// Sets the default value of a key of a store, creating the key.
inline void SetKey(HKEY root, const std::string& key, const std::string& value) {
    HKEY opened = nullptr;
    RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened, nullptr);
    RegSetValueExA(opened, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(opened);
}

// Whether the run's report names the path with the reason.
inline bool Names(const std::vector<LeftEntry>& left, const std::string& path, LeftReason reason) {
    for (const LeftEntry& entry : left) {
        if (entry.path == path && entry.reason == reason) return true;
    }
    return false;
}

inline bool KeyExists(HKEY root, const std::string& key) {
    HKEY opened = nullptr;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) return false;
    RegCloseKey(opened);
    return true;
}

// A file with the text, its folders made.
inline void Put(const std::string& path, const std::string& text = "x") {
    fs::create_directories(fs::path(path).parent_path());
    testsupport::WriteFile(path, text);
}

inline void PutProgram(const std::string& path, const std::string& script) {
    Put(path, "#!/bin/sh\n" + script);
    chmod(path.c_str(), 0755);
}

// One data directory's folders and files, with its settings file.
struct FakeDataDirectory {
    std::string root;  // ends with '/'
    std::string settings;

    void Make(const std::string& folder, const std::string& outside) {
        root = folder + "/";
        settings = folder + "/data.ini";
        Put(root + "Web/index.html");
        Put(root + "Web/pics/a.jpg");
        fs::create_directory_symlink(outside, root + "Web/outside");
        Put(root + "Log/a.log");
        Put(root + "Log/b.zip");
        Put(root + "Log/keep/c.log");
        for (const char* name : {"Rera.mdb", "Rera.mdb.sem", "Rera.ldb", "Rera.mdb.journal", "Rera.mdb.ldb",
                                 "Rera.mdb-wal", "Rera.mdb.new.sem", "Rera.mdb-comp.mdb-journal",
                                 "Rera.mdb.old0000001A", "Rera.mdb.backup(3).zip", "Filtered7.mdb.1", "Other.mdb"})
            Put(root + "DB/" + name);
        Put(root + "Galleries/Summer.st1_wy/page.txt");
        Put(root + "Galleries/x.st1_wy");
        Put(root + "Cache/Winter.st2_wy/c.bin");
        Put(root + "Cache/TempImg/t.bmp");
        Put(root + "Images/Autumn.st3_wy/i.jpg");
        Put(root + "Images/TagIcons.wyi");
        Put(root + "Lex/ssce01u.tlx");
        Put(root + "QVDD.ini", "[a]\nb=c\n");
        Put(root + "Burn/disc/track");
        Put(root + "Temp/t.tmp");
        WriteSettings(Locations(root + "DB/Rera.mdb"));
    }

    // Leaves only what the removal table removes, the database directly in
    // the data root and the settings in its "QVDD.ini" (as the product keeps
    // them), so that the whole data directory can go.
    void MakeWhollyRemovable() {
        for (const char* kept : {"Log/keep", "Galleries/x.st1_wy", "DB", "data.ini"}) fs::remove_all(root + kept);
        Put(root + "Rera.mdb");
        settings = root + "QVDD.ini";
        WriteSettings(Locations(root + "Rera.mdb"));
    }

    // Every location of the removal table, in the data root.
    std::string Locations(const std::string& database) const {
        return "DataRoot=" + root + "\nWeb=" + root + "Web/\nLog=" + root + "Log/\nDB=" + database +
               "\nGalleries=" + root + "Galleries/\nCache=" + root + "Cache/\nImages=" + root + "Images/\nLex=" + root +
               "Lex/\n";
    }

    // The settings file with these lines of the section "Locations".
    void WriteSettings(const std::string& locations) const { Put(settings, "[QV_#_Locations]\n" + locations); }
};

class FakeInstallation {
public:
    explicit FakeInstallation(const std::string& tarrowin = {}) {
        program = temp / "Prog/";
        Put(program + "Ozmar.inf", "[VOVuzarev]\nCompany=Ozmarplex\nProduct=Quorvantel\nVersion=1.0\nShortId=QV\n");
        current.emplace(program);
        SetKey(HKEY_LOCAL_MACHINE, "Software\\Ozmarplex\\Quorvantel\\1.0\\IniFilePath", program);
        if (!tarrowin.empty()) {
            fs::copy_file(tarrowin, program + "Tarrowin.bin");
            chmod((program + "Tarrowin.bin").c_str(), 0755);
        }
        for (const char* name : {"a.dll", "Sub/b.dat", "Busy/listed.txt", "Busy/unlisted.txt", "Imports/i.qvi",
                                 "Update/u.bin", "QVLZW.dll", "QVTwain.ini"})
            Put(program + name);
        list = program + "uninstall.lst";
        Put(list, program + "a.dll\r\n" + program + "Sub/\r\n" + program + "Sub/b.dat\r\n" + program + "Busy/\r\n" +
                      program + "Busy/listed.txt\r\n" + program + "Tarrowin.bin\r\n" + program + "Ozmar.inf\r\n" +
                      program + "Imports/i.qvi\r\n" + program + "\r\n");
        outside = temp / "Outside";
        Put(outside + "/precious.txt");
        data[0].Make(temp / "Data0", outside);
        data[1].Make(temp / "Data1", outside);
        runs = temp / "runs.txt";
        PutProgram(temp / "Run0", "sleep 0.2\necho run0 >> '" + runs + "'\n");
        PutProgram(temp / "Run1", "echo \"run1 $1\" >> '" + runs + "'\n");
        PutProgram(temp / "Run3", "echo run3 >> '" + runs + "'\n");
        WriteSettings();
        download = temp / "Download/";
        Put(download + "a.qva");
        Put(download + "qvd.ini");
        SetKey(HKEY_LOCAL_MACHINE, "Software\\Dorvik System Software\\QV - Download\\1.0\\InstDir", download);
        menu = temp / "xdg-data/applications/Ozmarplex";
        Put(menu + "/Product Menu.desktop");
        SetKey(HKEY_LOCAL_MACHINE, "Software\\Dorvik System Software\\Quorvantel Gallery\\1.0\\Plugins\\Path_0000",
               program + "PlugIns/");
        SetKey(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quorvantel", "x");
        chmod(machineStore.c_str(), 0644);
    }

    // The product settings with these "Setup" lines (the "Run%d" and
    // "Srv%d" entries) besides the data paths and the file list.
    void WriteSettings(const std::string& setup = {}) {
        const std::string runs = setup.empty() ? "Run0=" + temp / "Run0" + "\nRun1=" + temp / "Run1" +
                                                     " \"a b\"\nRun3=" + temp / "Run3" +
                                                     "\nSrv0=" + OZMAR_TEST_UNREGISTER_MISSING_LIBRARY +
                                                     "\nSrv1=" + OZMAR_TEST_UNREGISTER_LIBRARY + "\n"
                                               : setup;
        Put(program + "Velmoor.ini", "[QV_#_Setup]\n" + runs + "QVUninstall=" + list +
                                         "\n[QV_#_Datapaths]\nPath#=2\nPath0=" + data[0].settings +
                                         "\nPath1=" + data[1].settings + "\n");
    }

    static bool Exists(const std::string& path) {
        std::error_code ignored;
        return fs::exists(fs::symlink_status(path, ignored));
    }

    testsupport::TempFolder temp;
    std::string machineStore = temp / "machine.reg";
    testsupport::ScopedEnv machineEnv{"OZMAR_MACHINE_REGISTRY", machineStore.c_str()};
    testsupport::ScopedEnv userEnv{"OZMAR_USER_REGISTRY", (temp / "user.reg").c_str()};
    testsupport::ScopedEnv dataEnv{"XDG_DATA_HOME", (temp / "xdg-data").c_str()};
    testsupport::ScopedEnv tmpEnv{"TMPDIR", (temp / "").c_str()};
    testsupport::ScopedEnv logEnv{"OZMAR_TEST_UNREGISTER_LOG", (temp / "unregistered.txt").c_str()};
    std::string program;
    std::string list;
    std::string outside;
    std::string runs;
    std::string download;
    std::string menu;
    FakeDataDirectory data[2];
    std::optional<testsupport::ScopedCurrentFolder> current;
};

}  // namespace uninstallertest
