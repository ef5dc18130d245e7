/*
 * Serves filters, their settings pages and chains from class factories gathered once at
 * construction. ReadCategory enumerates the component category, tries out each class and keeps its
 * factory with ProgID and type; the creation methods then find an entry by name or index and go
 * through Create. The entries do not change again until FinalRelease, so an index keeps its
 * meaning for the creator's lifetime. The factories are counted references, given back before the
 * module lock is dropped.
 */
#include "VeviVevade/color/creator/FilterCreator.h"

#include <algorithm>
#include <cstring>

#include "Interfaces/AnimPage.h"
#include "Platform/com/ClassRegistry.h"
#include "Platform/com/ComponentCategories.h"
#include "Platform/text/Cp1252.h"
#include "Platform/ui/MessageBox.h"
#include "VeviVevade/color/framework/CVeviVevade.h"
#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/framework/FilterDescriptor.h"
#include "VeviVevade/color/framework/FilterServer.h"

namespace {

// The class id of the filter chain.
constexpr CLSID kChainClassId = platform::GuidFromText("{643311F2-0AAE-11D2-8BF5-006097818B85}");

// Setting the pointer to null makes a second call do nothing, so FinalRelease can run more than
// once.
template <class Interface>
void ReleaseAndClear(Interface*& pointer) {
    if (pointer != nullptr) pointer->Release();
    pointer = nullptr;
}

}  // namespace

CVeviVevadeCreator::CVeviVevadeCreator() {
    FilterModuleLock();
    ReadCategory();
    IClassFactory* chain = nullptr;
    // A failure here is not reported: m_pChainFactory stays null and CreateChain answers E_FAIL,
    // while filters can still be created.
    if (SUCCEEDED(CoGetClassObject(kChainClassId, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                   reinterpret_cast<void**>(&chain)))) {
        m_pChainFactory = chain;
    }
}

CVeviVevadeCreator::~CVeviVevadeCreator() {
    // The factories are released while the module lock is still held.
    FinalRelease();
    FilterModuleUnlock();
}

void CVeviVevadeCreator::FinalRelease() {
    for (Entry& entry : m_entries) ReleaseAndClear(entry.factory);
    m_entries.clear();
    ReleaseAndClear(m_pChainFactory);
}

void CVeviVevadeCreator::ReadCategory() {
    ICatInformation* information = nullptr;
    if (FAILED(CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER, IID_ICatInformation,
                                reinterpret_cast<void**>(&information))) ||
        information == nullptr) {
        MessageBoxA(nullptr, kCreatorCategoryManagerMessage, kCreatorCategoryManagerCaption, MB_OK);
        return;
    }
    CATID category = CATID_QVFilter;
    IEnumGUID* classes = nullptr;
    // One implemented category is asked for. A required count of -1 tells the manager to ignore
    // which categories a class requires, whereas 0 would leave out classes that require some.
    if (SUCCEEDED(information->EnumClassesOfCategories(1, &category, static_cast<ULONG>(-1), nullptr, &classes)) &&
        classes != nullptr) {
        CLSID clsid;
        ULONG fetched = 0;
        while (classes->Next(1, &clsid, &fetched) == S_OK && fetched == 1) {
            IClassFactory* factory = nullptr;
            if (FAILED(CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                        reinterpret_cast<void**>(&factory))) ||
                factory == nullptr) {
                continue;
            }
            IAnimFilter* filter = nullptr;
            // A trial instance shows that the class can be created as IAnimFilter and supplies
            // priority and type. It is released once those are read; only the factory is kept.
            if (FAILED(factory->CreateInstance(nullptr, IID_IAnimFilter, reinterpret_cast<void**>(&filter))) ||
                filter == nullptr) {
                factory->Release();
                continue;
            }
            LPOLESTR wideProgId = nullptr;
            if (FAILED(ProgIDFromCLSID(clsid, &wideProgId)) || wideProgId == nullptr) {
                filter->Release();
                factory->Release();
                continue;
            }
            // The entry takes over the factory reference, so this path does not release it, unlike
            // the skipped classes above. The ProgID is converted before the COM string is freed.
            Entry entry{factory, platform::Utf16ToCp1252(wideProgId), 0, 0};
            CoTaskMemFree(wideProgId);
            filter->GetPriority(&entry.priority);
            filter->GetType(&entry.type);
            filter->Release();
            m_entries.push_back(std::move(entry));
        }
        classes->Release();
    }
    information->Release();
    // Types 5, 41, 5 become 41, 5, 5, with the two fives still in enumeration order. CreateByIndex
    // and GetNameAndType count in this sorted order.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const Entry& a, const Entry& b) { return a.type > b.type; });
}

HRESULT CVeviVevadeCreator::Create(const Entry& entry, REFIID riid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    return entry.factory->CreateInstance(nullptr, riid, out);
}

HRESULT CVeviVevadeCreator::CreateByName(const char* progId, REFIID riid, void** out) {
    // A null out is let through here and answered E_POINTER by Create, but only when the name
    // matches; an unknown or null name gives E_FAIL either way.
    if (out != nullptr) *out = nullptr;
    if (progId == nullptr) return E_FAIL;
    for (const Entry& entry : m_entries)
        if (entry.progId == progId) return Create(entry, riid, out);
    return E_FAIL;
}

HRESULT CVeviVevadeCreator::CreateDialogByName(const char* progId, IUnknown* host, REFIID riid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    IAnimFilter* filter = nullptr;
    HRESULT hr = CreateByName(progId, IID_IAnimFilter, reinterpret_cast<void**>(&filter));
    if (FAILED(hr)) return hr;
    IAnimLinkable* page = nullptr;
    hr = filter->CreateDialog(IID_IAnimLinkable, reinterpret_cast<void**>(&page));
    // Only the page is needed from here on, so the filter's creation reference is dropped on
    // success and failure alike.
    filter->Release();
    if (FAILED(hr)) {
        if (page != nullptr) page->Release();
        return hr;
    }
    // A filter without a settings page may succeed without giving one.
    if (page == nullptr) return E_NOINTERFACE;
    LONG result = 0;
    // Linking comes before the query, so the caller never receives a page whose Link failed. The
    // Release below then gives up the local reference, whichever step failed.
    hr = page->Link(host, &result);
    if (SUCCEEDED(hr)) hr = page->QueryInterface(riid, out);
    page->Release();
    return hr;
}

HRESULT CVeviVevadeCreator::GetCount(int* count) {
    if (count == nullptr) return E_POINTER;
    *count = static_cast<int>(m_entries.size());
    return S_OK;
}

HRESULT CVeviVevadeCreator::CreateByIndex(int index, REFIID riid, void** out) {
    if (out != nullptr) *out = nullptr;
    if (index < 0 || index >= static_cast<int>(m_entries.size())) return E_FAIL;
    return Create(m_entries[static_cast<std::size_t>(index)], riid, out);
}

HRESULT CVeviVevadeCreator::CreateChain(REFIID riid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (m_pChainFactory == nullptr) return E_FAIL;
    return m_pChainFactory->CreateInstance(nullptr, riid, out);
}

// The terminator counts towards length: "QVFilter.Shadow.1" has 17 characters, so length must be
// at least 18.
HRESULT CVeviVevadeCreator::GetNameAndType(int index, char* name, int length, int* type) {
    if (index < 0 || index >= static_cast<int>(m_entries.size())) return E_FAIL;
    const Entry& entry = m_entries[static_cast<std::size_t>(index)];
    // Only a ProgID that fits with its terminator is copied.
    if (name == nullptr || type == nullptr || static_cast<int>(entry.progId.size()) >= length) return E_FAIL;
    std::memcpy(name, entry.progId.c_str(), entry.progId.size() + 1);
    *type = entry.type;
    return S_OK;
}

// ---- Registration (RegisteredClasses.h) ----

OZMAR_REGISTER_FILTER(Creator) = {
    FilterCatalogueEntry{"Creator", platform::GuidFromText("{E27C6520-0BF5-11D2-8BF7-006097818B85}"), 0, 5000, 41,
                         false, "QVFilter.Creator.1", "QVFilter.Creator", "QVFilter - Filtercreator", nullptr, nullptr,
                         nullptr},
    &CreateFilterObject<CVeviVevadeCreator>,
    {}};
