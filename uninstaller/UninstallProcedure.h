#pragma once
// The uninstall itself, as the dialog's uninstall button runs it: the setup
// programs, the servers' unregistration, the chosen data directories, the
// listed program files, the plug-in entry, the download component, the
// menu entry, the product's settings, and the script that removes what was
// still in use once the uninstaller has ended.  Removals stay inside the
// program folder and the chosen data directories (RemovalScope).  No step
// stops the sequence, except an installed-file list that cannot be used,
// which stops the run before anything is removed.  What is refused or fails
// (settings that other accounts could have changed are not used) is noted
// on standard error and named in the final box, which says "successfully
// uninstalled" only when nothing was left.  Runs on the dialog's thread;
// one object per run.
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "Platform/win32/WinTypes.h"
#include "Sources/QVRegistry.h"
#include "Sources/WyString.h"
#include "uninstaller/InstalledFileList.h"
#include "uninstaller/RemovalReport.h"
#include "uninstaller/RemovalScope.h"

// One item of the dialog's list of data directories.
struct DataPathItem {
    bool selected = false;
    int n = 0;  // the number of the data path ("Datapaths", "Path%d")
};

// Where the uninstaller runs: its program file and process id, which the
// script waits for and then removes, and whether the script is started.
struct UninstallerProcess {
    std::string programFile;  // native path
    int32_t processId = 0;
    bool startScript = true;
    // This process as it runs.
    static UninstallerProcess Current();
};

class UninstallProcedure {
public:
    UninstallProcedure(HWND owner, UninstallerProcess process);

    // Runs every step in order and shows the final box: the success
    // message, or what was removed and what was left and why.
    void Run(const std::vector<DataPathItem>& items);

    // What the run removed and left; complete when nothing was left.
    const RemovalReport& Report() const { return m_report; }

    // What the run left for the script (for the person who reads a log, and
    // for tests): the private folder, the wait copy and the script (empty
    // when none was written), and the script's process (0: not started).
    const std::string& PrivateFolder() const { return m_privateFolder; }
    const std::string& WaitCopy() const { return m_waitCopy; }
    const std::string& ScriptPath() const { return m_scriptPath; }
    const std::string& ScriptText() const { return m_scriptText; }
    int32_t ScriptProcess() const { return m_scriptProcess; }

private:
    bool ReadInstalledList();
    void CopyWaitProgram();
    void RunSetupPrograms();
    void UnregisterServers();
    void ProtectDataDirectory(int n);
    void RemoveDataDirectory(int n);
    void CollectAndRemoveProgramFiles();
    void RemoveProgramFolderRest();
    void WriteScript();
    void ShowOutcome(const char* heading);
    // The name of the settings file of data path n ("Datapaths", "Path%d").
    WyString DataSettingsFile(int n);

    // The product settings, opened once: the identification file is found
    // beside the program or in the current folder, which the run leaves.
    QVIRegistry& Product() { return m_product; }
    // The program folder's separator ('\\' or '/'), so that the folders the
    // run adds sort before what the list names inside them.
    const char* Separator() const { return m_programFolder[m_programFolder.GetLength() - 1] == '/' ? "/" : "\\"; }

    HWND m_owner;
    QVRegistry m_product;
    UninstallerProcess m_process;
    bool m_settingsTrusted = false;
    WyString m_programFolder;  // system text, ends with a separator, or empty
    std::string m_privateFolder;
    std::string m_waitCopy;
    std::string m_scriptPath;
    std::string m_scriptText;
    int32_t m_scriptProcess = 0;
    std::list<std::string> m_deferredFolders;  // native paths
    RemovalReport m_report;
    RemovalScope m_scope{m_report};
    InstalledPathSet m_listed;  // the installed-file list's entries
};

// The words of a command line: blanks separate, double quotes group (and
// are removed); no other character is special.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);
