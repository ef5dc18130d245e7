#pragma once
// The interfaces of page components: in-process COM servers that a page
// script names by class id.  The page asks a new component for each of them
// and keeps what it answers.
//
// This header is the binary contract between the engine and the components:
// the slot order of every interface and the interface ids must not change.
#include "Platform/com/Unknown.h"
#include "Platform/win32/WinTypes.h"

inline constexpr IID IID_IAnimLinkable = platform::GuidFromText("{9E3E978A-86C0-11D1-B7F9-006097818B85}");
inline constexpr IID IID_IAnimComPage = platform::GuidFromText("{9E3E9781-86C0-11D1-B7F9-006097818B85}");
inline constexpr IID IID_IAnimRunnable = platform::GuidFromText("{9E3E9788-86C0-11D1-B7F9-006097818B85}");

// A component that links itself to the engine's object of its page.
struct IAnimLinkable : IUnknown {
    // Slot 3: takes the page's component object (null: unlinks).  A
    // component that cannot use the object writes -1 to *result; on success
    // it leaves *result alone.
    virtual HRESULT STDMETHODCALLTYPE Link(IUnknown* pageObject, LONG* result) = 0;
    // Slot 4: not called by the page.
    virtual HRESULT STDMETHODCALLTYPE Reserved() = 0;

protected:
    ~IAnimLinkable() = default;
};

// The component's side of its page: told when the page is initialised
// (slot 3) and when it runs (slot 4).
struct IAnimComPage : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE PageInitialized() = 0;
    virtual HRESULT STDMETHODCALLTYPE PageStarted() = 0;

protected:
    ~IAnimComPage() = default;
};

// A component that takes part in its page's turns and answers the page's
// script functions.
struct IAnimRunnable : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE DuringRunLoopBefore(DWORD time) = 0;
    virtual HRESULT STDMETHODCALLTYPE DuringRunLoopAfter(DWORD time) = 0;
    // Slots 5 and 6: not called by the page.
    virtual HRESULT STDMETHODCALLTYPE Reserved1() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved2() = 0;
    virtual HRESULT STDMETHODCALLTYPE EventKey(UINT key) = 0;
    // Leaves *status at 0 when it handled the function; writes at most
    // resultSize bytes to result.
    virtual HRESULT STDMETHODCALLTYPE CallFunction(const char* function, const char* parameter, void* result,
                                                   int resultSize, int* status) = 0;

protected:
    ~IAnimRunnable() = default;
};

template <>
struct platform::com::InterfaceTraits<IAnimLinkable> : platform::com::InterfaceIs<IID_IAnimLinkable> {};
template <>
struct platform::com::InterfaceTraits<IAnimComPage> : platform::com::InterfaceIs<IID_IAnimComPage> {};
template <>
struct platform::com::InterfaceTraits<IAnimRunnable> : platform::com::InterfaceIs<IID_IAnimRunnable> {};
