/*
 * Declares the COM identities and vtable layouts through which a client opens a database, reaches
 * its tables and works on records. Control passes down a chain: the engine hands out databases, a
 * database hands out tables, a table hands out queries, and a query selects, walks, reads and
 * writes records. Results come back through out pointers while the HRESULT carries success or
 * failure, and all four have a GetErrorText that returns a string. A fifth interface stays inside
 * the server. The traits at the end tie each interface to its id and its base, so they must change
 * together with it.
 */
#pragma once
// The database server's classes and its four dual interfaces, shared by the
// server's objects and the client library's proxies.  Slots 0-6 are
// IUnknown's and IDispatch's; each interface's own methods follow from slot
// 7 in the order below, and the wire protocol names a method by that slot
// (the server's call lists, Tools/Ordavest/protocol/OrdavestCallList.h,
// number them; its tests check the numbers against these vtables).
// `long` of the interface definitions is LONG (32 bits).
// This header is the binary contract between both sides: ids and slot order
// must not change.
#include "Platform/com/Bstr.h"
#include "Platform/com/Variant.h"

// The constants are constexpr, so the texts are turned into GUIDs at compile time, and one that
// could not be evaluated as a constant would stop the build.
inline constexpr GUID LIBID_OrdavestLib = platform::GuidFromText("{A78B5AC1-32D4-11D3-BE38-0000B49D9A3F}");
inline constexpr GUID APPID_Ordavest = platform::GuidFromText("{A78B5AC2-32D4-11D3-BE38-0000B49D9A3F}");

// An IID names a contract for QueryInterface and a CLSID names a class to create. They are not
// interchangeable, though the values here differ in a few digits: ACD is the engine's interface,
// AD0 its class.
inline constexpr IID IID_IADOEngine = platform::GuidFromText("{A78B5ACD-32D4-11D3-BE38-0000B49D9A3F}");
inline constexpr CLSID CLSID_ADOEngine = platform::GuidFromText("{A78B5AD0-32D4-11D3-BE38-0000B49D9A3F}");
inline constexpr IID IID_IADODatabase = platform::GuidFromText("{A78B5AD1-32D4-11D3-BE38-0000B49D9A3F}");
inline constexpr CLSID CLSID_ADODatabase = platform::GuidFromText("{A78B5AD2-32D4-11D3-BE38-0000B49D9A3F}");
inline constexpr IID IID_IADOTable = platform::GuidFromText("{A78B5AD3-32D4-11D3-BE38-0000B49D9A3F}");
inline constexpr CLSID CLSID_ADOTable = platform::GuidFromText("{A78B5AD4-32D4-11D3-BE38-0000B49D9A3F}");
inline constexpr IID IID_IADOQuery = platform::GuidFromText("{A78B5AD5-32D4-11D3-BE38-0000B49D9A3F}");
inline constexpr CLSID CLSID_ADOQuery = platform::GuidFromText("{A78B5AD6-32D4-11D3-BE38-0000B49D9A3F}");
// Has no CLSID beside it, since it is a further interface on a query and not a class to create.
// Its first group ends in FEDB where the public query interface has 5AD5.
inline constexpr IID IID_IADOQueryInternal = platform::GuidFromText("{A78BFEDB-32D4-11D3-BE38-0000B49D9A3F}");

// The interfaces refer to one another before their definitions. Pointers to them are all that is
// used, so incomplete types are enough.
struct IADODatabase;
struct IADOTable;
struct IADOQuery;

// The engine object.
struct IADOEngine : IDispatch {
    // Slot 7, the first one after IDispatch's. By COM's rules the interface pointer stored in ppI
    // carries a reference that the caller must release.
    virtual HRESULT STDMETHODCALLTYPE OpenDatabase(BSTR bstrDatabasename, IADODatabase** ppI) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateDatabase(BSTR bstrDatabasename, IADODatabase** ppI) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsADO21Installed() = 0;
    virtual HRESULT STDMETHODCALLTYPE WaitForMutex() = 0;
    virtual HRESULT STDMETHODCALLTYPE CompactDatabase(BSTR bstrDatabasename) = 0;
    // The same method name has another slot on each interface: 12 here, 13 on the database, 14 on
    // the table and 37 on the query. By COM's rules the caller frees the returned string with
    // SysFreeString.
    virtual HRESULT STDMETHODCALLTYPE GetErrorText(BSTR* pbstr) = 0;
    // An ordinary method at slot 13, separate from IUnknown's AddRef at slot 1. Calling it does
    // not replace holding a COM reference.
    virtual HRESULT STDMETHODCALLTYPE AddInstance() = 0;
    virtual HRESULT STDMETHODCALLTYPE ReleaseInstance(LONG* pProcessId) = 0;
    virtual HRESULT STDMETHODCALLTYPE RepairDatabase(BSTR bstrDatabasename) = 0;

protected:
    // Not virtual, because a virtual destructor would take vtable slots and shift the numbering.
    // Protected, so nobody can delete an object through the interface pointer; Release ends its
    // life.
    ~IADOEngine() = default;
};

// The database object of one open database file.
struct IADODatabase : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE GetTable(BSTR bstrTableName, IADOTable** ppI) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddTable(BSTR bstrTableName, IADOTable** ppI) = 0;
    virtual HRESULT STDMETHODCALLTYPE FirstTimeCalled() = 0;
    virtual HRESULT STDMETHODCALLTYPE UsedInstances(LONG* pInstances, LONG* pRecordsets) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddInstance() = 0;
    virtual HRESULT STDMETHODCALLTYPE ReleaseInstance(LONG* pProcessId) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetErrorText(BSTR* pbstr) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDatabaseName(BSTR* pbstr) = 0;
    // The parameter is a BSTR passed by value, so it is an input in spite of its pbstr name, which
    // elsewhere marks an out pointer.
    virtual HRESULT STDMETHODCALLTYPE ExecSQL(BSTR pbstr) = 0;

protected:
    ~IADODatabase() = default;
};

// A table object.
struct IADOTable : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE AddField(BSTR bstrFieldName, LONG nDataType, LONG nDefinedSize,
                                               LONG nIsIndex) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateQuery(BSTR bstrFieldName1, BSTR bstrFieldName2, BSTR bstrFieldName3,
                                                  BSTR bstrFieldName4, IADOQuery** ppI) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddIndex(BSTR bstrIDX1Name, BSTR bstrIDX2Name, BSTR bstrIDX3Name,
                                               BSTR bstrIDX4Name) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateSQLQuery(BSTR bstrSQL, IADOQuery** ppI) = 0;
    virtual HRESULT STDMETHODCALLTYPE DelField(BSTR bstrFieldName) = 0;
    // The forms with an initial value have names and slots of their own, 12 and 13, while plain
    // AddField keeps slot 7. The value's type, LONG or BSTR, decides which one fits.
    virtual HRESULT STDMETHODCALLTYPE AddFieldLongInit(BSTR bstrFieldName, LONG nDataType, LONG nDefinedSize,
                                                       LONG nIsIndex, LONG nLongInit) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddFieldStringInit(BSTR bstrFieldName, LONG nDataType, LONG nDefinedSize,
                                                         LONG nIsIndex, BSTR bstrStringInit) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetErrorText(BSTR* pbstr) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetIDFieldCounter(LONG nNextID) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetIDFieldCounter(LONG* pnNextID) = 0;
    virtual HRESULT STDMETHODCALLTYPE ExecuteUpdatingSQLQuery(BSTR bstrSQL) = 0;
    virtual HRESULT STDMETHODCALLTYPE ExecuteSQLQuery(BSTR bstrSQL) = 0;
    // Slot 19 here but slot 32 on the query, so a slot number means something only together with
    // its interface.
    virtual HRESULT STDMETHODCALLTYPE TryTableLock() = 0;
    virtual HRESULT STDMETHODCALLTYPE TableUnlock() = 0;

protected:
    ~IADOTable() = default;
};

// A query object over a table.
struct IADOQuery : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE SelectAll() = 0;
    virtual HRESULT STDMETHODCALLTYPE SelectLong(BSTR bstrFieldName, LONG nMin, LONG nMax, LONG mode) = 0;
    virtual HRESULT STDMETHODCALLTYPE SelectString(BSTR bstrFieldName, BSTR bstrMin, BSTR bstrMax,
                                                   LONG mode) = 0;
    virtual HRESULT STDMETHODCALLTYPE ClearSelection() = 0;
    virtual HRESULT STDMETHODCALLTYPE Union(IADOQuery* pI) = 0;
    virtual HRESULT STDMETHODCALLTYPE First() = 0;
    virtual HRESULT STDMETHODCALLTYPE Next() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRecordPos(VARIANT* pvarRecPos) = 0;
    // The VARIANT is passed by value. By COM's rules the caller keeps ownership of its contents
    // and clears them after the call.
    virtual HRESULT STDMETHODCALLTYPE GoToRecord(VARIANT varRecPos) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetInvalidRecordPos(VARIANT* pvarRecPos) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsValidRecordPos(VARIANT varRecPos) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetIndex(BSTR bstrFieldName1, BSTR bstrFieldName2, BSTR bstrFieldName3,
                                               BSTR bstrFieldName4) = 0;
    virtual HRESULT STDMETHODCALLTYPE SeekGuid(BSTR bstrGUID) = 0;
    virtual HRESULT STDMETHODCALLTYPE SeekLong(LONG nSeek) = 0;
    virtual HRESULT STDMETHODCALLTYPE SeekString(BSTR bstrSeek) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetLongData(BSTR bstrFieldName, LONG nLong) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetStringData(BSTR bstrFieldName, BSTR bstrData) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetGUIDData(BSTR bstrFieldName, BSTR bstrGUID) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetLongData(BSTR bstrFieldName, LONG* pLong) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetStringData(BSTR bstrFieldName, BSTR* pbstr) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetGUIDData(BSTR bstrFieldName, BSTR* pbstrGUID) = 0;
    // Double is the one type with a getter but no matching setter in this interface.
    virtual HRESULT STDMETHODCALLTYPE GetDoubleData(BSTR bstrFieldName, double* pDouble) = 0;
    virtual HRESULT STDMETHODCALLTYPE NewRecord() = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveRecord() = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteBuffer(LONG nTableLockForUpdateQueued, LONG nNewRecordQueued,
                                                  BSTR bstrFields, BSTR bstrParms, LONG* pnID) = 0;
    virtual HRESULT STDMETHODCALLTYPE TryTableLock() = 0;
    virtual HRESULT STDMETHODCALLTYPE TableUnlock() = 0;
    virtual HRESULT STDMETHODCALLTYPE HasValidBuffer(LONG* pnStatus) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMaxFiltered(LONG* pLong) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetMaxFiltered(LONG nMax) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetErrorText(BSTR* pbstr) = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteBufferInternal() = 0;
    // The last slot, 39. A method inserted further up, say before WriteBuffer at 31, would
    // renumber every one after it and break the other side.
    virtual HRESULT STDMETHODCALLTYPE SetLogReadFailuresMode(LONG nLogItOrNot) = 0;

protected:
    ~IADOQuery() = default;
};

// The server's private face of a query: the address of the implementing
// object, for Union.  Never crosses the process boundary.
struct IADOQueryInternal : IDispatch {
    // A void pointer carries no type, so the caller has to know which class to cast it to.
    virtual HRESULT STDMETHODCALLTYPE GetQueryObject(void** ppObject) = 0;

protected:
    ~IADOQueryInternal() = default;
};

// The specialisations must be visible before code first uses the traits of an interface; a use
// ahead of them would pick the primary template.
template <>
struct platform::com::InterfaceTraits<IADOEngine> : platform::com::InterfaceIs<IID_IADOEngine, IDispatch> {};
template <>
struct platform::com::InterfaceTraits<IADODatabase> : platform::com::InterfaceIs<IID_IADODatabase, IDispatch> {};
template <>
struct platform::com::InterfaceTraits<IADOTable> : platform::com::InterfaceIs<IID_IADOTable, IDispatch> {};
template <>
struct platform::com::InterfaceTraits<IADOQuery> : platform::com::InterfaceIs<IID_IADOQuery, IDispatch> {};
template <>
struct platform::com::InterfaceTraits<IADOQueryInternal>
    : platform::com::InterfaceIs<IID_IADOQueryInternal, IDispatch> {};
