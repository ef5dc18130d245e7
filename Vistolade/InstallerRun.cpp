#include "Vistolade/InstallerRun.h"

#include <cctype>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/kernel/Handle.h"
#include "Platform/kernel/Io.h"
#include "Platform/kernel/LoadLibrary.h"
#include "Platform/kernel/Sync.h"
#include "Platform/qvimage/EnableLZW.h"
#include "Platform/text/Cp1252.h"
#include "Sources/TraceLog.h"
#include "Vistolade/RepairDialogue.h"
#include "Vistolade/SetupStatusClient.h"

namespace {

// The outside library's entry: a 32-bit 0 and the root folder as 16-bit text.
using PliventFunction = void (*)(int32_t, const char16_t*);

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string WithTrailingBackslash(std::string folder) {
    if (!folder.empty() && !IsSeparator(folder.back())) folder += '\\';
    return folder;
}

// The names of the files matching "Imports\<pattern>" in the source folder,
// with their full paths, in the order the file layer lists them.
std::vector<std::pair<std::string, std::string>> ImportFiles(const WyString& source, const char* pattern) {
    const std::string folder = std::string(static_cast<const char*>(source)) + "Imports\\";
    std::vector<std::pair<std::string, std::string>> files;
    for (const platform::FoundFile& found : platform::FindFiles((folder + pattern).c_str())) {
        if (!found.isDirectory) files.emplace_back(found.name, folder + found.name);
    }
    return files;
}

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool FileExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

WyString InstallerRun::PreferredDesigns(const char* argumentText) {
    WyString list;
    if (argumentText != nullptr && std::strlen(argumentText) >= 2) {
        list = argumentText + 2;
        list.TrimLeft();
        list.TrimRight();
        list.MakeLower();
    }
    return list;
}

WyString InstallerRun::SourceFolder() const {
    const std::string current = WithTrailingBackslash(m_options.currentFolder);
    if (!current.empty() && !platform::FindFiles((current + "Imports\\*").c_str()).empty()) {
        return WyString(current.c_str());
    }
    return WyString(WithTrailingBackslash(m_options.programFolder).c_str());
}

int InstallerRun::Run() {
    WY_TRACE(1, "Vistolade %s", m_options.argumentText.c_str());

    HANDLE compression = CreateMutexA(nullptr, FALSE, "QVDatabaseCompressionMutex");
    if (compression != nullptr) WaitForSingleObject(compression, INFINITE);

    m_library.CreateSetupProgressBar();
    m_library.NoMessageBoxOnCreateDB();
    m_library.IgnoreImgArchiveMaxImages(true);
    m_library.CreateProcessDispatcher();

    // Held open until the process ends: others look for them.
    static HANDLE storageServer = CreateMutexA(nullptr, FALSE, "QVStorageServerMutex");
    static HANDLE databaseServer = CreateMutexA(nullptr, FALSE, "QVDatabaseServerMutex");
    (void)storageServer;
    (void)databaseServer;

    const WyString source = SourceFolder();
    const std::string databasePath = static_cast<const char*>(m_library.GetDBFileName());
    auto client = std::make_unique<SetupStatusClient>();
    const bool databaseExists = !databasePath.empty() && FileExists(databasePath);
    const bool backupExists = !databasePath.empty() && FileExists(databasePath + ".backup");

    if (!RepairDialogue(m_library, *client).Run(databasePath, databaseExists, backupExists)) {
        if (compression != nullptr) {
            ReleaseMutex(compression);
            CloseHandle(compression);
        }
        return 0;
    }

    Import(source);

    if (!backupExists && !m_library.OpenDatabase(databasePath.c_str(), 0, true)) {
        TraceLog(1).Format(1,
                           "Database initialization failed on compression.\nYou should check your MDAC/Jet "
                           "installation and contact Dorvik.\nSetting up Quorvantel did not succeed.");
        client->Attention();
        client->ShowMessage("GDB_DBCANTCOMPRESS", "GDB_DBCANTCOMPRESS_SHORT");
    }

    if (compression != nullptr) {
        ReleaseMutex(compression);
        CloseHandle(compression);
    }
    SendSetupStatusEvent(EVT_TORVEX_COMPLETED, nullptr, 0);
    WY_TRACE(1, "Sent EVT_TORVEX_COMPLETED event");
    m_library.QVTerminatedCorrectly();
    RootFolderStep();
    return 0;
}

void InstallerRun::Import(const WyString& source) {
    m_library.CreateStandardVariables();
    if (!m_library.HasGalName(0)) {
        m_library.NewGal("This Gallery is not valid", -1, "This Gallery is not valid");
    }
    EnableLZW();

    // Counting pass; the site files whose scan keeps them are remembered
    // under their full path.
    std::map<std::string, SiteScan> sites;
    for (const auto& [name, path] : ImportFiles(source, "*.qv?")) {
        const std::string ending = Upper(path.size() >= 4 ? path.substr(path.size() - 4) : path);
        if (ending == ".QVI") {
            m_library.ImagesImportCountWork(WyString(path.c_str()));
        } else if (ending == ".QVD") {
            DesignDescription ignored;
            m_library.DesignImportCountWork(WyString(path.c_str()), true, ignored);
        } else if (ending == ".QVS") {
            SiteScan scan;
            m_library.SiteImportScan(WyString(path.c_str()), scan);
            if (!(scan.flag1 && scan.flag2)) sites[path] = scan;
        }
    }
    m_library.SendCounts(100, 0);
    m_library.SendVerb("IMPORTING_DONE");
    m_library.SendHeader("IMPORTING_GRAPHIC");
    m_strPreferred = PreferredDesigns(m_options.argumentText.c_str());
    m_bOpenDefault = true;

    for (const auto& [name, path] : ImportFiles(source, "*.qvi")) m_library.ImagesImport(WyString(path.c_str()));

    for (const auto& [name, path] : ImportFiles(source, "*.qvd")) {
        DesignDescription design;
        if (!m_library.DesignImportCountWork(WyString(path.c_str()), false, design)) continue;
        WY_TRACE(1, "ImportDesign: Name \"%s\", Path \"%s\"", static_cast<const char*>(design.name),
                 static_cast<const char*>(design.path));
        WyString folderPath = design.path;
        if (folderPath.GetLength() == 0) folderPath = "Basic\\";
        const int folder = m_library.GetDirIDFromName(folderPath, true);
        int gallery = m_library.NewGal(design.name, folder, "Designset");
        if (gallery == -1) {
            if (folderPath.Find("\\\\") < 0 && folderPath.Find("\\/") < 0) continue;
            gallery = m_library.GetGalIDFromName(folder, design.name, false);
        }
        m_library.DesignImport(WyString(path.c_str()), gallery);
        WyString fileName(name.c_str());
        fileName.MakeLower();
        ChooseDefault(fileName, gallery);
    }

    for (const auto& [name, path] : ImportFiles(source, "*.qvs")) {
        auto it = sites.find(path);
        if (it != sites.end()) m_library.SiteImport(WyString(path.c_str()), it->second);
    }
    sites.clear();

    m_library.SetNewInstalledFlag(1);
    m_library.SetDate(std::time(nullptr));
    m_library.ReleaseImportObjects();
    m_library.IgnoreImgArchiveMaxImages(false);
}

void InstallerRun::ChooseDefault(const WyString& fileName, int gallery) {
    // A substring match: a list naming "classic.qvd" also chooses
    // "assic.qvd".
    if (m_strPreferred.Find(fileName) >= 0 ||
        (m_bOpenDefault && m_strPreferred.GetLength() == 0 && m_library.GetDefaultDesignset() < 0)) {
        m_library.SetDefaultDesignset(gallery);
        m_bOpenDefault = false;
    }
}

void InstallerRun::RootFolderStep() {
    if (m_options.programFolder.empty()) return;
    // Only the program's own folder, by absolute path.
    std::string folder = m_options.programFolder;
    if (!IsSeparator(folder.back())) folder += '/';
    HMODULE library = LoadLibraryA((folder + "PliventDLL.dll").c_str());
    if (library == nullptr) return;
    std::string root = static_cast<const char*>(m_library.GetRootDir());
    if (!root.empty() && IsSeparator(root.back())) root.pop_back();
    std::vector<unsigned short> wide(root.size() + 20, 0);
    platform::Cp1252ToUtf16(root, wide.data());
    std::vector<char16_t> text(wide.begin(), wide.end());
    auto plivent = reinterpret_cast<PliventFunction>(reinterpret_cast<void (*)()>(GetProcAddress(library, "Plivent")));
    if (plivent != nullptr) plivent(0, text.data());
    FreeLibrary(library);
}
