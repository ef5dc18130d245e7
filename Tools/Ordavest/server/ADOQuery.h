#pragma once
// A query object over a table.
// The server makes these objects only for clients that activate the class
// directly: such an object is bound to no database, and every method but
// GetErrorText answers E_FAIL with its outs null or empty.
#include "Interfaces/Ordavest.h"
#include "Tools/Ordavest/server/LastError.h"
#include "Tools/Ordavest/server/ServerObject.h"

class CADOQuery : public ordavest::ServerObject<IADOQuery, IADOQueryInternal> {
public:
    CADOQuery() = default;

    // A new unbound object with one reference for the caller.
    static HRESULT CreateInstance(IADOQuery** ppI);

    HRESULT STDMETHODCALLTYPE SelectAll() override;
    HRESULT STDMETHODCALLTYPE SelectLong(BSTR bstrFieldName, LONG nMin, LONG nMax, LONG mode) override;
    HRESULT STDMETHODCALLTYPE SelectString(BSTR bstrFieldName, BSTR bstrMin, BSTR bstrMax, LONG mode) override;
    HRESULT STDMETHODCALLTYPE ClearSelection() override;
    HRESULT STDMETHODCALLTYPE Union(IADOQuery* pI) override;
    HRESULT STDMETHODCALLTYPE First() override;
    HRESULT STDMETHODCALLTYPE Next() override;
    HRESULT STDMETHODCALLTYPE GetRecordPos(VARIANT* pvarRecPos) override;
    HRESULT STDMETHODCALLTYPE GoToRecord(VARIANT varRecPos) override;
    HRESULT STDMETHODCALLTYPE GetInvalidRecordPos(VARIANT* pvarRecPos) override;
    HRESULT STDMETHODCALLTYPE IsValidRecordPos(VARIANT varRecPos) override;
    HRESULT STDMETHODCALLTYPE SetIndex(BSTR bstrFieldName1, BSTR bstrFieldName2, BSTR bstrFieldName3,
                                       BSTR bstrFieldName4) override;
    HRESULT STDMETHODCALLTYPE SeekGuid(BSTR bstrGUID) override;
    HRESULT STDMETHODCALLTYPE SeekLong(LONG nSeek) override;
    HRESULT STDMETHODCALLTYPE SeekString(BSTR bstrSeek) override;
    HRESULT STDMETHODCALLTYPE SetLongData(BSTR bstrFieldName, LONG nLong) override;
    HRESULT STDMETHODCALLTYPE SetStringData(BSTR bstrFieldName, BSTR bstrData) override;
    HRESULT STDMETHODCALLTYPE SetGUIDData(BSTR bstrFieldName, BSTR bstrGUID) override;
    HRESULT STDMETHODCALLTYPE GetLongData(BSTR bstrFieldName, LONG* pLong) override;
    HRESULT STDMETHODCALLTYPE GetStringData(BSTR bstrFieldName, BSTR* pbstr) override;
    HRESULT STDMETHODCALLTYPE GetGUIDData(BSTR bstrFieldName, BSTR* pbstrGUID) override;
    HRESULT STDMETHODCALLTYPE GetDoubleData(BSTR bstrFieldName, double* pDouble) override;
    HRESULT STDMETHODCALLTYPE NewRecord() override;
    HRESULT STDMETHODCALLTYPE RemoveRecord() override;
    HRESULT STDMETHODCALLTYPE WriteBuffer(LONG nTableLockForUpdateQueued, LONG nNewRecordQueued, BSTR bstrFields,
                                          BSTR bstrParms, LONG* pnID) override;
    HRESULT STDMETHODCALLTYPE TryTableLock() override;
    HRESULT STDMETHODCALLTYPE TableUnlock() override;
    HRESULT STDMETHODCALLTYPE HasValidBuffer(LONG* pnStatus) override;
    HRESULT STDMETHODCALLTYPE GetMaxFiltered(LONG* pLong) override;
    HRESULT STDMETHODCALLTYPE SetMaxFiltered(LONG nMax) override;
    HRESULT STDMETHODCALLTYPE GetErrorText(BSTR* pbstr) override;
    HRESULT STDMETHODCALLTYPE WriteBufferInternal() override;
    HRESULT STDMETHODCALLTYPE SetLogReadFailuresMode(LONG nLogItOrNot) override;

    // IADOQueryInternal: the address of this object.
    HRESULT STDMETHODCALLTYPE GetQueryObject(void** ppObject) override;

private:
    CLastError m_error;
};
