#pragma once
// The thread's error information: a failing call leaves an IErrorInfo that
// describes its failure (source and description), and the caller takes it
// with GetErrorInfo, which also clears it.  One record per thread; a thread
// that ends releases the one it holds.
#include <string_view>

#include "Platform/com/Bstr.h"
#include "Platform/com/Unknown.h"

inline constexpr IID IID_IErrorInfo = platform::GuidFromText("{1CF2B120-547D-101B-8E65-08002B2BD119}");
inline constexpr IID IID_ICreateErrorInfo = platform::GuidFromText("{22F03340-547D-101B-8E65-08002B2BD119}");

// Slots 3 to 7 after IUnknown's.  Each getter hands out a new BSTR.
struct IErrorInfo : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetGUID(GUID* pGUID) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSource(BSTR* pBstrSource) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDescription(BSTR* pBstrDescription) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetHelpFile(BSTR* pBstrHelpFile) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetHelpContext(DWORD* pdwHelpContext) = 0;

protected:
    ~IErrorInfo() = default;
};

// The writer's face of a new error record: slots 3 to 7 after IUnknown's.
struct ICreateErrorInfo : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetGUID(REFGUID rguid) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSource(LPOLESTR szSource) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetDescription(LPOLESTR szDescription) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetHelpFile(LPOLESTR szHelpFile) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetHelpContext(DWORD dwHelpContext) = 0;

protected:
    ~ICreateErrorInfo() = default;
};

template <>
struct platform::com::InterfaceTraits<IErrorInfo> : platform::com::InterfaceIs<IID_IErrorInfo> {};
template <>
struct platform::com::InterfaceTraits<ICreateErrorInfo> : platform::com::InterfaceIs<IID_ICreateErrorInfo> {};

// Replaces the thread's record (null clears it); the thread keeps a
// reference to the new one.  dwReserved must be 0 (else E_INVALIDARG).
HRESULT SetErrorInfo(ULONG dwReserved, IErrorInfo* perrinfo);
// Hands the thread's record to the caller (its reference goes with it) and
// clears it; S_FALSE with null when there is none.
HRESULT GetErrorInfo(ULONG dwReserved, IErrorInfo** pperrinfo);
// A new empty record with one reference for the caller; QueryInterface
// gives its IErrorInfo face.
HRESULT CreateErrorInfo(ICreateErrorInfo** pperrinfo);

namespace platform::com {

// Makes a record with the source and the description (Windows-1252 text)
// and sets it as the thread's.  Answers `result`, so a failing call can end
// with `return ReportError(hr, "Source", text);`.
HRESULT ReportError(HRESULT result, std::string_view source, std::string_view description);

}  // namespace platform::com
