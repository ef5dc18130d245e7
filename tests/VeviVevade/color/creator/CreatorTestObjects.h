#pragma once
// The objects around the filter directory in its tests: filters with a
// chosen ProgID, priority, type number and settings page, their class
// objects, and a registry in a folder of the test's own in which they are
// registered as in-process classes of the filter category.
#include <string>
#include <vector>

#include "Interfaces/AnimPage.h"
#include "Platform/com/ClassRegistry.h"
#include "Platform/com/ComObject.h"
#include "Platform/com/ComponentCategories.h"
#include "VeviVevade/color/framework/CVeviVevade.h"
#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace creatortest {

// A settings page that records its Link.
class LinkablePage final : public platform::com::ComObject<IAnimLinkable> {
public:
    explicit LinkablePage(HRESULT linkAnswer) : m_linkAnswer(linkAnswer) { ++alive; }

    HRESULT STDMETHODCALLTYPE Reserved() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Link(IUnknown* host, LONG*) override {
        linkedTo = host;
        return m_linkAnswer;
    }

    IUnknown* linkedTo = nullptr;
    static inline int alive = 0;
    static inline LinkablePage* last = nullptr;

private:
    ~LinkablePage() override { --alive; }
    HRESULT m_linkAnswer;
};

// What a filter's CreateDialog does.
enum class Dialog { kNone, kNoObject, kPage, kPageFailingLink };

// A filter with a chosen ProgID, priority and type number.
class RankedFilter final : public CVeviVevade {
public:
    RankedFilter(const char* progId, int priority, int type, Dialog dialog) : m_nType(type), m_dialog(dialog) {
        m_strName = progId;
        m_nPriority = priority;
        ++alive;
    }

    HRESULT STDMETHODCALLTYPE GetType(int* type) override {
        *type = m_nType;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetAcceptedParameters(char* buffer, int length) override {
        return GetParameters(buffer, length);
    }
    HRESULT STDMETHODCALLTYPE CreateDialog(REFIID riid, void** out) override {
        *out = nullptr;
        switch (m_dialog) {
            case Dialog::kNone: return E_NOTIMPL;
            case Dialog::kNoObject: return S_OK;
            case Dialog::kPage:
            case Dialog::kPageFailingLink: {
                LinkablePage* page = new LinkablePage(m_dialog == Dialog::kPage ? S_OK : E_UNEXPECTED);
                LinkablePage::last = page;
                page->AddRef();
                const HRESULT hr = page->QueryInterface(riid, out);
                page->Release();
                return hr;
            }
        }
        return E_FAIL;
    }

    static inline int alive = 0;

private:
    ~RankedFilter() override { --alive; }
    int m_nType;
    Dialog m_dialog;
};

// The class object of one test class; fails every creation when asked to.
class Factory final : public platform::com::ComObject<IClassFactory> {
public:
    Factory(std::string progId, int priority, int type, Dialog dialog, bool failing)
        : m_progId(std::move(progId)), m_priority(priority), m_type(type), m_dialog(dialog), m_failing(failing) {}

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
        *out = nullptr;
        if (outer != nullptr) return CLASS_E_NOAGGREGATION;
        if (m_failing) return E_OUTOFMEMORY;
        auto* filter = new RankedFilter(m_progId.c_str(), m_priority, m_type, m_dialog);
        filter->AddRef();
        const HRESULT hr = filter->QueryInterface(riid, out);
        static_cast<IAnimFilter*>(filter)->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
    std::string m_progId;
    int m_priority;
    int m_type;
    Dialog m_dialog;
    bool m_failing;
};

// One class for the registry.
struct TestClass {
    std::string progId;  // empty: the class has no ProgID
    int type = 0;
    int priority = 5000;
    Dialog dialog = Dialog::kNone;
    bool failing = false;  // its class object creates nothing
    bool listed = true;    // in the filter category
};

// A registry of the test's own with in-process classes; everything
// registered is taken away again at the end.
class TestRegistry {
public:
    TestRegistry() = default;
    ~TestRegistry() {
        for (const CLSID& clsid : m_registered) platform::com::UnregisterClassObject(clsid);
    }
    TestRegistry(const TestRegistry&) = delete;
    TestRegistry& operator=(const TestRegistry&) = delete;

    // The n-th class id of the tests.
    static CLSID ClassId(int n) {
        CLSID clsid = platform::GuidFromText("{0C0C0C0C-0000-4000-8000-000000000000}");
        clsid.Data4[6] = static_cast<unsigned char>(n >> 8);
        clsid.Data4[7] = static_cast<unsigned char>(n);
        return clsid;
    }

    void Register(const CLSID& clsid, const TestClass& info) {
        auto* factory = new Factory(info.progId, info.priority, info.type, info.dialog, info.failing);
        factory->AddRef();
        platform::com::RegisterClassObject({clsid, info.progId, "", "test filter"}, factory);
        factory->Release();
        m_registered.push_back(clsid);
        if (info.listed) ListInCategory(clsid);
    }

    // Registers the class with its class-creation function, outside the
    // category (the chain).
    void RegisterPlain(const CLSID& clsid, const char* progId, platform::com::CreateFunction create) {
        IClassFactory* factory = platform::com::CreateClassFactory(create);
        platform::com::RegisterClassObject({clsid, progId, "", "test class"}, factory);
        factory->Release();
        m_registered.push_back(clsid);
    }

    // The classes of the filter category in the order the category manager
    // lists them.
    static std::vector<CLSID> CategoryOrder() {
        std::vector<CLSID> order;
        ICatInformation* information = nullptr;
        if (FAILED(CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER, IID_ICatInformation,
                                    reinterpret_cast<void**>(&information))))
            return order;
        CATID category = CATID_QVFilter;
        IEnumGUID* classes = nullptr;
        information->EnumClassesOfCategories(1, &category, static_cast<ULONG>(-1), nullptr, &classes);
        GUID id{};
        while (classes != nullptr && classes->Next(1, &id, nullptr) == S_OK) order.push_back(id);
        if (classes != nullptr) classes->Release();
        information->Release();
        return order;
    }

private:
    static void ListInCategory(const CLSID& clsid) {
        ICatRegister* registrar = nullptr;
        if (FAILED(CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER, IID_ICatRegister,
                                    reinterpret_cast<void**>(&registrar))))
            return;
        CATID category = CATID_QVFilter;
        registrar->RegisterClassImplCategories(clsid, 1, &category);
        registrar->Release();
    }

    testsupport::TempFolder m_folder;
    std::string m_machine = m_folder / "machine/registry";
    std::string m_user = m_folder / "user/registry";
    testsupport::ScopedEnv m_machineEnv{"OZMAR_MACHINE_REGISTRY", m_machine.c_str()};
    testsupport::ScopedEnv m_userEnv{"OZMAR_USER_REGISTRY", m_user.c_str()};
    std::vector<CLSID> m_registered;
};

}  // namespace creatortest
