/*
 * Carries one installation from the compression mutex to the exit code. The mutex is taken before
 * the run's first library call and given back on both ways out: after a dialogue that stops the
 * run, and after the closing database check. The failure text is filled first from the repair
 * dialogue and then by that check, and the exit code follows from it. A dialogue that lets the run
 * go on can therefore still lead to exit code 1.
 */
#include "Vistolade/InstallerRun.h"

#include <memory>
#include <string>
#include <vector>

#include "Platform/kernel/Handle.h"
#include "Platform/fs/Io.h"
#include "Platform/process/LoadLibrary.h"
#include "Platform/kernel/Sync.h"
#include "Platform/text/Cp1252.h"
#include "Sources/TraceLog.h"
#include "Vistolade/DesignSetImport.h"
#include "Vistolade/RepairDialogue.h"
#include "Vistolade/SetupStatusClient.h"

namespace {

// The outside library's entry: a 32-bit 0 and the root folder as 16-bit text.
using PliventFunction = void (*)(int32_t, const char16_t*);

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string WithTrailingBackslash(std::string folder) {
    // An empty folder stays empty, because a lone backslash would name the root of the current
    // drive.
    if (!folder.empty() && !IsSeparator(folder.back())) folder += '\\';
    return folder;
}

// A directory with this name counts as no file, and so does a path whose attributes cannot be
// read.
bool FileExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

// In the line "a b" x, with its quotes, the closing quote is at 4, so the search goes on at 5,
// skips the blank and returns x from 6. An opening quote without a partner makes the whole line
// the first word, which leaves an empty text. Blanks at the end of the line are kept.
std::string InstallerRun::ArgumentText(const std::string& line) {
    std::size_t at = 0;
    if (!line.empty() && line[0] == '"') {
        const std::size_t close = line.find('"', 1);
        at = close == std::string::npos ? line.size() : close + 1;
    } else {
        at = line.find_first_of(" \t");
        if (at == std::string::npos) at = line.size();
    }
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    return line.substr(at);
}

WyString InstallerRun::SourceFolder() const {
    const std::string current = WithTrailingBackslash(m_options.currentFolder);
    // The current folder wins only if something is found under its "Imports". The program's folder
    // is the fallback and is returned without such a check.
    if (!current.empty() && !platform::FindFiles((current + "Imports\\*").c_str()).empty()) {
        return WyString(current.c_str());
    }
    return WyString(WithTrailingBackslash(m_options.programFolder).c_str());
}

int InstallerRun::Run() {
    WY_TRACE(1, "Vistolade %s", m_options.argumentText.c_str());

    // The mutex is created unowned and then waited for, which works alike whether it is new or
    // another process already holds it. If it cannot be created, the run goes on without it.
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
    // An empty path counts as neither database nor backup; the dialogue then returns true without
    // asking anything.
    const bool databaseExists = !databasePath.empty() && FileExists(databasePath);
    const bool backupExists = !databasePath.empty() && FileExists(databasePath + ".backup");

    RepairDialogue dialogue(m_library, *client);
    const bool goOn = dialogue.Run(databasePath, databaseExists, backupExists);
    // Copied before the early return and also kept when the run goes on, since a failed restore
    // leaves a text but does not stop the import.
    m_failure = dialogue.Failure();
    if (!goOn) {
        if (compression != nullptr) {
            ReleaseMutex(compression);
            CloseHandle(compression);
        }
        return 1;
    }

    DesignSetImport(m_library, m_options.argumentText).Run(source);

    // backupExists still holds the state from before the dialogue, and OpenDatabase is called only
    // when it was false.
    if (!backupExists && !m_library.OpenDatabase(databasePath.c_str(), 0, true)) {
        static const char kCannotCompress[] =
            "Database initialization failed on compression.\nYou should check your MDAC/Jet installation and "
            "contact Dorvik.\nSetting up Quorvantel did not succeed.";
        // The text names a database engine this system does not use; the
        // real cause follows it.
        const std::string reason = m_library.GetLastErrorText();
        const std::string cause =
            databasePath.empty()
                ? std::string("No gallery database is set up: the gallery library names no database file.")
                : "The gallery database \"" + databasePath + "\" could not be opened" +
                      (reason.empty() ? std::string() : ": " + reason) + ".";
        TraceLog(1).Format(1, "%s", kCannotCompress);
        // Passed as an argument of "%s", so that a percent sign in the path or the reason is not
        // read as a format directive.
        TraceLog(1).Format(1, "%s", cause.c_str());
        if (!m_failure.empty()) m_failure += '\n';
        m_failure += std::string(kCannotCompress) + '\n' + cause;
        client->Attention();
        // This waits for an answer or for the loss of the peer, and the compression mutex stays
        // held meanwhile.
        client->ShowMessage("GDB_DBCANTCOMPRESS", "GDB_DBCANTCOMPRESS_SHORT");
    }

    // Released before the completion event, so a process that reacts to the event need not wait
    // for this run's mutex.
    if (compression != nullptr) {
        ReleaseMutex(compression);
        CloseHandle(compression);
    }
    SendSetupStatusEvent(EVT_TORVEX_COMPLETED, nullptr, 0);
    WY_TRACE(1, "Sent EVT_TORVEX_COMPLETED event");
    m_library.QVTerminatedCorrectly();
    RootFolderStep();
    return m_failure.empty() ? 0 : 1;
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
    // Each Windows-1252 byte becomes one 16-bit unit: a root of 12 bytes fills 12 of 32 elements,
    // and the zeros behind them end the text.
    std::vector<unsigned short> wide(root.size() + 20, 0);
    platform::Cp1252ToUtf16(root, wide.data());
    std::vector<char16_t> text(wide.begin(), wide.end());
    auto plivent = reinterpret_cast<PliventFunction>(reinterpret_cast<void (*)()>(GetProcAddress(library, "Plivent")));
    // The call has to come before FreeLibrary, which may unload the code this pointer leads to.
    if (plivent != nullptr) plivent(0, text.data());
    FreeLibrary(library);
}
