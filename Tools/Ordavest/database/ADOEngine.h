#pragma once
// The engine object that clients activate: it opens and creates database
// files and hands out their database objects, keeping one database object
// per file for the whole process; it tells whether the database layer
// works, lets a client ask the server to wait for its monitor mutex, counts
// client instances and carries compaction and repair with the repair's
// progress window.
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
    TableStructureList m_structures;  // filled and used by a repair
    WyString m_strWork;               // working text of compaction and repair
    TraceLog m_log{1};

    // The repair progress window and its counters.
    HWND m_hProgressDlg = nullptr;
    HWND m_hProgressBar = nullptr;
    int m_nRecordsTotal = 0;
    int m_nRecordsDone = 0;
    int m_nProgressDivisor = 1;
    int m_nPercentDone = 0;
    int m_nTableRecordNo = 0;  // records of the current table read so far
};
