#include "VeviVevade/color/framework/FilterServer.h"

#include <atomic>
#include <cstring>
#include <string>

#include "Platform/com/ClassRegistry.h"
#include "Platform/com/ComObject.h"
#include "Platform/kernel/Process.h"
#include "Platform/ole/DragDrop.h"
#include "Sources/TraceLog.h"
#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/framework/FilterObjectMap.h"

namespace {

std::atomic<long> g_moduleLocks{0};
std::atomic<HINSTANCE> g_instance{nullptr};
// Set when OleInitialize at attach answered exactly S_OK.
bool g_oleInitialized = false;
std::string& ModulePathForTests() {
    static std::string path;
    return path;
}

// The class object of one object-map class.  LockServer counts a module
// lock; the class object itself does not keep the server loaded.
class FilterClassFactory final : public platform::com::ComObject<IClassFactory> {
public:
    explicit FilterClassFactory(const FilterObjectMapEntry& entry) : m_entry(entry) {}

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (outer != nullptr) return CLASS_E_NOAGGREGATION;
        try {
            return m_entry.create(riid, out);
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }

    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        if (lock) {
            FilterModuleLock();
        } else {
            FilterModuleUnlock();
        }
        return S_OK;
    }

private:
    FilterObjectMapEntry m_entry;
};

}  // namespace

void FilterModuleLock() { g_moduleLocks.fetch_add(1, std::memory_order_acq_rel); }
void FilterModuleUnlock() { g_moduleLocks.fetch_sub(1, std::memory_order_acq_rel); }
long FilterModuleLockCount() { return g_moduleLocks.load(std::memory_order_acquire); }

HINSTANCE FilterModuleInstance() { return g_instance.load(std::memory_order_acquire); }

void SetFilterModulePathForTests(const char* path) { ModulePathForTests() = path != nullptr ? path : ""; }

extern "C" BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_instance.store(instance, std::memory_order_release);
        TraceLog::sf_InitTrace(instance, true);
        TraceLog::SetLogLevel(1);
        g_oleInitialized = OleInitialize(nullptr) == S_OK;
    } else if (reason == DLL_PROCESS_DETACH) {
        if (g_oleInitialized) OleUninitialize();
        g_oleInitialized = false;
    }
    return TRUE;
}

extern "C" HRESULT DllCanUnloadNow() { return FilterModuleLockCount() == 0 ? S_OK : S_FALSE; }

extern "C" HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    for (const FilterObjectMapEntry& entry : FilterObjectMap()) {
        if (*entry.clsid != rclsid) continue;
        FilterClassFactory* factory = nullptr;
        try {
            factory = new FilterClassFactory(entry);
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        factory->AddRef();
        const HRESULT hr = factory->QueryInterface(riid, ppv);
        factory->Release();
        return hr;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}
