#pragma once
// Automation values and IDispatch: the VARIANT with the scalar, string and
// interface types, its life-cycle functions, and the dispatch interface that
// every dual interface extends.
#include "Platform/com/Bstr.h"
#include "Platform/com/Unknown.h"

typedef uint16_t VARTYPE;
typedef int16_t VARIANT_BOOL;
typedef double DATE;
typedef LONG SCODE;
typedef LONG DISPID;
typedef DWORD LCID;

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

enum : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
};

constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
constexpr HRESULT DISP_E_BADVARTYPE = static_cast<HRESULT>(0x80020008u);

struct IDispatch;
struct SAFEARRAY;  // SafeArray.h

// The value sits in one 8-byte union behind the type and three reserved
// words, as in the Windows layout (the record form is not supported; of the
// arrays, byte arrays, VT_ARRAY | VT_UI1, are).
struct VARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONGLONG llVal;
        ULONGLONG ullVal;
        LONG lVal;
        ULONG ulVal;
        SHORT iVal;
        USHORT uiVal;
        CHAR cVal;
        BYTE bVal;
        int intVal;
        unsigned int uintVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        LONGLONG cyVal;  // currency: value x 10,000
        DATE date;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        SAFEARRAY* parray;
        void* byref;
    };
};
typedef VARIANT VARIANTARG;

// Empty (VT_EMPTY) without looking at what the variant held.
void VariantInit(VARIANTARG* v);
// Frees what the variant owns (a BSTR, a byte array, a reference on an
// interface) and leaves it empty.  DISP_E_BADVARTYPE (the variant unchanged)
// for a type it does not know or an array of other elements;
// DISP_E_ARRAYISLOCKED (unchanged) for a byte array whose data is accessed.
HRESULT VariantClear(VARIANTARG* v);
// Clears `dest`, then copies `src` into it: a BSTR and a byte array are
// duplicated, an interface gets one more reference; references (VT_BYREF)
// copy the pointer.  DISP_E_BADVARTYPE for unknown types and arrays of other
// elements, E_OUTOFMEMORY when the string or array cannot be copied (dest
// is then empty).
HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* src);

// The ids and structures of late-bound calls through IDispatch.
struct ITypeInfo;  // not provided: no type libraries are loaded

struct DISPPARAMS {
    VARIANTARG* rgvarg;
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
};

struct EXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    void* pvReserved;
    HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
    SCODE scode;
};

constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;

inline constexpr IID IID_IDispatch = platform::GuidFromText("{00020400-0000-0000-C000-000000000046}");

// Slots 3 to 6 after IUnknown's.
struct IDispatch : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                                                    DISPID* rgDispId) = 0;
    virtual HRESULT STDMETHODCALLTYPE Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                                             DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                                             UINT* puArgErr) = 0;

protected:
    ~IDispatch() = default;
};

template <>
struct platform::com::InterfaceTraits<IDispatch> : platform::com::InterfaceIs<IID_IDispatch> {};
