/*
 * Carries out the uninstall: Run reads the list of installed files, removes the chosen data
 * directories, the program files and the registry keys, and starts a script for what must wait
 * until this process ends. Most problems are gathered in m_report while the work goes on, but an
 * installed list that fails its checks ends the run before anything is removed. m_settingsTrusted
 * gates the steps that act on settings values, m_scope carries the admitted program folder and the
 * protected data directories into the removals, and m_deferredFolders passes folders on to the
 * script.
 */
#include "uninstaller/UninstallProcedure.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "Platform/fs/NativePath.h"
#include "Platform/fs/TreeRemoval.h"
#include "Platform/fs/TrustedFile.h"
#include "Platform/fs/Io.h"
#include "Platform/process/LoadLibrary.h"
#include "Platform/fs/NativeFile.h"
#include "Platform/process/Process.h"
#include "Platform/registry/RegistryStores.h"
#include "Platform/text/Cp1252.h"
#include "Platform/ui/MessageBox.h"
#include "Sources/QVRegistry.h"
#include "uninstaller/DataDirectoryRemoval.h"
#include "uninstaller/InstalledFileList.h"
#include "uninstaller/ListedEntryRemoval.h"
#include "uninstaller/RemovalTools.h"
#include "uninstaller/SelfDeletingScript.h"
#include "uninstaller/UninstallKeys.h"
#include "uninstaller/UninstallTexts.h"

namespace {

// At most this many entries left are named in the final box; standard
// error has them all.
constexpr size_t kBoxEntries = 20;

std::string NativeProcedurePath(const WyString& system) { return platform::NativePath(static_cast<const char*>(system)); }

void SayOnStandardError(const std::string& what, const std::string& native, const char* reason) {
    std::fprintf(stderr, "Remquill: %s %s: %s\n", what.c_str(), native.c_str(), reason);
}

// Settings files decide what is run and deleted: a missing one is harmless
// (nothing is read from it), an existing one must be trusted.
bool SettingsFileTrusted(const std::string& native, RemovalReport& report) {
    // An empty name, as SettingsIniFile gives when the settings folder is not known, is treated
    // like a missing file.
    if (native.empty() || !NativeEntryExists(native)) return true;
    if (platform::IsTrustedFile(native)) return true;
    report.Left(native, LeftReason::Untrusted);
    return false;
}

// The ini file a settings object of the context "VOVuzarev" reads: the
// named ".ini" file, else "Velmoor.ini" of the settings folder.
std::string SettingsIniFile(QVRegistry& settings, const WyString& iniName) {
    // This choice has to match the one QVRegistry makes, or the check would look at another file
    // than the one that is read.
    if (iniName.Find(".ini") >= 0) return NativeProcedurePath(iniName);
    WyString folder;
    if (settings.GetIniPath(folder) != 0) return {};
    return platform::NativePath(std::string(folder) + "Velmoor.ini");
}

bool EndsWithSeparator(const WyString& path) {
    return !path.IsEmpty() && (path[path.GetLength() - 1] == '\\' || path[path.GetLength() - 1] == '/');
}

// Leaves the folder when the current folder lies in it, so that it is not
// in use.
void LeaveFolder(const WyString& folder) {
    // Three characters or fewer means an empty path or a drive root such as "C:\", which there is
    // no point in leaving.
    if (folder.GetLength() <= 3) return;
    char current[4096] = {};
    if (GetCurrentDirectoryA(sizeof current, current) == 0) return;
    const std::string root = platform::CanonicalPath(NativeProcedurePath(folder));
    const std::string here = platform::CanonicalPath(platform::NativePath(current));
    // The added "/" keeps neighbours apart: root "/opt/app" matches "/opt/app/bin" but not
    // "/opt/app2". Both sides are canonical, so different spellings of one folder compare equal.
    if (!root.empty() && !here.empty() && (here == root || here.compare(0, root.size() + 1, root + "/") == 0))
        SetCurrentDirectoryA("/");
}

}  // namespace

// Splits at blanks and tabs outside double quotes; the quotes are dropped and a backslash is an
// ordinary character. "C:\My App\a.bin" /q, quoted as here, gives the words C:\My App\a.bin and
// /q. An unclosed quote runs to the end of the line.
std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (const char c : commandLine) {
        if (c == '"') {
            quoted = !quoted;
            // Set here as well so that an empty pair of quotes still yields an empty word.
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord) words.push_back(std::move(word));
            // A string that was moved from has an unspecified value, so it is cleared before the
            // next word.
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
    // A length equal to the buffer size means the path was cut off; it is then not used.
    if (length > 0 && length < sizeof path) process.programFile = platform::NativePath(path);
    process.processId = static_cast<int32_t>(GetCurrentProcessId());
    return process;
}

UninstallProcedure::UninstallProcedure(HWND owner, UninstallerProcess process)
    : m_owner(owner), m_process(std::move(process)) {}

void UninstallProcedure::Run(const std::vector<DataPathItem>& items) {
    m_product = QVRegistry("VOVuzarev", nullptr);
    QVIRegistry& product = Product();
    // When the store fails the test, the ini file is not looked at and only the store is reported.
    m_settingsTrusted = SettingsFileTrusted(platform::RegistryStoreFile(HKEY_LOCAL_MACHINE), m_report) &&
                        SettingsFileTrusted(SettingsIniFile(m_product, WyString()), m_report);
    if (m_settingsTrusted) {
        char folder[256] = {};
        if (product.ReadKeyFromRegistry(HKEY_LOCAL_MACHINE, "IniFilePath", folder, sizeof folder) == 0)
            m_programFolder = folder;
        // With the separator at the end, file names can simply be appended: "C:\App" becomes
        // "C:\App\". An empty folder stays empty, which the later steps take to mean that it is
        // not known.
        if (!m_programFolder.IsEmpty() && !EndsWithSeparator(m_programFolder)) m_programFolder += "\\";
    }
    // The list says what the program files are: without it, nothing goes.
    if (!ReadInstalledList()) {
        ShowOutcome(GetNotUninstalledText());
        return;
    }
    if (!m_programFolder.IsEmpty()) m_scope.AdmitRoot(NativeProcedurePath(m_programFolder));

    // Names of folders in the program folder end with its own separator.
    if (!m_programFolder.IsEmpty()) RemovePluginPathEntry(m_programFolder + "PlugIns" + Separator());
    // The wait program lies in the program folder, so it is copied before the program files are
    // removed.
    CopyWaitProgram();
    if (m_settingsTrusted) {
        // Both steps run code from installed files and read their names from the settings, so they
        // come before the removal of either.
        RunSetupPrograms();
        UnregisterServers();
    }

    // The data directories not chosen are kept, wherever they lie.
    if (m_settingsTrusted) {
        // Protection has its own loop ahead of the removals. If Path0 is chosen and Path1, kept,
        // lies inside it, a single loop would remove Path0 before Path1 was protected.
        for (const DataPathItem& item : items) {
            if (!item.selected) ProtectDataDirectory(item.n);
        }
    }
    size_t processed = 0;
    for (const DataPathItem& item : items) {
        if (!item.selected || !m_settingsTrusted) continue;
        RemoveDataDirectory(item.n);
        ++processed;
    }

    CollectAndRemoveProgramFiles();
    RemoveProgramFolderRest();
    // Must come before WriteScript, which empties m_deferredFolders.
    ReportFoldersLeftForScript(m_deferredFolders, m_process.programFile, m_report);
    WriteScript();
    // The counts are equal only when every listed data path was chosen: with 2 of 3 chosen the
    // component stays, while an empty list gives 0 == 0 and it goes.
    if (processed == items.size() && m_settingsTrusted) RemoveDownloadComponent(m_scope);
    RemoveStartMenuFolder(m_scope);
    // The steps above still read the Setup and Datapaths values, so the settings are deleted only
    // now.
    product.RemoveAllEntriesFromRegistry();
    uninstaller::DeleteKeyAndAllSubkeys(HKEY_LOCAL_MACHINE,
                                        "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quorvantel");
    uninstaller::DeleteKeyAndAllSubkeys(HKEY_LOCAL_MACHINE,
                                        "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quorvantel Photo");
    // m_scriptPath is empty when no script was written. The script can start while this process is
    // still running, since it first waits for the process id it was given.
    if (m_process.startScript && !m_scriptPath.empty() && !StartScript(m_scriptPath, m_scriptProcess))
        m_report.Left(m_scriptPath, LeftReason::NotStarted);
    ShowOutcome(GetPartlyUninstalledText());
}

// The heading is used only when the report has entries; otherwise the box says that the uninstall
// is complete.
void UninstallProcedure::ShowOutcome(const char* heading) {
    if (m_report.Complete())
        MessageBoxA(nullptr, GetUninstalledText(), GetUninstallCaption(), MB_ICONINFORMATION | MB_OK);
    else
        MessageBoxA(nullptr, m_report.Text(heading, kBoxEntries).c_str(), GetUninstallCaption(),
                    MB_ICONWARNING | MB_OK);
}

// True means that the run may go on, not that entries were read: without trusted settings or a
// list name, m_listed stays empty. False stops Run before its first removal.
bool UninstallProcedure::ReadInstalledList() {
    if (!m_settingsTrusted) return true;
    WyString listPath;
    Product().GetMachineKey("Setup", "QVUninstall", "", listPath);
    if (listPath.IsEmpty()) return true;
    const std::string native = NativeProcedurePath(listPath);
    platform::FileStatus status;
    // A directory in place of the list sets no error value, so EISDIR supplies the reason text.
    if (int error = platform::LinkStatus(native, status); error != 0 || status.kind == platform::FileKind::Directory) {
        m_report.Left(native, LeftReason::Unreadable, std::strerror(error != 0 ? error : EISDIR));
        return false;
    }
    if (!platform::IsTrustedFile(native)) {
        m_report.Left(native, LeftReason::Untrusted);
        return false;
    }
    InstalledFileList list(listPath);
    if (list.Read(m_listed)) return true;
    // Entries read before the failure are dropped, so a partly read list is not acted on.
    m_listed.clear();
    if (list.LastError() == EFBIG)
        m_report.Left(native, LeftReason::ListTooLarge);
    else
        m_report.Left(native, LeftReason::Unreadable, list.LastError() != 0 ? std::strerror(list.LastError()) : "");
    return false;
}

// Tries the temporary folder first and the personal documents folder second. The private folder
// holds both the wait copy and the script; if neither place works, m_privateFolder stays empty and
// WriteScript does nothing.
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
        // No script then: what waits for it stays.
        m_report.Left(platform::NativePath(temporary), LeftReason::Failed,
                      "no private folder for the script could be made");
        return;
    }
    m_waitCopy = std::string(MakeUniqueHelperName((m_privateFolder + "/TW%d.bin").c_str()));
    if (m_programFolder.IsEmpty() || m_waitCopy.empty()) return;
    const std::string waitProgram = NativeProcedurePath(m_programFolder + "Tarrowin.bin");
    // The script will run the copy, so the original must pass the check for programs to run. A
    // failure here goes to standard error only and does not make the report incomplete.
    if (!platform::IsTrustedFile(waitProgram, platform::TrustedUse::Run)) {
        SayOnStandardError("not copying the wait program", waitProgram, "missing, or other accounts can change it");
        return;
    }
    platform::FileCopyOptions options;
    // The name was picked a moment ago; should an entry have appeared there since, the copy fails
    // instead of overwriting it.
    options.failIfExists = true;
    options.noFollow = true;
    if (const int error = platform::CopyFileTo(waitProgram, m_waitCopy, options); error != 0)
        SayOnStandardError("cannot copy the wait program", waitProgram, std::strerror(error));
}

void UninstallProcedure::RunSetupPrograms() {
    QVIRegistry& product = Product();
    for (int n = 0;; ++n) {
        WyString key;
        key.Format("Run%d", n);
        WyString commandLine;
        product.GetMachineKey("Setup", key, "", commandLine);
        // The first missing number ends the list: with Run0, Run1 and Run3 set, only the first two
        // are handled.
        if (commandLine.IsEmpty()) break;
        std::vector<std::string> words = SplitCommandLine(static_cast<const char*>(commandLine));
        // A command line of blanks alone has no words, but it is not the end of the list.
        if (words.empty()) continue;
        const std::string program = platform::NativePath(words.front());
        if (!platform::IsTrustedFile(program, platform::TrustedUse::Run)) {
            m_report.Left(program, LeftReason::NotRun);
            continue;
        }
        words.erase(words.begin());
        // Only the program word is turned into a native path. The arguments are converted from
        // code page 1252 to UTF-8 and otherwise passed as they stand, backslashes included.
        for (std::string& word : words) word = platform::Cp1252ToUtf8(word);
        if (!platform::RunProgramToEnd(program, words))
            m_report.Left(program, LeftReason::NotStarted, std::strerror(errno));
    }
}

void UninstallProcedure::UnregisterServers() {
    QVIRegistry& product = Product();
    for (int n = 0;; ++n) {
        WyString key;
        key.Format("Srv%d", n);
        WyString path;
        product.GetMachineKey("Setup", key, "", path);
        // Numbering works as for the setup programs: the first empty value ends the loop, while a
        // library that is refused only skips its own turn.
        if (path.IsEmpty()) break;
        const std::string library = NativeProcedurePath(path);
        if (!platform::IsTrustedFile(library)) {
            m_report.Left(library, LeftReason::NotRun);
            continue;
        }
        HMODULE module = LoadLibraryA(platform::SystemPath(library).c_str());
        if (module == nullptr) continue;
        using Unregister = int32_t (*)();
        // The result of GetProcAddress is cast through void (*)() as a neutral function type
        // before it gets its real signature.
        if (const auto entry = reinterpret_cast<Unregister>(
                reinterpret_cast<void (*)()>(GetProcAddress(module, "DllUnregisterServer")))) {
            entry();
        } else {
            WyString text;
            text.Format("Couldn't uninstall COM server %s, can't find entry point", static_cast<const char*>(path));
            MessageBoxA(m_owner, text, "Remquill", MB_ICONEXCLAMATION | MB_OK);
        }
        // Balances LoadLibraryA whether or not the entry point was found.
        FreeLibrary(module);
    }
}

// n is the number kept as item data in the dialog's list, so this finds the same Path value that
// the dialog read.
WyString UninstallProcedure::DataSettingsFile(int n) {
    WyString name;
    name.Format("Path%d", n);
    WyString settingsFile;
    Product().GetMachineKey("Datapaths", name, "", settingsFile);
    return settingsFile;
}

void UninstallProcedure::ProtectDataDirectory(int n) {
    QVRegistry dataSettings("VOVuzarev", DataSettingsFile(n));
    const DataLocations locations = DataLocations::Read(dataSettings);
    if (!locations.dataRoot.IsEmpty()) m_scope.Protect(NativeProcedurePath(locations.dataRoot));
}

// Each data path has its own settings file, which names what is to be deleted, so it is checked
// separately from the product's settings. If it fails, it is reported and this directory stays
// while the others go on. The current folder is left first, and the :: prefix calls the free
// function instead of this method.
void UninstallProcedure::RemoveDataDirectory(int n) {
    const WyString settingsFile = DataSettingsFile(n);
    QVRegistry dataSettings("VOVuzarev", settingsFile);
    if (!SettingsFileTrusted(SettingsIniFile(dataSettings, settingsFile), m_report)) return;
    const DataLocations locations = DataLocations::Read(dataSettings);
    LeaveFolder(locations.dataRoot);
    ::RemoveDataDirectory(locations, m_scope);
}

void UninstallProcedure::CollectAndRemoveProgramFiles() {
    LeaveFolder(m_programFolder);
    // The separator at the end marks the entry as a folder. It is added even when the installed
    // list was empty, so the Imports folder is handled in either case.
    if (!m_programFolder.IsEmpty()) m_listed.insert(CString(m_programFolder + "Imports" + Separator()));
    RemoveListedEntries(m_listed, m_scope, m_deferredFolders);
}

void UninstallProcedure::RemoveProgramFolderRest() {
    // Without a program folder the names below would be relative and would point into the current
    // folder.
    if (m_programFolder.IsEmpty()) return;
    m_scope.RemoveTree(NativeProcedurePath(m_programFolder + "Update"), {});
    for (const char* name : {"QVLZW.dll", "QVTwain.ini", "velmoor.ini"})
        m_scope.RemoveFile(NativeProcedurePath(m_programFolder + name), {});
}

// The script is placed in the private folder beside the wait copy. Its last command is an rmdir of
// that folder, which works only when both files are gone, so nothing else may be put there.
void UninstallProcedure::WriteScript() {
    if (m_privateFolder.empty()) return;
    const std::string path = std::string(MakeUniqueHelperName((m_privateFolder + "/AU%d.sh").c_str()));
    if (path.empty()) return;
    SelfDeletingScript script;
    // The program file is deleted before the folders, because rmdir takes only empty ones and the
    // program may lie in one of them.
    script.Begin(m_waitCopy, m_process.processId, m_process.programFile);
    script.AppendDeferredFolderRemoval(m_deferredFolders);
    script.End(path, m_privateFolder);
    if (const int error = WriteScriptFile(path, script.Text()); error != 0) {
        m_report.Left(path, LeftReason::Failed, std::strerror(error));
        return;
    }
    // Set only after the file was written completely, so Run does not start a script that failed.
    m_scriptPath = path;
    m_scriptText = script.Text();
}
