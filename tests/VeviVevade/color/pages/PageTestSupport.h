#pragma once
// What the settings pages' unit tests share beyond the recording host page:
// the server library's resource storage lent to the test program (whose
// module instance the linked-in pages open), real filters of the catalogue
// by their parameter face and their texts, a page object of a class named
// and linked to a host, a filter connected to a page, and a page's own
// parameter text.  Test thread only.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Platform/kernel/Resources.h"
#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/framework/FilterServer.h"
#include "tests/VeviVevade/color/pages/PageHostDouble.h"
#include "tests/VeviVevade/support/FilterLibraryModule.h"

namespace pagetest {

using filtertest::LendServerResource;

// A real filter of the catalogue (by its short name), given the text; the
// caller releases it.  A filter that cannot be made fails the test and
// gives null.
inline IAnimFilterParameter* MakeFilter(const char* name, const char* parameters = nullptr) {
    IAnimFilterParameter* filter = nullptr;
    const FilterCatalogueEntry* entry = FindCatalogueEntryByName(name);
    EXPECT_NE(entry, nullptr) << name;
    if (entry == nullptr) return nullptr;
    IClassFactory* factory = nullptr;
    EXPECT_EQ(DllGetClassObject(entry->clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK) << name;
    if (factory == nullptr) return nullptr;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IAnimFilterParameter, reinterpret_cast<void**>(&filter)), S_OK)
        << name;
    factory->Release();
    if (filter != nullptr && parameters != nullptr) filter->SetParameters(parameters, 1);
    return filter;
}

inline std::string ParametersOf(IAnimFilterParameter* filter) {
    char text[1024] = {};
    filter->GetParameters(text, 1023);
    return text;
}

// Names a new page object, takes the test's reference and links the page
// to the host.
template <class Dialog>
void NameAndLink(Dialog* page, const char* progId, PageHostDouble& host) {
    page->SetFilterName(progId);
    page->AddRef();
    LONG result = 0;
    page->Link(host.GetUnknown(), &result);
}

// Connects the filter to the page's connection point.
inline void Connect(IConnectionPointContainer* page, IAnimFilterParameter* filter) {
    IConnectionPoint* point = nullptr;
    page->FindConnectionPoint(IID_IAnimFilterParameter, &point);
    DWORD cookie = 0;
    point->Advise(filter, &cookie);
    point->Release();
}

// The page's own parameter text written into a buffer of length characters
// ("<untouched>" when the page writes nothing); Page makes GetParameters
// public.
template <class Page>
std::string OwnText(Page& page, int length) {
    std::string buffer(static_cast<size_t>(std::max(length, 32)) + 16, '\x7f');
    buffer.replace(0, 11, "<untouched>");
    buffer[11] = '\0';
    page.GetParameters(buffer.data(), length);
    return buffer.c_str();
}

// A page object of the class, named, linked to the host and, when a filter
// is given, connected to it; the test holds the one reference.
template <class Dialog>
Dialog* LinkedPage(const char* progId, PageHostDouble& host, IAnimFilterParameter* filter = nullptr) {
    auto* page = new Dialog();
    NameAndLink(page, progId, host);
    if (filter != nullptr) Connect(page, filter);
    return page;
}

template <class Dialog>
void ReleasePage(Dialog* page) {
    static_cast<IAnimLinkable*>(page)->Release();
}

}  // namespace pagetest
