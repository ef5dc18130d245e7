#pragma once
// The engine object that clients activate: client instance counting, the
// request to wait for the monitor mutex, and its last error text.  Opening,
// creating, compacting and repairing databases answer E_NOTIMPL for now.
#include "Interfaces/Ordavest.h"
#include "Sources/TraceLog.h"
#include "Sources/WyString.h"
#include "Tools/Ordavest/server/LastError.h"
#include "Tools/Ordavest/server/ServerObject.h"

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

    LONG InstanceCount() const { return m_nInstances; }

protected:
    ~CADOEngine() override;

private:
    CLastError m_error;
    LONG m_nInstances = 0;
    WyString m_strWork;  // working text of compaction and repair
    TraceLog m_log{1};
};
