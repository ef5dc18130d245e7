/*
 * Answers each IDataObject method with E_NOTIMPL, so that code under test can be handed a real
 * object pointer with no formats behind it. The class adds no state of its own, and no call
 * changes anything.
 */
#pragma once
// A data object that drag-and-drop tests only pass along: it holds no data
// and is not reference counted.
#include "Platform/com/ComObject.h"
#include "Platform/ole/DataObject.h"

namespace testsupport {

class NoData final : public platform::com::UncountedComObject<IDataObject> {
public:
    // Output parameters stay as the caller set them, here and in the methods below, so a caller
    // must look at the result before reading one.
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
};

}  // namespace testsupport
