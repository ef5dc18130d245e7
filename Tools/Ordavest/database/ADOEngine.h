#pragma once
// The engine object that clients activate: it opens and creates database
// files and hands out their database objects, keeping one database object
// per file for the whole process; it tells whether the database layer
// works, lets a client ask the server to wait for its monitor mutex, counts
// client instances and carries compaction and repair with the repair's
// progress window.
//
// A repair run (RepairDatabase, maintenance/Repair*.cpp) keeps its state in
// members of the engine that runs it, holds one reference on each database,
// table and query member it sets, and gives them all back before the call
// returns; every run ends the server process.  One run per process at a
// time.  Server thread only.
//
// A database is the file its name resolves to (device and file number):
// every spelling of one file meets the same object, which keeps the first
// spelling as its name; two files never share one.
#include "Interfaces/Ordavest.h"
#include "Platform/win32/WinTypes.h"
#include "Sources/TraceLog.h"
#include "Sources/WyString.h"
#include "Tools/Ordavest/database/LastError.h"
#include "Tools/Ordavest/database/ServerObject.h"
#include "Tools/Ordavest/database/StructureFile.h"

class CADODatabase;
struct RepairRunState;

class CADOEngine : public ordavest::ServerObject<IADOEngine> {
public:
    CADOEngine();

    // A new engine with one reference for the caller.
    static HRESULT CreateInstance(IADOEngine** ppI);

    HRESULT STDMETHODCALLTYPE OpenDatabase(BSTR bstrDatabasename, IADODatabase** ppI) override;
    HRESULT STDMETHODCALLTYPE CreateDatabase(BSTR bstrDatabasename, IADODatabase** ppI) override;
    HRESULT STDMETHODCALLTYPE IsADO21Installed() override;
    HRESULT STDMETHODCALLTYPE WaitForMutex() override;
    HRESULT STDMETHODCALLTYPE CompactDatabase(BSTR bstrDatabasename) override;
    HRESULT STDMETHODCALLTYPE GetErrorText(BSTR* pbstr) override;
    HRESULT STDMETHODCALLTYPE AddInstance() override;
    HRESULT STDMETHODCALLTYPE ReleaseInstance(LONG* pProcessId) override;
    HRESULT STDMETHODCALLTYPE RepairDatabase(BSTR bstrDatabasename) override;

    // The maintenance text of a key in the user's language (the system's when
    // the user names none): German, French, Italian, else English; the key
    // itself when the table lacks it (keys compare case-sensitively).
    static WyString GetLocalText(const char* key);

    // ---- The repair run (maintenance/Repair*.cpp) ----
    // Whether the target file must be compacted before the run goes on: its
    // size passes 1,900 MB, or its size times 1.1 passes the free space of
    // its folder (0 when that cannot be measured: the size alone decides).
    // Writes its reason to the log when it answers true.
    bool NeedsCompaction(WyString path);
    // Ends a run that cannot or must not go on: gives back every reference
    // and window the run holds, logs the reason (`reason` formatted with the
    // texts `value1` and `value2` when value1 is given; null: unspecified),
    // empties the structure list, sets the shutdown pause to 0 and posts
    // WM_QUIT to this thread.  Always E_FAIL; never throws.
    HRESULT ExitProperly(const char* reason, const char* value1 = nullptr, const char* value2 = nullptr);
    // Whether a repair runs in this process (its drain serves other calls).
    static bool RepairRunning();

    // ---- The repair progress window ----
    // Opens the modeless window (dialog 202, no owner) for the database under
    // repair: the caption "ADO_DB_REPAIR_REPAIRING" with its path, a bar made
    // for 10,000 records and stepped once, the status line
    // "ADO_DB_REPAIR_PREPARING".  A window or bar that cannot be made stays
    // null; texts, steps and the close then do nothing.
    void OpenProgressWindow(const char* database);
    // Makes the bar in the dialog for `total` records: the divisor (records
    // per step: the smallest power of ten leaving at most 1,000 steps), the
    // range 0 .. total / divisor + 2 and the step 1; no record done yet.
    void CreateProgressBar(HWND dialog, int total);
    // After the census: `total` records to handle, `done` of them in the
    // tables before the restart point; the bar's range and position follow
    // (two units above the records stand for the preparation).
    void SetProgressCensus(int total, int done);
    // Counts one record read.  The first record of every block of divisor
    // records steps the bar and shows "<percent>% <completed>." (a total of
    // 0 shows 0%; beyond the total the figure passes 100).
    void StepProgress();
    // Destroys the bar, then the window.
    void CloseProgressWindow();
    HWND ProgressDialog() const { return m_hProgressDlg; }
    HWND ProgressBarWindow() const { return m_hProgressBar; }
    int ProgressDivisor() const { return m_nProgressDivisor; }
    int PercentDone() const { return m_nPercentDone; }

    LONG InstanceCount() const { return m_nInstances; }
    CLastError& Error() { return m_error; }

    // The open-database list of the process (newest first).  A database
    // object removes itself when it is destroyed.
    static CADODatabase* FindOpenDatabase(const char* path);
    static void ForgetDatabase(CADODatabase* database);
    static int OpenDatabaseCount();

protected:
    ~CADOEngine() override;

private:
    CLastError m_error;
    LONG m_nInstances = 0;
    TraceLog m_log{1};

    // ---- The repair run's state (RepairRun.cpp and the files beside it) ----
    // The phases of one run, in order (RepairDatabase keeps a failed run's
    // text for the caller).
    HRESULT RepairRunPhases(const WyString& database);
    // The run's phases; each answers false when it ended the run, with the
    // run's result in run.hr.
    bool RepairCopies(RepairRunState& run);
    bool RepairOpenSource(RepairRunState& run);
    void RepairStepOverOdbc(RepairRunState& run);
    // A restart point past the structure list or past its table's records
    // in the source becomes the start from the beginning.
    void RepairCheckRestartPoint(RepairRunState& run);
    bool RepairOpenTarget(RepairRunState& run);
    bool RepairCompressBeforeOpen(RepairRunState& run);
    bool RepairStartOver(RepairRunState& run);
    bool RepairCensus(RepairRunState& run);
    HRESULT RepairRebuild(RepairRunState& run);
    // Counts the records of the open source table m_ipOldTable into `count`;
    // false when the run ended.
    bool RepairCountRecords(RepairRunState& run, int& count);
    // The rebuild's records of one table; its result, or the run's end.
    enum class TableEnd { Next, RunEnded };
    TableEnd RepairTable(RepairRunState& run, const TableStructure& structure, int nTable, HRESULT& result);
    // Ends a run whose target is to be rebuilt from the start: a second
    // ExitProperly line and the restart point (1, 0).
    void DiscardTarget(RepairRunState& run);

    TableStructureList m_lstTableStructures;  // the source's tables, in file order
    IADODatabase* m_ipNewDatabase = nullptr;  // the repair target
    IADODatabase* m_ipOldDatabase = nullptr;  // the repair source (the old copy)
    IADOTable* m_ipQuantTable = nullptr;      // the staging table in the target
    IADOTable* m_ipOldTable = nullptr;        // the current source table
    IADOTable* m_ipNewTable = nullptr;        // the current target table
    IADOQuery* m_ipOldQuery = nullptr;        // the records of the source table
    IADOQuery* m_ipQuantQuery = nullptr;      // writes the staging table; holds its lock
    int m_nTableRecordCount = 0;              // records of the current source table

    // The repair progress window and its counters.
    HWND m_hProgressDlg = nullptr;
    HWND m_hProgressBar = nullptr;
    int m_nRecordsTotal = 0;
    int m_nRecordsDone = 0;
    int m_nProgressDivisor = 1;
    int m_nPercentDone = 0;
    int m_nTableRecordNo = 0;  // records of the current table read so far
};
