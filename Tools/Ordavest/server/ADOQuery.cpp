/*
 * Creates query objects that have no recordset and answers their calls. Selection, navigation,
 * field access, record writing and table locking refuse with E_FAIL without looking at their
 * arguments, apart from clearing string and VARIANT outs. The error text and the object's own
 * address can still be had.
 */
#include "Tools/Ordavest/server/ADOQuery.h"

#include <new>

namespace {

// The answer of every method of an object bound to no database.
constexpr HRESULT kUnbound = E_FAIL;

}  // namespace

HRESULT CADOQuery::CreateInstance(IADOQuery** ppI) {
    if (ppI == nullptr) return E_POINTER;
    *ppI = nullptr;
    CADOQuery* object = new (std::nothrow) CADOQuery;
    if (object == nullptr) return E_OUTOFMEMORY;
    // The one reference counted here passes to the caller together with the pointer.
    object->AddRef();
    *ppI = object;
    return S_OK;
}

HRESULT CADOQuery::SelectAll() { return kUnbound; }

HRESULT CADOQuery::SelectLong(BSTR, LONG, LONG, LONG) { return kUnbound; }

HRESULT CADOQuery::SelectString(BSTR, BSTR, BSTR, LONG) { return kUnbound; }

HRESULT CADOQuery::ClearSelection() { return kUnbound; }

HRESULT CADOQuery::Union(IADOQuery*) { return kUnbound; }

HRESULT CADOQuery::First() { return kUnbound; }

HRESULT CADOQuery::Next() { return kUnbound; }

HRESULT CADOQuery::GetRecordPos(VARIANT* pvarRecPos) {
    // VariantInit marks the VARIANT as VT_EMPTY without freeing earlier content, so the caller
    // must not pass one that still owns a string or object. Afterwards VariantClear on it is
    // harmless.
    if (pvarRecPos != nullptr) VariantInit(pvarRecPos);
    return kUnbound;
}

HRESULT CADOQuery::GoToRecord(VARIANT) { return kUnbound; }

HRESULT CADOQuery::GetInvalidRecordPos(VARIANT* pvarRecPos) {
    if (pvarRecPos != nullptr) VariantInit(pvarRecPos);
    return kUnbound;
}

HRESULT CADOQuery::IsValidRecordPos(VARIANT) { return kUnbound; }

HRESULT CADOQuery::SetIndex(BSTR, BSTR, BSTR, BSTR) { return kUnbound; }

HRESULT CADOQuery::SeekGuid(BSTR) { return kUnbound; }

HRESULT CADOQuery::SeekLong(LONG) { return kUnbound; }

HRESULT CADOQuery::SeekString(BSTR) { return kUnbound; }

HRESULT CADOQuery::SetLongData(BSTR, LONG) { return kUnbound; }

HRESULT CADOQuery::SetStringData(BSTR, BSTR) { return kUnbound; }

HRESULT CADOQuery::SetGUIDData(BSTR, BSTR) { return kUnbound; }

// The number out stays unwritten on this refusal, as in GetDoubleData, so the result has to be
// tested before the value is used.
HRESULT CADOQuery::GetLongData(BSTR, LONG*) { return kUnbound; }

HRESULT CADOQuery::GetStringData(BSTR, BSTR* pbstr) {
    // A null BSTR counts as an empty string, so the caller may read its length or free it even
    // after the failure.
    if (pbstr != nullptr) *pbstr = nullptr;
    return kUnbound;
}

HRESULT CADOQuery::GetGUIDData(BSTR, BSTR* pbstrGUID) {
    if (pbstrGUID != nullptr) *pbstrGUID = nullptr;
    return kUnbound;
}

HRESULT CADOQuery::GetDoubleData(BSTR, double*) { return kUnbound; }

HRESULT CADOQuery::NewRecord() { return kUnbound; }

HRESULT CADOQuery::RemoveRecord() { return kUnbound; }

HRESULT CADOQuery::WriteBuffer(LONG, LONG, BSTR, BSTR, LONG*) { return kUnbound; }

HRESULT CADOQuery::TryTableLock() { return kUnbound; }

HRESULT CADOQuery::TableUnlock() { return kUnbound; }

HRESULT CADOQuery::HasValidBuffer(LONG*) { return kUnbound; }

HRESULT CADOQuery::GetMaxFiltered(LONG*) { return kUnbound; }

HRESULT CADOQuery::SetMaxFiltered(LONG) { return kUnbound; }

HRESULT CADOQuery::GetErrorText(BSTR* pbstr) { return m_error.CopyText(pbstr); }

HRESULT CADOQuery::WriteBufferInternal() { return kUnbound; }

HRESULT CADOQuery::SetLogReadFailuresMode(LONG) { return kUnbound; }

// Hands out the CADOQuery address itself as void*. The class has several bases, so the receiver
// must cast back to CADOQuery* and not to an interface type. No reference is added, so the pointer
// lasts only as long as the caller's own reference.
HRESULT CADOQuery::GetQueryObject(void** ppObject) {
    if (ppObject == nullptr) return E_POINTER;
    *ppObject = this;
    return S_OK;
}
