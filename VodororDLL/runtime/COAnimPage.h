#pragma once
// The engine's component object of a page: what a page component that links
// itself (IAnimLinkable) receives to reach its page.  The components' share
// grows the class; the members here are those the pages call.
#include "Platform/com/Unknown.h"

class Page;

class COAnimPage : public IUnknown {
public:
    // An object for the page; `outer` aggregates it when not null.  It
    // starts without references.
    COAnimPage(IUnknown* outer, Page* page, bool aggregated);
    virtual ~COAnimPage();
    COAnimPage(const COAnimPage&) = delete;
    COAnimPage& operator=(const COAnimPage&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
};
