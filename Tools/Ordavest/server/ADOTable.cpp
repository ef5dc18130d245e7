/*
 * Creates table objects and answers their calls. Init records the name, database, table record and
 * connection text, but the data methods do not consult them and refuse with E_FAIL, nulling the
 * query pointer where there is one. The error text comes from m_error.
 */
#include "Tools/Ordavest/server/ADOTable.h"

#include <new>

namespace {

// The answer of every method of an object bound to no database.
constexpr HRESULT kUnbound = E_FAIL;

}  // namespace

HRESULT CADOTable::CreateInstance(IADOTable** ppI) {
    if (ppI == nullptr) return E_POINTER;
    *ppI = nullptr;
    CADOTable* object = new (std::nothrow) CADOTable;
    if (object == nullptr) return E_OUTOFMEMORY;
    object->AddRef();
    *ppI = object;
    return S_OK;
}

// Takes over the table's identity and returns false if a required pointer is null. The check comes
// before the first assignment, so a refused call leaves the object as it was.
bool CADOTable::Init(const char* name, CADODatabase* database, CADODatabase::TableInfo* info,
                     const char* connectionText) {
    if (name == nullptr || database == nullptr || info == nullptr) return false;
    m_strName = name;
    m_pDatabase = database;
    m_pTableInfo = info;
    // The connection text is optional: null is stored as an empty text.
    m_strConnection = connectionText != nullptr ? connectionText : "";
    // The error record keeps a bare, uncounted pointer, so the database must outlive this link.
    m_error.LinkDatabase(database);
    return true;
}

HRESULT CADOTable::AddField(BSTR, LONG, LONG, LONG) { return kUnbound; }

HRESULT CADOTable::CreateQuery(BSTR, BSTR, BSTR, BSTR, IADOQuery** ppI) {
    if (ppI != nullptr) *ppI = nullptr;
    return kUnbound;
}

HRESULT CADOTable::AddIndex(BSTR, BSTR, BSTR, BSTR) { return kUnbound; }

HRESULT CADOTable::CreateSQLQuery(BSTR, IADOQuery** ppI) {
    if (ppI != nullptr) *ppI = nullptr;
    return kUnbound;
}

HRESULT CADOTable::DelField(BSTR) { return kUnbound; }

HRESULT CADOTable::AddFieldLongInit(BSTR, LONG, LONG, LONG, LONG) { return kUnbound; }

HRESULT CADOTable::AddFieldStringInit(BSTR, LONG, LONG, LONG, BSTR) { return kUnbound; }

HRESULT CADOTable::GetErrorText(BSTR* pbstr) { return m_error.CopyText(pbstr); }

HRESULT CADOTable::SetIDFieldCounter(LONG) { return kUnbound; }

// The counter out is not written, so the caller must not read it after the refusal.
HRESULT CADOTable::GetIDFieldCounter(LONG*) { return kUnbound; }

HRESULT CADOTable::ExecuteUpdatingSQLQuery(BSTR) { return kUnbound; }

HRESULT CADOTable::ExecuteSQLQuery(BSTR) { return kUnbound; }

HRESULT CADOTable::TryTableLock() { return kUnbound; }

HRESULT CADOTable::TableUnlock() { return kUnbound; }
