#include "uninstaller/UninstallProcedure.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <utility>

#include "Platform/fs/NativePath.h"
#include "Platform/fs/TreeRemoval.h"
#include "Platform/fs/TrustedFile.h"
#include "Platform/kernel/Io.h"
#include "Platform/kernel/LoadLibrary.h"
#include "Platform/kernel/NativeFile.h"
#include "Platform/kernel/Process.h"
#include "Platform/registry/RegistryStores.h"
#include "Platform/text/Cp1252.h"
#include "Platform/ui/MessageBox.h"
#include "Sources/QVRegistry.h"
#include "uninstaller/InstalledFileList.h"
#include "uninstaller/RemovalTools.h"
#include "uninstaller/SelfDeletingScript.h"
#include "uninstaller/UninstallKeys.h"
#include "uninstaller/UninstallTexts.h"

namespace {

// The database's side files, in the order they are removed (after the
// database itself, ".sem" and the ".ldb" beside it).
constexpr const char* kDatabaseSideFiles[] = {
    ".journal",  ".backup",      ".sem.backup", ".status",  ".struct",     ".back~",   ".jour~",
    ".bac",      ".safe",        ".new",        ".bak",     ".ldb",        "-wal",     "-shm",
    "-comp.mdb", ".new.journal", ".new.struct", ".new.sem", ".new.status", ".new-wal", ".new-shm"};

std::string Native(const WyString& system) { return platform::NativePath(static_cast<const char*>(system)); }

void Report(const std::string& what, const std::string& native, const char* reason) {
    std::fprintf(stderr, "Remquill: %s %s: %s\n", what.c_str(), native.c_str(), reason);
}

// Settings files decide what is run and deleted: a missing one is harmless
// (nothing is read from it), an existing one must be trusted.
bool SettingsFileTrusted(const std::string& native) {
    if (native.empty() || !NativeEntryExists(native)) return true;
    if (platform::IsTrustedFile(native)) return true;
    Report("not using the settings", native, "other accounts can change them");
    return false;
}

// The ini file a settings object of the context "VOVuzarev" reads: the
// named ".ini" file, else "Velmoor.ini" of the settings folder.
std::string SettingsIniFile(QVRegistry& settings, const WyString& iniName) {
    if (iniName.Find(".ini") >= 0) return Native(iniName);
    WyString folder;
    if (settings.GetIniPath(folder) != 0) return {};
    return platform::NativePath(std::string(folder) + "Velmoor.ini");
}

bool EndsWithSeparator(const WyString& path) {
    return !path.IsEmpty() && (path[path.GetLength() - 1] == '\\' || path[path.GetLength() - 1] == '/');
}

// Whether the native path lies inside the root (or is the root), both
// canonical; a path that does not exist yet is judged by its folder.
bool InsideRoot(const std::string& native, const std::string& root) {
    std::string path = platform::CanonicalPath(native);
    if (path.empty()) {
        const size_t slash = native.rfind('/', native.size() > 1 ? native.size() - 2 : 0);
        if (slash == std::string::npos) return false;
        path = platform::CanonicalPath(native.substr(0, slash == 0 ? 1 : slash));
    }
    return !path.empty() && (path == root || path.compare(0, root.size() + 1, root + "/") == 0);
}

// Leaves the folder when the current folder lies in it, so that it is not
// in use.
void LeaveFolder(const WyString& folder) {
    if (folder.GetLength() <= 3) return;
    char current[4096] = {};
    if (GetCurrentDirectoryA(sizeof current, current) == 0) return;
    const std::string root = platform::CanonicalPath(Native(folder));
    const std::string here = platform::CanonicalPath(platform::NativePath(current));
    if (!root.empty() && !here.empty() && (here == root || here.compare(0, root.size() + 1, root + "/") == 0))
        SetCurrentDirectoryA("/");
}

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (const char c : commandLine) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(std::move(word));
    return words;
}

UninstallerProcess UninstallerProcess::Current() {
    UninstallerProcess process;
    char path[4096] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    if (length > 0 && length < sizeof path) process.programFile = platform::NativePath(path);
    process.processId = static_cast<int32_t>(GetCurrentProcessId());
    return process;
}

UninstallProcedure::UninstallProcedure(HWND owner, UninstallerProcess process)
    : m_owner(owner), m_process(std::move(process)) {}

void UninstallProcedure::Run(const std::vector<DataPathItem>& items) {
    m_product = QVRegistry("VOVuzarev", nullptr);
    QVIRegistry& product = Product();
    m_settingsTrusted = SettingsFileTrusted(platform::RegistryStoreFile(HKEY_LOCAL_MACHINE)) &&
                        SettingsFileTrusted(SettingsIniFile(m_product, WyString()));
    if (m_settingsTrusted) {
        char folder[256] = {};
        if (product.ReadKeyFromRegistry(HKEY_LOCAL_MACHINE, "IniFilePath", folder, sizeof folder) == 0)
            m_programFolder = folder;
        if (!m_programFolder.IsEmpty() && !EndsWithSeparator(m_programFolder)) m_programFolder += "\\";
    }

    // Names of folders in the program folder end with its own separator.
    if (!m_programFolder.IsEmpty()) RemovePluginPathEntry(m_programFolder + "PlugIns" + Separator());
    CopyWaitProgram();
    if (m_settingsTrusted) {
        RunSetupPrograms();
        UnregisterServers();
    }

    size_t processed = 0;
    for (const DataPathItem& item : items) {
        if (!item.selected || !m_settingsTrusted) continue;
        RemoveDataDirectory(item.n);
        ++processed;
    }

    CollectAndRemoveProgramFiles();
    RemoveProgramFolderRest();
    WriteScript();
    if (processed == items.size() && m_settingsTrusted) RemoveDownloadComponent();
    RemoveStartMenuFolder();
    product.RemoveAllEntriesFromRegistry();
    uninstaller::DeleteKeyAndAllSubkeys(HKEY_LOCAL_MACHINE,
                                        "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quorvantel");
    uninstaller::DeleteKeyAndAllSubkeys(HKEY_LOCAL_MACHINE,
                                        "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quorvantel Photo");
    if (m_process.startScript && !m_scriptPath.empty() && !StartScript(m_scriptPath, m_scriptProcess))
        Report("cannot start the script", m_scriptPath, "the shell did not start");
    MessageBoxA(nullptr, GetUninstalledText(), GetUninstallCaption(), MB_ICONINFORMATION | MB_OK);
}

void UninstallProcedure::CopyWaitProgram() {
    char temporary[4096] = {};
    const DWORD length = GetTempPathA(sizeof temporary, temporary);
    if (length > 0 && length < sizeof temporary) m_privateFolder = platform::MakePrivateFolder(temporary, "Remquill-");
    if (m_privateFolder.empty()) {
        CString documents;
        GetSpecialFolderPath(CSIDL_PERSONAL, documents);
        if (!documents.IsEmpty()) m_privateFolder = platform::MakePrivateFolder(std::string(documents), "Remquill-");
    }
    if (m_privateFolder.empty()) {
        Report("cannot make a private folder in", temporary, "no folder could be made");
        return;
    }
    m_waitCopy = std::string(MakeUniqueHelperName((m_privateFolder + "/TW%d.bin").c_str()));
    if (m_programFolder.IsEmpty() || m_waitCopy.empty()) return;
    const std::string waitProgram = Native(m_programFolder + "Tarrowin.bin");
    if (!platform::IsTrustedFile(waitProgram, platform::TrustedUse::Run)) {
        Report("not copying the wait program", waitProgram, "missing, or other accounts can change it");
        return;
    }
    platform::FileCopyOptions options;
    options.failIfExists = true;
    options.noFollow = true;
    if (const int error = platform::CopyFileTo(waitProgram, m_waitCopy, options); error != 0)
        Report("cannot copy the wait program", waitProgram, std::strerror(error));
}

void UninstallProcedure::RunSetupPrograms() {
    QVIRegistry& product = Product();
    for (int n = 0;; ++n) {
        WyString key;
        key.Format("Run%d", n);
        WyString commandLine;
        product.GetMachineKey("Setup", key, "", commandLine);
        if (commandLine.IsEmpty()) break;
        std::vector<std::string> words = SplitCommandLine(static_cast<const char*>(commandLine));
        if (words.empty()) continue;
        const std::string program = platform::NativePath(words.front());
        if (!platform::IsTrustedFile(program, platform::TrustedUse::Run)) {
            Report("not running", program, "not an absolute path of a program only its owner can change");
            continue;
        }
        words.erase(words.begin());
        for (std::string& word : words) word = platform::Cp1252ToUtf8(word);
        platform::RunProgramToEnd(program, words);
    }
}

void UninstallProcedure::UnregisterServers() {
    QVIRegistry& product = Product();
    for (int n = 0;; ++n) {
        WyString key;
        key.Format("Srv%d", n);
        WyString path;
        product.GetMachineKey("Setup", key, "", path);
        if (path.IsEmpty()) break;
        const std::string library = Native(path);
        if (!platform::IsTrustedFile(library)) {
            Report("not loading", library, "not an absolute path of a library only its owner can change");
            continue;
        }
        HMODULE module = LoadLibraryA(platform::SystemPath(library).c_str());
        if (module == nullptr) continue;
        using Unregister = int32_t (*)();
        if (const auto entry = reinterpret_cast<Unregister>(
                reinterpret_cast<void (*)()>(GetProcAddress(module, "DllUnregisterServer")))) {
            entry();
        } else {
            WyString text;
            text.Format("Couldn't uninstall COM server %s, can't find entry point", static_cast<const char*>(path));
            MessageBoxA(m_owner, text, "Remquill", MB_ICONEXCLAMATION | MB_OK);
        }
        FreeLibrary(module);
    }
}

void UninstallProcedure::RemoveDataDirectory(int n) {
    QVIRegistry& product = Product();
    WyString name;
    name.Format("Path%d", n);
    WyString settingsFile;
    product.GetMachineKey("Datapaths", name, "", settingsFile);
    QVRegistry dataSettings("VOVuzarev", settingsFile);
    if (!SettingsFileTrusted(SettingsIniFile(dataSettings, settingsFile))) return;
    QVIRegistry& data = dataSettings;
    auto location = [&](const char* key) {
        WyString value;
        data.GetMachineKey("Locations", key, "", value);
        return value;
    };

    const WyString dataRoot = location("DataRoot");
    if (dataRoot.IsEmpty()) return;
    const std::string root = RemovableTreePath(Native(dataRoot));
    const std::string rootCanonical = root.empty() ? std::string() : platform::CanonicalPath(root);
    if (rootCanonical.empty()) {
        Report("not removing the data directory", Native(dataRoot), "missing, or a system or home folder");
        return;
    }
    LeaveFolder(dataRoot);
    // Every location must lie inside the data root.
    auto inside = [&](const WyString& value) {
        if (value.IsEmpty()) return false;
        if (InsideRoot(Native(value), rootCanonical)) return true;
        Report("not removing", Native(value), "it lies outside the data directory");
        return false;
    };
    const NameMask galleries = NameMask::Wildcards("*.st?_wy");

    if (const WyString web = location("Web"); inside(web)) DeleteDirectoryTree(web);
    if (const WyString log = location("Log"); inside(log)) {
        DeleteTreeByMask(log, "*.log", false);
        DeleteTreeByMask(log, "*.zip", false);
        RemoveFolderIfEmpty(log);
    }
    if (const WyString db = location("DB"); inside(db)) {
        DeleteOneFile(db);
        DeleteOneFile(db + ".sem");
        DeleteOneFile(db.Left(db.GetLength() - 4) + ".ldb");
        for (const char* side : kDatabaseSideFiles) DeleteOneFile(db + side);
        const int slash = std::max(db.ReverseFind('\\'), db.ReverseFind('/'));
        const WyString folder = db.Left(slash + 1);
        const std::string file = platform::Cp1252ToUtf8(static_cast<const char*>(db.Mid(slash + 1)));
        DeleteFilesByMask(folder, NameMask().Literal(file).Wild(".old*"));
        DeleteFilesByMask(folder, NameMask().Literal(file).Wild(".backup(*).zip"));
        // Each "Rera.mdb" of the name stands for "Filtered*.mdb.*".
        NameMask filtered;
        size_t start = 0;
        for (size_t found; (found = file.find("Rera.mdb", start)) != std::string::npos; start = found + 8)
            filtered.Literal(file.substr(start, found - start)).Wild("Filtered*.mdb.*");
        if (start > 0) DeleteFilesByMask(folder, filtered.Literal(file.substr(start)));
    }
    if (const WyString folder = location("Galleries"); inside(folder)) {
        DeleteFoldersByMask(folder, galleries);
        RemoveFolderIfEmpty(folder);
    }
    if (const WyString folder = location("Cache"); inside(folder)) {
        DeleteFoldersByMask(folder, galleries);
        DeleteDirectoryTree(folder + "TempImg");
        RemoveFolderIfEmpty(folder);
    }
    if (const WyString folder = location("Images"); inside(folder)) {
        DeleteFoldersByMask(folder, galleries);
        DeleteOneFile(folder + "TagIcons.wyi");
        RemoveFolderIfEmpty(folder);
    }
    if (const WyString folder = location("Lex"); inside(folder)) {
        DeleteTreeByMask(folder, "ssce??u.tlx", false);
        RemoveFolderIfEmpty(folder);
    }
    DeleteOneFile(dataRoot + "QVDD.ini");
    DeleteDirectoryTree(dataRoot + "Burn");
    DeleteDirectoryTree(dataRoot + "Temp");
    RemoveFolderIfEmpty(dataRoot);
}

void UninstallProcedure::CollectAndRemoveProgramFiles() {
    WyString listPath;
    Product().GetMachineKey("Setup", "QVUninstall", "", listPath);
    LeaveFolder(m_programFolder);
    InstalledPathSet paths;
    if (!m_programFolder.IsEmpty()) paths.insert(CString(m_programFolder + "Imports" + Separator()));
    if (m_settingsTrusted) {
        if (!listPath.IsEmpty()) {
            if (platform::IsTrustedFile(Native(listPath)))
                InstalledFileList(listPath).Read(paths);
            else
                Report("not using the file list", Native(listPath), "missing, or other accounts can change it");
        }
    }
    for (auto entry = paths.rbegin(); entry != paths.rend(); ++entry) {
        const WyString path(*entry);
        if (EndsWithSeparator(path)) {
            std::string folder = Native(path);
            while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
            if (NativeEntryExists(folder) && platform::RemoveEmptyFolder(folder) != 0)
                m_deferredFolders.push_back(folder);
        } else {
            DeleteOneFile(path);
        }
    }
}

void UninstallProcedure::RemoveProgramFolderRest() {
    if (m_programFolder.IsEmpty()) return;
    DeleteDirectoryTree(m_programFolder + "Update");
    DeleteOneFile(m_programFolder + "QVLZW.dll");
    DeleteOneFile(m_programFolder + "QVTwain.ini");
    DeleteOneFile(m_programFolder + "velmoor.ini");
}

void UninstallProcedure::WriteScript() {
    if (m_privateFolder.empty()) return;
    const std::string path = std::string(MakeUniqueHelperName((m_privateFolder + "/AU%d.sh").c_str()));
    if (path.empty()) return;
    SelfDeletingScript script;
    script.Begin(m_waitCopy, m_process.processId, m_process.programFile);
    script.AppendDeferredFolderRemoval(m_deferredFolders);
    script.End(path, m_privateFolder);
    if (const int error = WriteScriptFile(path, script.Text()); error != 0) {
        Report("cannot write the script", path, std::strerror(error));
        return;
    }
    m_scriptPath = path;
    m_scriptText = script.Text();
}
