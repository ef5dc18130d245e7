#pragma once
// Arrays of bytes in the form in which binary data travels in a VARIANT
// (VT_ARRAY | VT_UI1): one dimension of VT_UI1 elements.  Other element
// types and more dimensions are not supported; their calls fail.
#include "Platform/com/Variant.h"

struct SAFEARRAYBOUND {
    ULONG cElements;
    LONG lLbound;
};

struct SAFEARRAY {
    USHORT cDims;
    USHORT fFeatures;
    ULONG cbElements;
    ULONG cLocks;
    void* pvData;
    SAFEARRAYBOUND rgsabound[1];
};

constexpr HRESULT DISP_E_ARRAYISLOCKED = static_cast<HRESULT>(0x8002000Du);
constexpr HRESULT DISP_E_BADINDEX = static_cast<HRESULT>(0x8002000Bu);

// A vector of `count` zero bytes whose first index is `lowerBound`; null for
// another element type or when the memory cannot be had.
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG count);
// Frees the array and its data; DISP_E_ARRAYISLOCKED (nothing freed) while
// its data is accessed.  S_OK for null.
HRESULT SafeArrayDestroy(SAFEARRAY* array);
// The data, for reading and writing until SafeArrayUnaccessData.
HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data);
HRESULT SafeArrayUnaccessData(SAFEARRAY* array);
UINT SafeArrayGetDim(SAFEARRAY* array);
// The bounds of dimension 1 (the only one); DISP_E_BADINDEX for another.
HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dimension, LONG* bound);
HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dimension, LONG* bound);
// A new array with the same bounds and bytes.
HRESULT SafeArrayCopy(SAFEARRAY* array, SAFEARRAY** copy);
