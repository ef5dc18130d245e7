/*
 * Provides one-dimensional byte arrays whose header and bytes share one heap block, so a single
 * delete frees both. SafeArrayCreateVector lays out the block, and the calls that reach the bytes
 * or bounds first check its shape with IsByteVector. Accessing the data raises a lock count, which
 * must be back at zero before SafeArrayDestroy frees the block.
 */
#include "Platform/com/SafeArray.h"

#include <cstddef>
#include <cstring>
#include <new>

namespace {

// The header and the bytes in one block.
struct ByteVector {
    SAFEARRAY header;
    // Marks where the bytes begin; the real length is chosen at allocation.
    unsigned char data[1];
};

bool IsByteVector(const SAFEARRAY* array) { return array != nullptr && array->cDims == 1 && array->cbElements == 1; }

}  // namespace

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG count) {
    if (vt != VT_UI1) return nullptr;
    // The size is counted from the offset of the data, and the extra byte gives even a vector of
    // count 0 one byte behind pvData.
    void* block = ::operator new(offsetof(ByteVector, data) + count + 1, std::nothrow);
    if (block == nullptr) return nullptr;
    auto* vector = static_cast<ByteVector*>(block);
    SAFEARRAY& array = vector->header;
    array.cDims = 1;
    array.fFeatures = 0;
    array.cbElements = 1;
    array.cLocks = 0;
    array.pvData = vector->data;
    array.rgsabound[0] = {count, lowerBound};
    std::memset(vector->data, 0, count);
    return &array;
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) {
    if (array == nullptr) return S_OK;
    if (!IsByteVector(array)) return E_INVALIDARG;
    if (array->cLocks != 0) return DISP_E_ARRAYISLOCKED;
    ::operator delete(array);
    return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data) {
    if (!IsByteVector(array) || data == nullptr) return E_INVALIDARG;
    // Accesses nest: after two of them the count is 2, and it takes two SafeArrayUnaccessData
    // calls before the array can be destroyed.
    ++array->cLocks;
    *data = array->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* array) {
    if (!IsByteVector(array)) return E_INVALIDARG;
    if (array->cLocks == 0) return E_UNEXPECTED;
    --array->cLocks;
    return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* array) { return array != nullptr ? array->cDims : 0; }

HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dimension, LONG* bound) {
    if (!IsByteVector(array) || bound == nullptr) return E_INVALIDARG;
    if (dimension != 1) return DISP_E_BADINDEX;
    *bound = array->rgsabound[0].lLbound;
    return S_OK;
}

// The bound is inclusive and computed in 64 bits, so the unsigned count does not turn the sum
// unsigned. Lower bound 0 with 5 elements gives 4; with none it gives -1, one below the lower
// bound.
HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dimension, LONG* bound) {
    if (!IsByteVector(array) || bound == nullptr) return E_INVALIDARG;
    if (dimension != 1) return DISP_E_BADINDEX;
    *bound = static_cast<LONG>(array->rgsabound[0].lLbound + static_cast<int64_t>(array->rgsabound[0].cElements) - 1);
    return S_OK;
}

// The copy starts with no locks even while the source is being accessed. A null source succeeds
// and gives a null copy.
HRESULT SafeArrayCopy(SAFEARRAY* array, SAFEARRAY** copy) {
    if (copy == nullptr) return E_INVALIDARG;
    *copy = nullptr;
    if (array == nullptr) return S_OK;
    if (!IsByteVector(array)) return E_INVALIDARG;
    SAFEARRAY* made = SafeArrayCreateVector(VT_UI1, array->rgsabound[0].lLbound, array->rgsabound[0].cElements);
    if (made == nullptr) return E_OUTOFMEMORY;
    std::memcpy(made->pvData, array->pvData, array->rgsabound[0].cElements);
    *copy = made;
    return S_OK;
}
