// Fuzz entry for the uninstaller's removals: the input is the settings text
// of a chosen data directory (section "QV_#_Locations": "DataRoot", "Web",
// "Log", "DB", "Galleries", "Cache", "Images", "Lex"), every "@" standing
// for a sandbox folder; the lines after a line "[Installed files]" are the
// installed-file list.  The sandbox holds the data root Data0/, the
// installation folder Prog/ (with a data directory that was not chosen,
// Prog/Data1/), a folder Outside/, links into it, and files beside the data
// root named as a text cut or appended to would name them.
//
// The data directory is removed with the installation folder as the scope's
// other root; afterwards everything outside the data root that the input
// names must still be there.  Then the list's entries are removed; afterwards
// everything outside the data root and the installation folder must still
// be there.  Prog/Data1/ and what it holds must stay throughout.  A name
// gone where it must stay aborts.  An input whose data root is another real
// folder than one inside the sandbox is not run (the uninstaller would
// rightly empty it).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <list>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "Platform/fs/NativePath.h"
#include "Sources/QVRegistry.h"
#include "tests/fuzz/support/FuzzProcess.h"
#include "uninstaller/DataDirectoryRemoval.h"
#include "uninstaller/InstalledFileList.h"
#include "uninstaller/ListedEntryRemoval.h"
#include "uninstaller/RemovalReport.h"
#include "uninstaller/RemovalScope.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxLocationsInput = 4096;
constexpr const char kListLine[] = "[Installed files]";

// Every file of the sandbox, relative to it; folders are made on the way.
constexpr const char* kSandboxFiles[] = {
    // The data directory with every location of the removal table.
    "Data0/Web/index.html", "Data0/Log/a.log", "Data0/Log/b.zip", "Data0/Log/keep/c.log", "Data0/DB/Rera.mdb",
    "Data0/DB/Rera.mdb.sem", "Data0/DB/Rera.ldb", "Data0/DB/Rera.mdb-wal", "Data0/DB/Rera.mdb.old1",
    "Data0/DB/Filtered7.mdb.1", "Data0/Galleries/Summer.st1_wy/p.txt", "Data0/Cache/TempImg/t.bmp",
    "Data0/Images/TagIcons.wyi", "Data0/Lex/ssce01u.tlx", "Data0/QVDD.ini", "Data0/Burn/disc/track",
    "Data0/Temp/t.tmp", "Data0/mine.txt",
    // The installation, and a data directory in it that was not chosen.
    "Prog/a.dll", "Prog/Sub/b.dat", "Prog/Busy/unlisted.txt", "Prog/Data1/QVDD.ini", "Prog/Data1/Web/i.html",
    "Prog/Data1/DB/Rera.mdb",
    // Elsewhere.
    "Outside/precious.txt", "Outside/QVDD.ini", "Outside/Web/x", "Outside/Burn/x", "Outside/Rera.mdb",
    // Beside the data root: what names made from its text would reach.
    "Data0.sem", "Data0.journal", "Data0.ldb", "Data0-wal", "Data0-comp.mdb-journal", "Data0.old1",
    "Data0.backup(1).zip", "D.ldb", "Data.ldb", "Dat.ldb", "Data0QVDD.ini", "Data0Burn/x", "Data0Temp/x",
    "Data0Web/x", "Filtered1.mdb.x", "x.log", "x.zip", "ssce01u.tlx", "a.st1_wy/x", "QVDD.ini", "Burn/x",
    "Temp/x", "TagIcons.wyi", "Rera.mdb", "Rera.mdb.sem"};
// Links, from the sandbox: name and target.
constexpr const char* kSandboxLinks[][2] = {{"Data0/Web/outside", "../../Outside"},
                                            {"Data0/up", ".."},
                                            {"Data0/DB/away", "../../Outside"},
                                            {"Prog/ToOutside", "../Outside"},
                                            {"DataLink", "Outside"},
                                            {"Data0/Log/elsewhere.log", "../../Outside/precious.txt"}};

void MakeSandbox(const std::string& sandbox) {
    std::error_code ignored;
    fs::remove_all(sandbox, ignored);
    for (const char* name : kSandboxFiles) {
        const std::string path = sandbox + "/" + name;
        fs::create_directories(fs::path(path).parent_path(), ignored);
        testsupport::WriteFile(path, name);
    }
    for (const auto& link : kSandboxLinks) fs::create_symlink(link[1], sandbox + "/" + link[0], ignored);
    testsupport::WriteFile(sandbox + "/Ozmar.inf",
                           "[VOVuzarev]\nCompany=Ozmarplex\nProduct=Quorvantel\nVersion=1.0\nShortId=QV\n");
}

// Every name in the sandbox (links not followed).
std::vector<std::string> NamesIn(const std::string& sandbox) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::recursive_directory_iterator it(sandbox, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().string());
    return names;
}

bool Within(const std::string& path, const std::string& area) {
    return path == area || (path.size() > area.size() && path.compare(0, area.size(), area) == 0 &&
                            path[area.size()] == '/');
}

// The data root the input names, resolved here on its own: its folder with
// links resolved, itself not followed.  Empty when it is no real folder
// (then the uninstaller must remove nothing).
std::string ResolvedDataRoot(const std::string& native) {
    std::string text = native;
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    if (text.empty()) return {};
    std::error_code error;
    const fs::path path = fs::absolute(text, error);
    if (error) return {};
    fs::path resolved;
    if (path.filename() == "." || path.filename() == "..") {
        resolved = fs::canonical(path, error);
    } else {
        const fs::path folder = fs::canonical(path.parent_path(), error);
        resolved = folder / path.filename();
    }
    if (error) return {};
    const fs::file_status status = fs::symlink_status(resolved, error);
    if (error || status.type() != fs::file_type::directory) return {};
    return resolved.string();
}

// Aborts when a name that must stay is gone: every name outside the areas
// that may go, and every name of the data directory that was not chosen.
void CheckKept(const std::vector<std::string>& names, const std::vector<std::string>& mayGo,
               const std::string& kept, const char* step) {
    for (const std::string& name : names) {
        bool allowed = false;
        for (const std::string& area : mayGo) allowed = allowed || (!area.empty() && Within(name, area));
        if (Within(name, kept)) allowed = false;
        std::error_code error;
        if (!allowed && !fs::exists(fs::symlink_status(name, error))) {
            std::fprintf(stderr, "uninstall_locations: %s removed %s\n", step, name.c_str());
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxLocationsInput) return 0;
    const fuzzsupport::FuzzProcess& process = fuzzsupport::FuzzProcess::Get();
    static const std::string sandbox = [&] {
        const std::string folder = process.Folder() / "sandbox";
        std::error_code ignored;
        fs::create_directories(folder, ignored);
        return fs::canonical(folder).string();
    }();
    MakeSandbox(sandbox);

    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        text += c == '@' ? sandbox : std::string(1, c);
    }
    std::optional<std::string> listText;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == kListLine) {
            listText = end < text.size() ? text.substr(end + 1) : std::string();
            text.resize(start);
            break;
        }
        start = end + 1;
    }
    const std::string settingsFile = sandbox + "/locations.ini";
    testsupport::WriteFile(settingsFile, text);
    const std::string listFile = sandbox + "/Prog/uninstall.lst";
    if (listText) testsupport::WriteFile(listFile, *listText);
    const std::vector<std::string> names = NamesIn(sandbox);

    // The identification file of the settings is found in the current folder.
    fuzzsupport::FuzzProcess::InFolder here(sandbox);
    QVRegistry settings("VOVuzarev", settingsFile.c_str());
    const DataLocations locations = DataLocations::Read(settings);
    const std::string root = ResolvedDataRoot(platform::NativePath(static_cast<const char*>(locations.dataRoot)));
    if (!root.empty() && (root == sandbox || !Within(root, sandbox))) return 0;

    const std::string program = sandbox + "/Prog";
    const std::string unchosen = program + "/Data1";
    RemovalReport report(false);
    RemovalScope scope(report);
    scope.AdmitRoot(program);
    scope.Protect(unchosen);
    RemoveDataDirectory(locations, scope);
    CheckKept(names, {root}, unchosen, "the data directory's removal");

    if (listText) {
        InstalledPathSet paths;
        InstalledFileList(listFile.c_str()).Read(paths);
        std::list<std::string> deferred;
        RemoveListedEntries(paths, scope, deferred);
        ReportFoldersLeftForScript(deferred, "/nonexistent/Remquill", report);
        CheckKept(names, {root, program}, unchosen, "the list's removal");
    }
    return 0;
}
