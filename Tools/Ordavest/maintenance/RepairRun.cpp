// The repair run of the engine: copies of the damaged file (the newest
// only: those of earlier runs go), the restart point, the source (with the
// in-place repair step when the copy does not open or its pages show
// damage) and its structure; then the target, the census and the rebuild
// (RepairTarget.cpp, RepairCensus.cpp, RepairRebuild.cpp).  Every run ends
// the server process.
#include <iterator>
#include <string>
#include <vector>

#include "Platform/ado/AdoColumnFill.h"
#include "Platform/ado/AdoCompaction.h"
#include "Platform/ado/AdoSalvage.h"
#include "Platform/fs/NativeFile.h"
#include "Platform/fs/NativePath.h"
#include "Platform/fs/TreeRemoval.h"
#include "Platform/kernel/Error.h"
#include "Platform/text/Cp1252.h"
#include "Tools/Ordavest/database/ADODatabase.h"
#include "Tools/Ordavest/database/ADOEngine.h"
#include "Tools/Ordavest/database/TextConversions.h"
#include "Tools/Ordavest/maintenance/DatabaseFilePaths.h"
#include "Tools/Ordavest/maintenance/RepairBackend.h"
#include "Tools/Ordavest/maintenance/RepairHooks.h"
#include "Tools/Ordavest/maintenance/RepairRunState.h"
#include "Tools/Ordavest/restartfile/RepairStatus.h"

namespace {

// Set while a run is inside RepairDatabase: its drains serve the calls of
// other clients, and a second run must not start on the same engine state
// or the same files.
bool g_repairRunning = false;

class RunningFlag {
public:
    RunningFlag() { g_repairRunning = true; }
    ~RunningFlag() { g_repairRunning = false; }
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;
};

// The first 32-bit field of a new GUID as eight upper-case hex digits.
std::string NewCopyNumber() {
    const std::string guid = platform::ado::NewGuidText();  // "{XXXXXXXX-...}"
    return guid.size() >= 9 ? guid.substr(1, 8) : std::string("00000000");
}

// Copies the damaged database with its log ("-wal": committed records may
// sit there; "-shm" is never copied) while no database object of any
// process holds it, so nothing writes or checkpoints it meanwhile.  A
// failed copy leaves no file behind (nor a lock file it made), and `why`
// names the failing step, its file and the reason.
bool CopyDatabaseFile(const WyString& database, const WyString& copy, std::string& why) {
    const std::string lockPath = NativeDatabasePath(database + ".sem");
    auto failed = [&](const std::string& what, const std::string& name, int error) {
        why = what + " '" + name + "': " + platform::ErrnoReason(error);
        return false;
    };
    if (const int injected = RepairHookAt(RepairStep::CopyDatabase); injected != 0)
        return failed("copying", static_cast<const char*>(database), injected);
    platform::FileStatus status;
    if (const int error = platform::LinkStatus(NativeDatabasePath(database), status); error != 0)
        return failed("reading", static_cast<const char*>(database), error);
    const bool lockFileExisted = platform::LinkStatus(lockPath, status) == 0;
    platform::ado::DatabaseCompactionLock lock;
    if (FAILED(lock.TryAcquire(lockPath))) {
        why = TakeLayerErrorDescription();
        return false;
    }
    platform::FileCopyOptions options;
    options.noFollow = true;
    int error = platform::CopyFileTo(NativeDatabasePath(database), NativeDatabasePath(copy), options);
    if (error != 0) {
        if (!lockFileExisted) platform::RemoveFile(lockPath);
        return failed("copying " + std::string("'") + static_cast<const char*>(database) + "' to",
                      static_cast<const char*>(copy), error);
    }
    const WyString log = database + "-wal";
    if (DatabaseFileExists(log) &&
        (error = platform::CopyFileTo(NativeDatabasePath(log), NativeDatabasePath(copy + "-wal"), options)) != 0) {
        platform::RemoveFile(NativeDatabasePath(copy));
        return failed("copying " + std::string("'") + static_cast<const char*>(log) + "' to",
                      static_cast<const char*>(copy + "-wal"), error);
    }
    return true;
}

// A restart point the run cannot use: the run begins with the first table
// and a new target, as for a restart file that asks for that.
void StartFromTheBeginning(TraceLog& log, RepairRunState& run, const char* why) {
    REPAIR_TRACE(log, "The restart point (table no. %d, record no. %d) cannot be used: %s; starting from the beginning",
                 run.nStartTable, run.nStartRecord, why);
    run.nStartTable = 1;
    run.nStartRecord = 0;
}

// Whether `name` is one of the database's old copies ("<base>.old" and
// eight upper-case hexadecimal digits) or a file beside one that a run or
// the database layer makes, other than those of the copy `keep`.
bool OlderCopyFile(const std::string& name, const std::string& base, const std::string& keep) {
    const std::string prefix = base + ".old";
    if (name.size() < prefix.size() + 8 || name.compare(0, prefix.size(), prefix) != 0) return false;
    const std::string number = name.substr(prefix.size(), 8);
    for (const char c : number) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    if (prefix + number == keep) return false;
    const std::string side = name.substr(prefix.size() + 8);
    for (const char* known : {"", ".struct", ".sem", ".journal", "-wal", "-shm", ".salvage"}) {
        if (side == known) return true;
    }
    return false;
}

// Removes the old copies of earlier runs with the files beside them: each
// run reads its own new copy, and a copy per run would fill the disk.
int RemoveOlderCopies(const RepairRunState& run) {
    const std::string database = NativeDatabasePath(run.strDatabase), copy = NativeDatabasePath(run.strOldCopy);
    const std::size_t slash = database.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : database.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? database : database.substr(slash + 1);
    const std::string keep = slash == std::string::npos ? copy : copy.substr(slash + 1);
    return platform::RemoveMatchingEntries(folder, platform::EntryKind::NonFolders,
                                           [&](const std::string& name) { return OlderCopyFile(name, base, keep); });
}

}  // namespace

void CADOEngine::RepairCheckRestartPoint(RepairRunState& run) {
    const bool resume = run.nStartTable > 1 || (run.nStartTable == 1 && run.nStartRecord > 0);
    if (!resume) return;
    // A run writes table numbers up to one past the list (the last table
    // done, before the success).
    const int tables = static_cast<int>(m_lstTableStructures.size());
    if (run.nStartTable > tables + 1) {
        StartFromTheBeginning(m_log, run, "the structure lists fewer tables");
        return;
    }
    if (run.nStartTable > tables || run.nStartRecord == 0) return;
    // Past the records of its table in the source: no run read that far.
    auto entry = m_lstTableStructures.begin();
    std::advance(entry, run.nStartTable - 1);
    auto* source = static_cast<CADODatabase*>(m_ipOldDatabase);
    const long records = source->CountRecords(entry->m_strName);
    if (run.nStartRecord > records) StartFromTheBeginning(m_log, run, "its table has fewer records");
}

bool CADOEngine::RepairRunning() { return g_repairRunning; }

HRESULT CADOEngine::RepairDatabase(BSTR bstrDatabasename) {
    WyString database;
    if (!NameFromBSTR(bstrDatabasename, database) || database.IsEmpty()) return E_INVALIDARG;
    if (g_repairRunning) {
        // One run per server: this one is served by the drain of another.
        m_error.SetText("RepairDatabase: another repair is running in this server; try again when it has ended.");
        return E_FAIL;
    }
    RunningFlag running;
    const HRESULT hr = RepairRunPhases(database);
    // The server ends with every run: a failed run's text waits for the
    // caller beside its restart point (a run stopped before it marked a
    // repair pending leaves the restart file as it was).
    platform::FileStatus status;
    if (FAILED(hr) && platform::LinkStatus(NativeDatabasePath(database + ".status"), status) == 0)
        WriteRepairResultText(database, m_error.GetText());
    return hr;
}

HRESULT CADOEngine::RepairRunPhases(const WyString& database) {
    RepairRunState run;
    m_error.SetText("");
    try {
        run.strDatabase = database;
        REPAIR_TRACE(m_log, "################ Repairing Database %s ################",
                     static_cast<const char*>(run.strDatabase));

        m_ipNewDatabase = nullptr;
        m_ipOldDatabase = nullptr;
        m_ipQuantTable = nullptr;
        m_ipOldTable = nullptr;
        m_ipNewTable = nullptr;
        m_ipOldQuery = nullptr;
        m_ipQuantQuery = nullptr;
        m_lstTableStructures.clear();

        run.strOldCopy = run.strDatabase + ".old" + WyString(NewCopyNumber().c_str());
        run.strNewDatabase = run.strDatabase + ".new";

        OpenProgressWindow(run.strDatabase);

        if (!RepairCopies(run)) return run.hr;

        ReadRepairStatus(run.strDatabase, &run.nStartTable, &run.nStartRecord, nullptr, nullptr);
        MarkRepairPending(run.strDatabase);
        RepairHookAt(RepairStep::MarkedPending);
        REPAIR_TRACE(m_log, "Recovery shall start with table no. %d after record no. %d", run.nStartTable,
                     run.nStartRecord);
        // A record number no run writes: negative, or one whose next record
        // could not be counted.
        if (run.nStartTable >= 1 && (run.nStartRecord < 0 || run.nStartRecord > kRepairLastRestartRecord))
            StartFromTheBeginning(m_log, run, "its record number is out of range");

        if (!RepairOpenSource(run)) return run.hr;
        if (!static_cast<CADODatabase*>(m_ipOldDatabase)->ReadStructureFile(m_lstTableStructures))
            return ExitProperly(nullptr);
        RepairCheckRestartPoint(run);
        if (!RepairOpenTarget(run)) return run.hr;
        if (!RepairCensus(run)) return run.hr;
        return RepairRebuild(run);
    } catch (...) {
        return ExitProperly("EXCEPTION during database recovery!");
    }
}

bool CADOEngine::RepairCopies(RepairRunState& run) {
    std::string why;
    if (!CopyDatabaseFile(run.strDatabase, run.strOldCopy, why)) {
        WyString text;
        text.Format("Couldn't copy %s to %s! %s", static_cast<const char*>(run.strDatabase),
                    static_cast<const char*>(run.strOldCopy), why.c_str());
        run.hr = ExitProperly("%s", text);
        return false;
    }
    REPAIR_TRACE(m_log, "Copied %s to %s", static_cast<const char*>(run.strDatabase),
                 static_cast<const char*>(run.strOldCopy));
    RepairHookAt(RepairStep::Copied);
    if (const int removed = RemoveOlderCopies(run); removed > 0)
        REPAIR_TRACE(m_log, "Removed %d files of the old copies of earlier runs", removed);
    // A missing structure file is written anew when the copy is opened.
    const WyString structure = run.strDatabase + ".struct";
    const WyString copiedStructure = run.strOldCopy + ".struct";
    platform::FileCopyOptions options;
    options.noFollow = true;
    if (platform::CopyFileTo(NativeDatabasePath(structure), NativeDatabasePath(copiedStructure), options) == 0)
        REPAIR_TRACE(m_log, "Copied %s to %s", static_cast<const char*>(structure),
                     static_cast<const char*>(copiedStructure));
    return true;
}

bool CADOEngine::RepairOpenSource(RepairRunState& run) {
    const ScopedBstr oldCopy(run.strOldCopy);
    // Opens the copy; a throw counts as a failed open.
    auto openCopy = [&] {
        run.bException = false;
        try {
            run.hr = OpenDatabase(oldCopy, &m_ipOldDatabase);
        } catch (...) {
            run.bException = true;
            run.hr = E_FAIL;
        }
    };
    openCopy();
    if (SUCCEEDED(run.hr)) {
        // SQLite meets a damaged page only where a read reaches it, and a
        // table read in stored order ends there: the copy's pages are looked
        // at (closed, its log moved into it), and a damaged copy is repaired
        // in place as one that does not open.
        IADODatabase* opened = m_ipOldDatabase;
        m_ipOldDatabase = nullptr;
        opened->Release();
        std::string finding;
        if (platform::ado::DatabasePagesDamaged(NativeDatabasePath(run.strOldCopy), finding)) {
            REPAIR_TRACE(m_log, "The pages of %s show damage: %s", static_cast<const char*>(run.strOldCopy),
                         platform::Utf8ToCp1252(finding).c_str());
            run.hr = E_FAIL;
        } else {
            openCopy();
            if (SUCCEEDED(run.hr)) return true;
        }
    }

    RepairStepOverOdbc(run);

    // The last attempt.  When the second one opened the copy, this one
    // answers the same object: the run keeps one reference.
    IADODatabase* last = nullptr;
    run.bException = false;
    try {
        run.hr = OpenDatabase(oldCopy, &last);
    } catch (...) {
        run.bException = true;
        run.hr = E_FAIL;
    }
    if (m_ipOldDatabase != nullptr) m_ipOldDatabase->Release();
    m_ipOldDatabase = last;
    if (SUCCEEDED(run.hr)) return true;
    // The in-place repair's reason (the file and what was wrong with it).
    WyString text;
    text.Format("%s: Open Source Database %s failed!%s%s", run.Kind(), static_cast<const char*>(run.strOldCopy),
                run.sourceProblem.empty() ? "" : " ", run.sourceProblem.c_str());
    run.hr = ExitProperly("%s", text);
    return false;
}

void CADOEngine::RepairStepOverOdbc(RepairRunState& run) {
    REPAIR_TRACE(m_log, "--------------Try to Repair Database over ODBC:------------");
    std::vector<CompactionRecord> records;
    bool repaired = false;
    try {
        repaired = CurrentRepairBackend().RepairInPlace(run.strOldCopy, records, run.repaired);
    } catch (...) {
        TraceLog::sf_LogException(__LINE__, "Tools/Ordavest/ADOEngine");
        repaired = false;
    }
    if (!repaired) {
        WriteInstallerRecords(records);
        if (!records.empty()) run.sourceProblem = records.front().message;
    } else {
        run.bRepairedInPlace = true;
        REPAIR_TRACE(m_log, "%s rebuilt from its pages", static_cast<const char*>(run.strOldCopy));
    }

    run.bException = false;
    try {
        run.hr = OpenDatabase(ScopedBstr(run.strOldCopy), &m_ipOldDatabase);
    } catch (...) {
        run.bException = true;
        run.hr = E_FAIL;
    }
    // No repair with the user exists: the run reads what the copy holds,
    // if it opens at the last attempt.
    if (FAILED(run.hr))
        REPAIR_TRACE(m_log, "No interactive repair of %s exists; opening it once more",
                     static_cast<const char*>(run.strOldCopy));
    REPAIR_TRACE(m_log, "-----------------------------------------------------------");
}
