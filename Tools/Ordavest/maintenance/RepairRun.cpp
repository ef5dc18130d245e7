// The repair run of the engine: copies of the damaged file, the restart
// point, the source (with the in-place repair step when the copy does not
// open) and its structure; then the target, the census and the rebuild
// (RepairTarget.cpp, RepairCensus.cpp, RepairRebuild.cpp).  Every run ends
// the server process.
#include <string>
#include <vector>

#include "Platform/ado/AdoColumnFill.h"
#include "Platform/ado/AdoCompaction.h"
#include "Platform/fs/NativePath.h"
#include "Platform/kernel/NativeFile.h"
#include "Tools/Ordavest/database/ADODatabase.h"
#include "Tools/Ordavest/database/ADOEngine.h"
#include "Tools/Ordavest/database/TextConversions.h"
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

std::string Native(const WyString& name) { return platform::NativePath(static_cast<const char*>(name)); }

bool Exists(const WyString& name) {
    platform::FileStatus status;
    return platform::LinkStatus(Native(name), status) == 0;
}

// The first 32-bit field of a new GUID as eight upper-case hex digits.
std::string NewCopyNumber() {
    const std::string guid = platform::ado::NewGuidText();  // "{XXXXXXXX-...}"
    return guid.size() >= 9 ? guid.substr(1, 8) : std::string("00000000");
}

// Copies the damaged database with its log ("-wal": committed records may
// sit there; "-shm" is never copied) while no database object of any
// process holds it, so nothing writes or checkpoints it meanwhile.  A
// failed copy leaves no file behind.
bool CopyDatabaseFile(const WyString& database, const WyString& copy) {
    if (RepairHookAt(RepairStep::CopyDatabase) != 0) return false;
    platform::ado::DatabaseCompactionLock lock;
    if (FAILED(lock.TryAcquire(Native(database + ".sem")))) return false;
    platform::FileCopyOptions options;
    options.noFollow = true;
    if (platform::CopyFileTo(Native(database), Native(copy), options) != 0) return false;
    const WyString log = database + "-wal";
    if (Exists(log) && platform::CopyFileTo(Native(log), Native(copy + "-wal"), options) != 0) {
        platform::RemoveFile(Native(copy));
        return false;
    }
    return true;
}

}  // namespace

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
    RepairRunState run;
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

        if (!RepairOpenSource(run)) return run.hr;
        if (!static_cast<CADODatabase*>(m_ipOldDatabase)->ReadStructureFile(m_lstTableStructures))
            return ExitProperly(nullptr);
        if (!RepairOpenTarget(run)) return run.hr;
        if (!RepairCensus(run)) return run.hr;
        return RepairRebuild(run);
    } catch (...) {
        return ExitProperly("EXCEPTION during database recovery!");
    }
}

bool CADOEngine::RepairCopies(RepairRunState& run) {
    if (!CopyDatabaseFile(run.strDatabase, run.strOldCopy)) {
        run.hr = ExitProperly("Couldn't copy %s to %s!", run.strDatabase, run.strOldCopy);
        return false;
    }
    REPAIR_TRACE(m_log, "Copied %s to %s", static_cast<const char*>(run.strDatabase),
                 static_cast<const char*>(run.strOldCopy));
    RepairHookAt(RepairStep::Copied);
    // A missing structure file is written anew when the copy is opened.
    const WyString structure = run.strDatabase + ".struct";
    const WyString copiedStructure = run.strOldCopy + ".struct";
    platform::FileCopyOptions options;
    options.noFollow = true;
    if (platform::CopyFileTo(Native(structure), Native(copiedStructure), options) == 0)
        REPAIR_TRACE(m_log, "Copied %s to %s", static_cast<const char*>(structure),
                     static_cast<const char*>(copiedStructure));
    return true;
}

bool CADOEngine::RepairOpenSource(RepairRunState& run) {
    const RepairBstr oldCopy(run.strOldCopy);
    run.bException = false;
    try {
        run.hr = OpenDatabase(oldCopy, &m_ipOldDatabase);
    } catch (...) {
        run.bException = true;
        run.hr = E_FAIL;
    }
    if (SUCCEEDED(run.hr)) return true;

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
    run.hr = ExitProperly("%s: Open Source Database %s failed!", run.Kind(), run.strOldCopy);
    return false;
}

void CADOEngine::RepairStepOverOdbc(RepairRunState& run) {
    REPAIR_TRACE(m_log, "--------------Try to Repair Database over ODBC:------------");
    std::vector<CompactionRecord> records;
    bool repaired = false;
    try {
        repaired = CurrentRepairBackend().RepairInPlace(run.strOldCopy, records);
    } catch (...) {
        TraceLog::sf_LogException(__LINE__, "Tools/Ordavest/ADOEngine");
        repaired = false;
    }
    if (!repaired) WriteInstallerRecords(records);

    run.bException = false;
    try {
        run.hr = OpenDatabase(RepairBstr(run.strOldCopy), &m_ipOldDatabase);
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
