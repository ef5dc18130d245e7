#pragma once
// A table object of an open database.
// The server makes these objects only for clients that activate the class
// directly: such an object is bound to no database, and every method but
// GetErrorText answers E_FAIL with its outs null or empty.
#include "Interfaces/Ordavest.h"
#include "Tools/Ordavest/server/LastError.h"
#include "Tools/Ordavest/server/ServerObject.h"

class CADOTable : public ordavest::ServerObject<IADOTable> {
public:
    CADOTable() = default;

    // A new unbound object with one reference for the caller.
    static HRESULT CreateInstance(IADOTable** ppI);

    HRESULT STDMETHODCALLTYPE AddField(BSTR bstrFieldName, LONG nDataType, LONG nDefinedSize, LONG nIsIndex) override;
    HRESULT STDMETHODCALLTYPE CreateQuery(BSTR bstrFieldName1, BSTR bstrFieldName2, BSTR bstrFieldName3,
                                          BSTR bstrFieldName4, IADOQuery** ppI) override;
    HRESULT STDMETHODCALLTYPE AddIndex(BSTR bstrIDX1Name, BSTR bstrIDX2Name, BSTR bstrIDX3Name,
                                       BSTR bstrIDX4Name) override;
    HRESULT STDMETHODCALLTYPE CreateSQLQuery(BSTR bstrSQL, IADOQuery** ppI) override;
    HRESULT STDMETHODCALLTYPE DelField(BSTR bstrFieldName) override;
    HRESULT STDMETHODCALLTYPE AddFieldLongInit(BSTR bstrFieldName, LONG nDataType, LONG nDefinedSize, LONG nIsIndex,
                                               LONG nLongInit) override;
    HRESULT STDMETHODCALLTYPE AddFieldStringInit(BSTR bstrFieldName, LONG nDataType, LONG nDefinedSize, LONG nIsIndex,
                                                 BSTR bstrStringInit) override;
    HRESULT STDMETHODCALLTYPE GetErrorText(BSTR* pbstr) override;
    HRESULT STDMETHODCALLTYPE SetIDFieldCounter(LONG nNextID) override;
    HRESULT STDMETHODCALLTYPE GetIDFieldCounter(LONG* pnNextID) override;
    HRESULT STDMETHODCALLTYPE ExecuteUpdatingSQLQuery(BSTR bstrSQL) override;
    HRESULT STDMETHODCALLTYPE ExecuteSQLQuery(BSTR bstrSQL) override;
    HRESULT STDMETHODCALLTYPE TryTableLock() override;
    HRESULT STDMETHODCALLTYPE TableUnlock() override;

private:
    CLastError m_error;
};
