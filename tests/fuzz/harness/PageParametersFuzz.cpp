// Fuzz entry for the settings pages' reading of parameter texts: the first
// byte picks the page class (among the filters that have a settings page),
// the rest, up to its first zero byte, is the parameter text.  The page is
// made as its filter makes it, linked to a recording host page (no display)
// and connected to a filter that answers that text, so the page reads it
// into its controls exactly as it gets it from a filter when it is shown
// and refreshed.  The text's value part (after its first '=') is then typed
// into each of the page's edit fields, the page writes its values back to
// the filter (the apply button, a drag of its settings), reads what it wrote
// once more and is closed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Interfaces/AnimFilter.h"
#include "Interfaces/AnimFilterDialog.h"
#include "Platform/com/ComObject.h"
#include "Platform/com/ConnectionPoints.h"
#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/framework/FilterObjectSeams.h"
#include "VeviVevade/color/pageframework/ParameterSlider.h"
#include "tests/VeviVevade/color/pages/PageHostDouble.h"
#include "tests/fuzz/support/FuzzProcess.h"

namespace {

// A filter as a page sees it through its connection point: it answers its
// text and takes whatever the page sends as its new text.
class PageParametersFilter final : public platform::com::UncountedComObject<IAnimFilterParameter> {
public:
    explicit PageParametersFilter(std::string text) : text_(std::move(text)) {}

    HRESULT STDMETHODCALLTYPE SetParameters(const char* text, int) override {
        if (text == nullptr) return E_POINTER;
        text_ = text;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetParameters(char* buffer, int length) override {
        if (buffer == nullptr) return E_POINTER;
        if (length <= 0 || text_.size() + 1 > static_cast<std::size_t>(length)) return E_FAIL;
        std::memcpy(buffer, text_.c_str(), text_.size() + 1);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetAcceptedParameters(char* buffer, int length) override {
        return GetParameters(buffer, length);
    }
    HRESULT STDMETHODCALLTYPE SetNamedValue(const char*, const char*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetNamedValue(const char*, char*, int) override { return E_NOTIMPL; }

private:
    std::string text_;
};

// The catalogue entries whose filters hand out a settings page.
const std::vector<const FilterCatalogueEntry*>& PageClasses() {
    static const std::vector<const FilterCatalogueEntry*> classes = [] {
        std::vector<const FilterCatalogueEntry*> found;
        for (const FilterCatalogueEntry& entry : FilterCatalogue()) {
            if (entry.versionedProgId == nullptr) continue;
            IAnimFilterDialog* dialog = nullptr;
            if (CreateFilterDialogObject(entry, entry.versionedProgId, IID_IAnimFilterDialog,
                                         reinterpret_cast<void**>(&dialog)) == S_OK &&
                dialog != nullptr) {
                found.push_back(&entry);
                dialog->Release();
            }
        }
        return found;
    }();
    return classes;
}

template <class Face>
Face* Query(IUnknown* object, REFIID iid) {
    Face* face = nullptr;
    if (object->QueryInterface(iid, reinterpret_cast<void**>(&face)) != S_OK) return nullptr;
    return face;
}

void RunPage(const FilterCatalogueEntry& entry, const std::string& text) {
    pagetest::PageHostDouble host;
    PageParametersFilter filter(text);
    IAnimFilterDialog* dialog = nullptr;
    if (CreateFilterDialogObject(entry, entry.versionedProgId, IID_IAnimFilterDialog,
                                 reinterpret_cast<void**>(&dialog)) != S_OK ||
        dialog == nullptr)
        return;
    if (IAnimLinkable* linkable = Query<IAnimLinkable>(dialog, IID_IAnimLinkable)) {
        LONG result = 0;
        static_cast<void>(linkable->Link(host.GetUnknown(), &result));
        linkable->Release();
    }
    if (auto* container = Query<IConnectionPointContainer>(dialog, IID_IConnectionPointContainer)) {
        IConnectionPoint* point = nullptr;
        if (container->FindConnectionPoint(IID_IAnimFilterParameter, &point) == S_OK && point != nullptr) {
            DWORD cookie = 0;
            static_cast<void>(point->Advise(filter.GetUnknown(), &cookie));
            point->Release();
        }
        container->Release();
    }

    // Shown: the page reads the filter's text into its controls.
    static_cast<void>(dialog->Show(0, 0));
    static_cast<void>(host.Deliver(FilterDialogEvent::kRefresh));

    // Typed into every field, then read by the page as it reads a person's
    // typing: a key, then a turn of the run loop.
    const std::size_t equals = text.find('=');
    const std::string typed = equals == std::string::npos ? text : text.substr(equals + 1);
    static_cast<void>(ReadTypedNumber(typed.c_str()));
    for (auto& [name, field] : host.edits) field = typed;
    host.Key('5');
    host.Turn();

    // Written back to the filter, and what was written read again.
    static_cast<void>(host.Call("ButtonTop"));
    static_cast<void>(host.Call("ButtonTopDrag"));
    static_cast<void>(host.Deliver(FilterDialogEvent::kRefresh));
    static_cast<void>(host.Call("bu_lock"));
    static_cast<void>(host.Deliver(FilterDialogEvent::kRefresh2));
    static_cast<void>(host.Call("bu_lock"));

    static_cast<void>(dialog->Close());
    dialog->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::FuzzProcess::Get();
    if (size == 0) return 0;
    const auto& classes = PageClasses();
    if (classes.empty()) return 0;
    const FilterCatalogueEntry& entry = *classes[data[0] % classes.size()];
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    text = text.substr(0, std::min(text.find('\0'), std::size_t{1022}));
    RunPage(entry, text);
    return 0;
}
