#pragma once
// Test support for the multi-slider page families: a page of a family
// made with a class's record, whose own parameter text and sliders the test
// can reach, linked to a recording host page (PageHostDouble) and shown;
// the server's resource storage lent to the test program so the pages find
// their scripts.  One probe per test; the page thread is the test's.
#include <gtest/gtest.h>

#include <string>

#include "Platform/kernel/Resources.h"
#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/framework/FilterServer.h"
#include "tests/VeviVevade/color/pages/PageHostDouble.h"
#include "tests/VeviVevade/support/FilterLibraryModule.h"

namespace pagetest {

// The server library's resource storage, lent to the test program (whose
// module instance the linked-in pages open).
inline bool LendSliderPageResource() {
    static const bool lent = [] {
        HMODULE module = filtertest::FilterLibraryModule();
        HRSRC resource = module != nullptr ? FindResourceA(module, "WyResourceStorage", "STORAGE") : nullptr;
        if (resource == nullptr) return false;
        platform::RegisterResource(nullptr, "STORAGE", "WyResourceStorage",
                                   LockResource(LoadResource(module, resource)), SizeofResource(module, resource));
        return true;
    }();
    return lent;
}

// A real filter of the catalogue by its parameter face, given the text;
// the caller releases it.
inline IAnimFilterParameter* MakeCatalogueFilter(const char* name, const char* parameters = nullptr) {
    IAnimFilterParameter* filter = nullptr;
    const FilterCatalogueEntry* entry = FindCatalogueEntryByName(name);
    if (entry == nullptr) return nullptr;
    IClassFactory* factory = nullptr;
    if (DllGetClassObject(entry->clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)) != S_OK) return nullptr;
    factory->CreateInstance(nullptr, IID_IAnimFilterParameter, reinterpret_cast<void**>(&filter));
    factory->Release();
    if (filter != nullptr && parameters != nullptr) filter->SetParameters(parameters, 1);
    return filter;
}

// A filter's complete parameter text.
inline std::string TextOf(IAnimFilterParameter* filter) {
    char text[1024] = {};
    filter->GetParameters(text, 1023);
    return text;
}

// A page of the class Base (made with the arguments, such as a family's
// record), linked to the host; the test holds one reference, which Drop
// gives up (after a Close when shown).
template <class Base>
class SliderPageProbe final : public Base {
public:
    template <class... Args>
    SliderPageProbe(const char* progId, PageHostDouble& host, const Args&... args) : Base(args...) {
        this->SetFilterName(progId);
        this->AddRef();
        LONG result = 0;
        this->Link(host.GetUnknown(), &result);
    }
    using Base::GetParameters;
    using Base::SetParameters;

    // The page's own text in a buffer of length characters ("<untouched>"
    // when it writes nothing).
    std::string Text(int length) {
        std::string buffer(static_cast<size_t>(length > 0 ? length : 1) + 16, '\x7f');
        buffer.replace(0, 11, "<untouched>");
        buffer[11] = '\0';
        GetParameters(buffer.data(), length);
        return buffer.c_str();
    }
    // Connects a filter to the page.
    void Connect(IAnimFilterParameter* filter) {
        IConnectionPoint* point = nullptr;
        this->FindConnectionPoint(IID_IAnimFilterParameter, &point);
        DWORD cookie = 0;
        point->Advise(filter, &cookie);
        point->Release();
    }
    void Drop() { static_cast<IAnimLinkable*>(this)->Release(); }
};

}  // namespace pagetest
