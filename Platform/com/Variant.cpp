/*
 * Releases and duplicates what a VARIANT owns, according to its type tag. KnownType guards both
 * VariantClear and VariantCopy, so an unknown type is refused before its union is interpreted.
 * VariantCopy relies on VariantClear to empty the destination, and VariantClear ends in
 * VariantInit.
 */
#include "Platform/com/Variant.h"

#include "Platform/com/SafeArray.h"

namespace {

// Whether the variant type is one this layer knows (by value or by
// reference).
bool KnownType(VARTYPE vt) {
    // Byte arrays are accepted by value only: 0x2011 passes here, while 0x6011, the same with
    // VT_BYREF, falls to the default below.
    if (vt == (VT_ARRAY | VT_UI1)) return true;
    switch (vt & ~VT_BYREF) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_ERROR:
    case VT_BOOL:
    case VT_UNKNOWN:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
        return true;
    case VT_VARIANT:
        return (vt & VT_BYREF) != 0;
    default:
        return false;
    }
}

}  // namespace

void VariantInit(VARIANTARG* v) {
    v->vt = VT_EMPTY;
    v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
    // llVal spans the whole 8-byte union, so this also nulls every pointer member.
    v->llVal = 0;
}

HRESULT VariantClear(VARIANTARG* v) {
    if (v == nullptr) return E_INVALIDARG;
    if (!KnownType(v->vt)) return DISP_E_BADVARTYPE;
    // The switch takes the full type, so a VT_BYREF value reaches the default and what it points
    // to is not freed.
    switch (v->vt) {
    case VT_BSTR:
        SysFreeString(v->bstrVal);
        break;
    case VT_ARRAY | VT_UI1:
        if (const HRESULT hr = SafeArrayDestroy(v->parray); FAILED(hr)) return hr;
        break;
    case VT_UNKNOWN:
        if (v->punkVal) v->punkVal->Release();
        break;
    case VT_DISPATCH:
        if (v->pdispVal) v->pdispVal->Release();
        break;
    default:
        break;
    }
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* src) {
    if (dest == nullptr || src == nullptr) return E_INVALIDARG;
    if (!KnownType(src->vt)) return DISP_E_BADVARTYPE;
    if (dest == src) return S_OK;
    if (const HRESULT hr = VariantClear(dest); FAILED(hr)) return hr;
    // The duplicate is built in a local, so a failed allocation leaves dest empty rather than
    // sharing the pointer of src.
    VARIANT copy = *src;
    switch (src->vt) {
    case VT_BSTR:
        if (src->bstrVal != nullptr) {
            copy.bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
            if (copy.bstrVal == nullptr) return E_OUTOFMEMORY;
        }
        break;
    case VT_ARRAY | VT_UI1:
        if (const HRESULT hr = SafeArrayCopy(src->parray, &copy.parray); FAILED(hr)) return hr;
        break;
    case VT_UNKNOWN:
        if (copy.punkVal) copy.punkVal->AddRef();
        break;
    case VT_DISPATCH:
        if (copy.pdispVal) copy.pdispVal->AddRef();
        break;
    default:
        break;
    }
    *dest = copy;
    return S_OK;
}
