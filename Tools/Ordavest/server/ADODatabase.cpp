/*
 * Creates database objects that have no database behind them and answers their calls: the data
 * methods refuse with E_FAIL, and the error text is read from m_error. Pointer outs are nulled
 * before the refusal, while the LONG outs of UsedInstances and ReleaseInstance stay unwritten, so
 * a caller must test the result before reading them.
 */
#include "Tools/Ordavest/server/ADODatabase.h"

#include <new>

namespace {

// The answer of every method of an object bound to no database.
constexpr HRESULT kUnbound = E_FAIL;

}  // namespace

HRESULT CADODatabase::CreateInstance(IADODatabase** ppI) {
    if (ppI == nullptr) return E_POINTER;
    *ppI = nullptr;
    CADODatabase* object = new (std::nothrow) CADODatabase;
    if (object == nullptr) return E_OUTOFMEMORY;
    // This reference belongs to the caller, who gives it back with Release.
    object->AddRef();
    *ppI = object;
    return S_OK;
}

HRESULT CADODatabase::GetTable(BSTR, IADOTable** ppI) {
    if (ppI != nullptr) *ppI = nullptr;
    return kUnbound;
}

HRESULT CADODatabase::AddTable(BSTR, IADOTable** ppI) {
    if (ppI != nullptr) *ppI = nullptr;
    return kUnbound;
}

HRESULT CADODatabase::FirstTimeCalled() { return kUnbound; }

HRESULT CADODatabase::UsedInstances(LONG*, LONG*) { return kUnbound; }

HRESULT CADODatabase::AddInstance() { return kUnbound; }

HRESULT CADODatabase::ReleaseInstance(LONG*) { return kUnbound; }

HRESULT CADODatabase::GetErrorText(BSTR* pbstr) { return m_error.CopyText(pbstr); }

HRESULT CADODatabase::GetDatabaseName(BSTR* pbstr) {
    if (pbstr != nullptr) *pbstr = nullptr;
    return kUnbound;
}

HRESULT CADODatabase::ExecSQL(BSTR) { return kUnbound; }
