/*
 * Serves the library's COM entry points from the filter object map. DllGetClassObject finds the
 * class id there and wraps the entry in a factory, whose CreateInstance runs the entry's maker.
 * Registration walks the same map, looks up each class's catalogue row, writes its keys and lists
 * filters in their category. DllMain has to store the module handle before that, since the server
 * path in the registry comes from it unless an override is set. A single atomic lock count decides
 * whether the library may be unloaded.
 */
#include "VeviVevade/color/framework/FilterServer.h"

#include <atomic>
#include <cstring>
#include <string>

#include "Platform/com/ClassRegistry.h"
#include "Platform/com/ComObject.h"
#include "Platform/com/ComponentCategories.h"
#include "Platform/com/Guid.h"
#include "Platform/qvimage/RegistryKeys.h"
#include "Platform/process/Process.h"
#include "Platform/ole/DragDrop.h"
#include "Sources/TraceLog.h"
#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/framework/FilterObjectMap.h"

namespace {

std::atomic<long> g_moduleLocks{0};
std::atomic<HINSTANCE> g_instance{nullptr};
// Set when OleInitialize at attach answered exactly S_OK.
bool g_oleInitialized = false;

// The class object of one object-map class.  LockServer counts a module
// lock; the class object itself does not keep the server loaded.
class FilterClassFactory final : public platform::com::ComObject<IClassFactory> {
public:
    explicit FilterClassFactory(const FilterObjectMapEntry& entry) : m_entry(entry) {}

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        // The maker takes no outer object, so nothing here can be built as part of another. *out
        // is already null by now, as a COM caller expects on failure.
        if (outer != nullptr) return CLASS_E_NOAGGREGATION;
        try {
            return m_entry.create(riid, out);
        } catch (...) {
            // An exception must not cross the COM boundary, so whatever the maker throws is
            // answered as lack of memory.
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
    // A copy of the map entry; its clsid pointer still leads into the catalogue's static vector.
    FilterObjectMapEntry m_entry;
};

}  // namespace

// Each lock needs one matching unlock. DllCanUnloadNow looks at nothing but this count, so a
// single open lock makes it answer S_FALSE.
void FilterModuleLock() { g_moduleLocks.fetch_add(1, std::memory_order_acq_rel); }
void FilterModuleUnlock() { g_moduleLocks.fetch_sub(1, std::memory_order_acq_rel); }
long FilterModuleLockCount() { return g_moduleLocks.load(std::memory_order_acquire); }

HINSTANCE FilterModuleInstance() { return g_instance.load(std::memory_order_acquire); }

// Returns a reference, so a caller can assign the path that ModulePath then reports in place of
// the real one.
std::string& filter_detail::ModulePathOverride() {
    static std::string path;
    return path;
}

extern "C" BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        // ModulePath depends on this handle: with a null handle GetModuleFileNameA would name the
        // running program's file instead of the server's.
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
        // Classes that the object map leaves out, such as those with map position 0, run through
        // the loop unmatched and end as CLASS_E_CLASSNOTAVAILABLE.
        if (*entry.clsid != rclsid) continue;
        FilterClassFactory* factory = nullptr;
        try {
            factory = new FilterClassFactory(entry);
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        // Holds the factory with a reference of its own while QueryInterface runs. Once that is
        // released, the caller is left with the reference QueryInterface added, or with none if
        // riid is not supported.
        factory->AddRef();
        const HRESULT hr = factory->QueryInterface(riid, ppv);
        factory->Release();
        return hr;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

// ---- Registration ----

namespace {

// The full file name of the server module.
std::string ModulePath() {
    if (const std::string& path = filter_detail::ModulePathOverride(); !path.empty()) return path;
    std::string path(4096, '\0');
    const DWORD length = GetModuleFileNameA(FilterModuleInstance(), path.data(), static_cast<DWORD>(path.size()));
    // The call returns the full buffer size when the path was cut off and 0 when it failed; both
    // give an empty string instead of a partial path.
    path.resize(length < path.size() ? length : 0);
    return path;
}

// Sets the default value of a key of HKEY_CLASSES_ROOT (made when missing).
bool SetClassesText(const std::string& path, const std::string& text) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
        return false;
    }
    // The byte count of a REG_SZ value includes the closing null, so a text of 3 characters is
    // written as 4 bytes.
    const LONG error = RegSetValueExA(key, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                      static_cast<DWORD>(text.size() + 1));
    RegCloseKey(key);
    return error == ERROR_SUCCESS;
}

bool KeepsDd(const char* name) { return std::strcmp(name, "dd") == 0; }

void DeleteClassesTree(const std::string& name) {
    // To the registry an empty subkey name means the parent itself, here HKEY_CLASSES_ROOT, so it
    // is turned away before any delete.
    if (!name.empty()) platform::DeleteKeyTree(HKEY_CLASSES_ROOT, name.c_str(), &KeepsDd);
}

// The keys of a class: the class id key with its server, ProgID and
// version-independent ProgID, and both ProgID keys.
bool WriteClassKeys(const CLSID& clsid, const char* description, const char* versionIndependentProgId,
                    const char* progId) {
    const std::string clsidText = platform::GuidToString(clsid);
    const std::string classKey = "CLSID\\" + clsidText;
    bool written = SetClassesText(classKey, description);
    // The call stands left of "&& written" so that it runs even after an earlier write failed; one
    // failure still makes the result false. For Sepia the ProgID lines below write
    // "QVFilter.Sepia.1" and "QVFilter.Sepia", both leading back to the class id, and
    // "QVFilter.Sepia\CurVer" names "QVFilter.Sepia.1".
    written = SetClassesText(classKey + "\\InProcServer32", ModulePath()) && written;
    written = SetClassesText(classKey + "\\ProgID", progId) && written;
    written = SetClassesText(classKey + "\\VersionIndependentProgID", versionIndependentProgId) && written;
    written = SetClassesText(progId, description) && written;
    written = SetClassesText(std::string(progId) + "\\CLSID", clsidText) && written;
    written = SetClassesText(versionIndependentProgId, description) && written;
    written = SetClassesText(std::string(versionIndependentProgId) + "\\CLSID", clsidText) && written;
    written = SetClassesText(std::string(versionIndependentProgId) + "\\CurVer", progId) && written;
    return written;
}

void DeleteClassKeys(const CLSID& clsid, const char* versionIndependentProgId, const char* progId) {
    DeleteClassesTree("CLSID\\" + platform::GuidToString(clsid));
    DeleteClassesTree(progId);
    DeleteClassesTree(versionIndependentProgId);
}

// Makes the system's category manager and asks it for the given interface, with the id taken from
// the type so that the two cannot disagree. COM must be initialised on the thread. The caller owns
// the result and must release it; null means it could not be made.
template <class Interface>
Interface* CreateCategoryManager() {
    Interface* manager = nullptr;
    if (FAILED(CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER,
                                platform::com::InterfaceTraits<Interface>::iid, reinterpret_cast<void**>(&manager)))) {
        return nullptr;
    }
    return manager;
}

// Registers or unregisters one class of the catalogue: filter classes
// through RegisterFilterClass, the chain and the creator with their keys
// alone.  False when keys could not be written.
bool RegisterCatalogueClass(const FilterCatalogueEntry& entry, bool doRegister) {
    if (entry.isFilter) {
        bool written = true;
        // The int result is 0 in every case, so success has to come back through the last
        // argument.
        RegisterFilterClass(doRegister, entry.clsid, entry.description, entry.versionIndependentProgId,
                            entry.versionedProgId, &written);
        return written;
    }
    if (doRegister) return WriteClassKeys(entry.clsid, entry.description, entry.versionIndependentProgId,
                                          entry.versionedProgId);
    DeleteClassKeys(entry.clsid, entry.versionIndependentProgId, entry.versionedProgId);
    return true;
}

}  // namespace

int RegisterFilterClass(bool doRegister, const CLSID& clsid, const char* description,
                        const char* versionIndependentProgId, const char* progId, bool* keysWritten) {
    if (keysWritten != nullptr) *keysWritten = true;
    if (description == nullptr || versionIndependentProgId == nullptr || progId == nullptr) {
        if (keysWritten != nullptr) *keysWritten = false;
        return 0;
    }
    try {
        if (!doRegister) {
            DeleteClassKeys(clsid, versionIndependentProgId, progId);
            if (ICatRegister* registrar = CreateCategoryManager<ICatRegister>()) {
                CATID category = CATID_QVFilter;
                registrar->UnRegisterClassImplCategories(clsid, 1, &category);
                registrar->Release();
            }
            return 0;
        }
        const bool written = WriteClassKeys(clsid, description, versionIndependentProgId, progId);
        if (keysWritten != nullptr) *keysWritten = written;
        ICatRegister* registrar = CreateCategoryManager<ICatRegister>();
        // Without a category manager the class has its keys but no category listing, and
        // *keysWritten reports on the keys alone.
        if (registrar == nullptr) return 0;
        CATEGORYINFO info{};
        info.catid = CATID_QVFilter;
        info.lcid = 0;
        // szDescription holds 128 characters; stopping at 127 leaves the last one at the zero that
        // info{} put there, so the text is always terminated.
        for (int i = 0; kFilterCategoryDescription[i] != 0 && i < 127; ++i)
            info.szDescription[i] = static_cast<OLECHAR>(kFilterCategoryDescription[i]);
        CATID category = CATID_QVFilter;
        // The category comes first, and && skips listing the class when the category could not be
        // registered.
        const bool listed = SUCCEEDED(registrar->RegisterCategories(1, &info)) &&
                            SUCCEEDED(registrar->RegisterClassImplCategories(clsid, 1, &category));
        if (!listed && keysWritten != nullptr) *keysWritten = false;
        registrar->Release();
    } catch (...) {
        if (keysWritten != nullptr) *keysWritten = false;
    }
    return 0;
}

extern "C" HRESULT DllRegisterServer() {
    const HRESULT init = CoInitialize(nullptr);
    bool written = true;
    for (const FilterObjectMapEntry& entry : FilterObjectMap()) {
        // One failed class does not stop the others: the call is made before written is looked at,
        // and any failure turns the final answer into SELFREG_E_CLASS.
        if (const FilterCatalogueEntry* catalogued = FindCatalogueEntry(*entry.clsid))
            written = RegisterCatalogueClass(*catalogued, true) && written;
    }
    // CoUninitialize must balance each successful CoInitialize, S_FALSE included. A failed one, as
    // when the thread already runs in another threading mode, must not be balanced.
    if (SUCCEEDED(init)) CoUninitialize();
    return written ? S_OK : SELFREG_E_CLASS;
}

extern "C" HRESULT DllUnregisterServer() {
    const HRESULT init = CoInitialize(nullptr);
    for (const FilterObjectMapEntry& entry : FilterObjectMap()) {
        if (const FilterCatalogueEntry* catalogued = FindCatalogueEntry(*entry.clsid))
            RegisterCatalogueClass(*catalogued, false);
    }
    // The category goes when no class of any server is left in it.
    bool classLeft = false;
    if (ICatInformation* information = CreateCategoryManager<ICatInformation>()) {
        CATID category = CATID_QVFilter;
        IEnumGUID* classes = nullptr;
        // The count of -1 with a null list leaves required categories out of account, so a class
        // is found by implementing this category alone.
        if (SUCCEEDED(information->EnumClassesOfCategories(1, &category, static_cast<ULONG>(-1), nullptr, &classes)) &&
            classes != nullptr) {
            GUID first{};
            ULONG fetched = 0;
            // Fetching one class is enough to show that the category is still in use. The loop
            // above has run by now, so the filters it took out no longer count.
            classLeft = classes->Next(1, &first, &fetched) == S_OK && fetched == 1;
            classes->Release();
        }
        information->Release();
    }
    if (!classLeft) {
        if (ICatRegister* registrar = CreateCategoryManager<ICatRegister>()) {
            CATID category = CATID_QVFilter;
            registrar->UnRegisterCategories(1, &category);
            registrar->Release();
        }
    }
    if (SUCCEEDED(init)) CoUninitialize();
    return S_OK;
}

// Answers 0 whether or not anything was deleted, and ignores a null name.
extern "C" int DeleteKeyAndAllSubkeys(HKEY parent, char* name) {
    if (name != nullptr) platform::DeleteKeyTree(parent, name, &KeepsDd);
    return 0;
}
