#pragma once
// The engine object that clients activate: it opens and creates database
// files and hands out their database objects, keeping one database object
// per file for the whole process; it tells whether the database layer
// works, lets a client ask the server to wait for its monitor mutex, counts
// client instances and carries compaction and repair.
//
// A database is the file its name resolves to (device and file number):
// every spelling of one file meets the same object, which keeps the first
// spelling as its name; two files never share one.
#include "Interfaces/Ordavest.h"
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
};
