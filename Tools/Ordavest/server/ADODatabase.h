#pragma once
// The database object of one open database file.
// The server makes these objects only for clients that activate the class
// directly: such an object is bound to no database, and every method but
// GetErrorText answers E_FAIL with its outs null or empty.
#include "Interfaces/Ordavest.h"
#include "Tools/Ordavest/server/LastError.h"
#include "Tools/Ordavest/server/ServerObject.h"

class CADODatabase : public ordavest::ServerObject<IADODatabase> {
public:
    CADODatabase() = default;

    // A new unbound object with one reference for the caller.
    static HRESULT CreateInstance(IADODatabase** ppI);

    HRESULT STDMETHODCALLTYPE GetTable(BSTR bstrTableName, IADOTable** ppI) override;
    HRESULT STDMETHODCALLTYPE AddTable(BSTR bstrTableName, IADOTable** ppI) override;
    HRESULT STDMETHODCALLTYPE FirstTimeCalled() override;
    HRESULT STDMETHODCALLTYPE UsedInstances(LONG* pInstances, LONG* pRecordsets) override;
    HRESULT STDMETHODCALLTYPE AddInstance() override;
    HRESULT STDMETHODCALLTYPE ReleaseInstance(LONG* pProcessId) override;
    HRESULT STDMETHODCALLTYPE GetErrorText(BSTR* pbstr) override;
    HRESULT STDMETHODCALLTYPE GetDatabaseName(BSTR* pbstr) override;
    HRESULT STDMETHODCALLTYPE ExecSQL(BSTR pbstr) override;

private:
    CLastError m_error;
};
