#include "Platform/com/ClassRegistry.h"

#include <cstdlib>
#include <map>
#include <mutex>

#include "Platform/com/ComObject.h"
#include "Platform/com/ComponentCategories.h"
#include "Platform/com/Guid.h"
#include "Platform/com/LocalServer.h"
#include "Platform/fs/NativePath.h"
#include "Platform/fs/TrustedFile.h"
#include "Platform/process/LoadLibrary.h"
#include "Platform/registry/Registry.h"
#include "Platform/text/Cp1252.h"

#include <sys/stat.h>
#include <unistd.h>

namespace platform::com {
namespace {

// ProgIDs are registry key names: letter case does not count.
std::string ProgIdKey(std::string_view progId) {
    std::string key(progId);
    for (char& c : key) c = Cp1252ToLower(c);
    return key;
}

struct Entry {
    ClassInfo info;
    IClassFactory* factory;
};

class Registry {
public:
    HRESULT Register(const ClassInfo& info, IClassFactory* factory) {
        factory->AddRef();
        IClassFactory* replaced = nullptr;
        {
            std::lock_guard lock(mutex_);
            if (auto it = classes_.find(info.clsid); it != classes_.end()) {
                replaced = it->second.factory;
                ForgetProgIds(it->second.info);
                classes_.erase(it);
            }
            classes_.emplace(info.clsid, Entry{info, factory});
            if (!info.progId.empty()) {
                progIds_[ProgIdKey(info.progId)] = info.clsid;
                if (!info.versionIndependentProgId.empty())
                    curVers_[ProgIdKey(info.versionIndependentProgId)] = ProgIdKey(info.progId);
            }
        }
        // A class object is released outside the lock: its last release may
        // call back into the registry.
        if (replaced) replaced->Release();
        return S_OK;
    }

    HRESULT Unregister(REFCLSID clsid) {
        IClassFactory* factory = nullptr;
        {
            std::lock_guard lock(mutex_);
            auto it = classes_.find(clsid);
            if (it == classes_.end()) return REGDB_E_CLASSNOTREG;
            factory = it->second.factory;
            ForgetProgIds(it->second.info);
            classes_.erase(it);
        }
        factory->Release();
        return S_OK;
    }

    std::optional<ClassInfo> Find(REFCLSID clsid) {
        std::lock_guard lock(mutex_);
        auto it = classes_.find(clsid);
        if (it == classes_.end()) return std::nullopt;
        return it->second.info;
    }

    // The class object with a reference for the caller, or null.  The caller
    // uses it outside the lock, since creating an object may call back into
    // the registry (a filter looks up its own ProgID while it is built).
    IClassFactory* AcquireClassObject(REFCLSID clsid) {
        std::lock_guard lock(mutex_);
        auto it = classes_.find(clsid);
        if (it == classes_.end()) return nullptr;
        it->second.factory->AddRef();
        return it->second.factory;
    }

    std::optional<CLSID> FindProgId(std::string_view progId) {
        std::lock_guard lock(mutex_);
        std::string key = ProgIdKey(progId);
        if (auto it = progIds_.find(key); it != progIds_.end()) return it->second;
        if (auto cur = curVers_.find(key); cur != curVers_.end())
            if (auto it = progIds_.find(cur->second); it != progIds_.end()) return it->second;
        return std::nullopt;
    }

private:
    // Drops the ProgIDs of a registration that still name it (a later
    // registration may have taken them over).
    void ForgetProgIds(const ClassInfo& info) {
        if (info.progId.empty()) return;
        const std::string key = ProgIdKey(info.progId);
        if (auto it = progIds_.find(key); it != progIds_.end() && it->second == info.clsid) progIds_.erase(it);
        if (info.versionIndependentProgId.empty()) return;
        auto cur = curVers_.find(ProgIdKey(info.versionIndependentProgId));
        if (cur != curVers_.end() && cur->second == key && !progIds_.contains(key)) curVers_.erase(cur);
    }

    std::mutex mutex_;
    std::map<CLSID, Entry, GuidLess> classes_;
    std::map<std::string, CLSID> progIds_;        // versioned ProgID key -> class
    std::map<std::string, std::string> curVers_;  // version-independent key -> versioned key
};

// Made on first use and never destroyed: at process end the class objects
// may belong to code that is already gone, so they are not released then.
Registry& TheRegistry() {
    static Registry* registry = new Registry;
    return *registry;
}

class FunctionClassFactory final : public ComObject<IClassFactory> {
public:
    explicit FunctionClassFactory(CreateFunction create) : create_(create) {}

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        return create_(riid, ppv);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
    ~FunctionClassFactory() override = default;

    CreateFunction create_;
};

// The default value of a key of HKEY_CLASSES_ROOT as text; nothing when
// the key or its value is missing or not a string.
std::optional<std::string> ClassesText(const std::string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    std::string text(1024, '\0');
    DWORD size = static_cast<DWORD>(text.size());
    DWORD type = 0;
    const LONG error = RegQueryValueExA(key, "", nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size);
    RegCloseKey(key);
    if (error != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::nullopt;
    text.resize(strnlen(text.data(), size));
    return text;
}

// The class object that the in-process server registered for the class
// ("CLSID\{...}\InProcServer32") hands out through DllGetClassObject.  The
// library stays loaded until the process ends.
HRESULT ClassObjectFromServer(REFCLSID clsid, IClassFactory** factory) {
    const std::optional<std::string> server = ClassesText("CLSID\\" + GuidToString(clsid) + "\\InProcServer32");
    if (!server) return REGDB_E_CLASSNOTREG;
    const std::string path = NativePath(*server);
    if (!platform::IsTrustedFile(path)) return CO_E_DLLNOTFOUND;
    HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr) return CO_E_DLLNOTFOUND;
    using GetClassObject = HRESULT (*)(REFCLSID, REFIID, LPVOID*);
    const auto entry = reinterpret_cast<GetClassObject>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "DllGetClassObject")));
    if (entry == nullptr) return CO_E_ERRORINDLL;
    void* object = nullptr;
    const HRESULT hr = entry(clsid, IID_IClassFactory, &object);
    if (FAILED(hr) || object == nullptr) return FAILED(hr) ? hr : E_NOINTERFACE;
    *factory = static_cast<IClassFactory*>(object);
    return S_OK;
}

// The class object of a class in one of the given contexts, with a reference
// for the caller: a class registered in the process, the category manager,
// or a class of an in-process server in the registry.  Every class is an
// in-process server.
HRESULT AcquireClassObject(REFCLSID clsid, DWORD context, IClassFactory** factory) {
    *factory = nullptr;
    if (!(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
    *factory = TheRegistry().AcquireClassObject(clsid);
    if (*factory != nullptr) return S_OK;
    if (clsid == CLSID_StdComponentCategoriesMgr) {
        *factory = ComponentCategoriesClassObject();
        return S_OK;
    }
    return ClassObjectFromServer(clsid, factory);
}

// Per-thread initialisation: the count of successful calls and the
// concurrency model of the first.
struct ThreadInit {
    int count = 0;
    DWORD model = 0;
};
thread_local ThreadInit t_init;

}  // namespace

HRESULT RegisterClassObject(const ClassInfo& info, IClassFactory* factory) {
    if (!factory || info.clsid == CLSID_NULL) return E_INVALIDARG;
    return TheRegistry().Register(info, factory);
}

HRESULT UnregisterClassObject(REFCLSID clsid) { return TheRegistry().Unregister(clsid); }

std::optional<ClassInfo> FindClass(REFCLSID clsid) { return TheRegistry().Find(clsid); }

namespace {

// The class of a ProgID key of HKEY_CLASSES_ROOT: its "CLSID", else the
// class of its "CurVer".
std::optional<CLSID> ProgIdFromRegistry(std::string_view progId) {
    if (progId.empty() || progId.find('\\') != std::string_view::npos) return std::nullopt;
    const std::string key(progId);
    if (const std::optional<std::string> text = ClassesText(key + "\\CLSID")) return ParseGuid(*text);
    const std::optional<std::string> current = ClassesText(key + "\\CurVer");
    if (!current || Cp1252EqualNoCase(*current, key) || current->find('\\') != std::string::npos) {
        return std::nullopt;
    }
    if (const std::optional<std::string> text = ClassesText(*current + "\\CLSID")) return ParseGuid(*text);
    return std::nullopt;
}

}  // namespace

HRESULT ClsidFromProgId(std::string_view progId, CLSID& clsid) {
    std::optional<CLSID> found = TheRegistry().FindProgId(progId);
    if (!found) found = ProgIdFromRegistry(progId);
    clsid = found.value_or(CLSID_NULL);
    return found ? S_OK : CO_E_CLASSSTRING;
}

std::string ProgIdFromClsid(REFCLSID clsid) {
    std::optional<ClassInfo> info = TheRegistry().Find(clsid);
    if (info) return std::move(info->progId);
    return ClassesText("CLSID\\" + GuidToString(clsid) + "\\ProgID").value_or(std::string());
}

IClassFactory* CreateClassFactory(CreateFunction create) {
    auto* factory = new FunctionClassFactory(create);
    factory->AddRef();
    return factory;
}

LPOLESTR AllocWideString(std::string_view text) {
    auto* wide = static_cast<LPOLESTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(OLECHAR)));
    if (!wide) return nullptr;
    Cp1252ToUtf16(text, wide);
    return wide;
}

}  // namespace platform::com

HRESULT CoInitialize(LPVOID pvReserved) { return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED); }

HRESULT CoInitializeEx(LPVOID, DWORD dwCoInit) {
    auto& init = platform::com::t_init;
    const DWORD model = dwCoInit & COINIT_APARTMENTTHREADED;
    if (init.count == 0) {
        init.model = model;
    } else if (init.model != model) {
        return RPC_E_CHANGED_MODE;
    }
    return init.count++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    auto& init = platform::com::t_init;
    if (init.count > 0) --init.count;
}

HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID, REFIID riid, LPVOID* ppv) {
    if (!ppv) return E_INVALIDARG;
    *ppv = nullptr;
    IClassFactory* factory = nullptr;
    if (const HRESULT hr = platform::com::AcquireClassObject(rclsid, dwClsContext, &factory); FAILED(hr)) return hr;
    const HRESULT hr = factory->QueryInterface(riid, ppv);
    factory->Release();
    return hr;
}

HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv) {
    if (!ppv) return E_INVALIDARG;
    *ppv = nullptr;
    IClassFactory* factory = nullptr;
    if (const HRESULT hr = platform::com::AcquireClassObject(rclsid, dwClsContext, &factory); FAILED(hr)) {
        // A class that no in-process server has may have a local server
        // that a client library reaches (Platform/com/LocalServer.h).
        if (hr == REGDB_E_CLASSNOTREG && (dwClsContext & CLSCTX_LOCAL_SERVER)) {
            if (platform::com::LocalServerActivator activate = platform::com::FindLocalServerActivator(rclsid)) {
                if (pUnkOuter != nullptr) return CLASS_E_NOAGGREGATION;
                return activate(rclsid, riid, ppv);
            }
        }
        return hr;
    }
    const HRESULT hr = factory->CreateInstance(pUnkOuter, riid, ppv);
    factory->Release();
    return hr;
}

HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid) {
    if (!lpszProgID || !lpclsid) return E_INVALIDARG;
    return platform::com::ClsidFromProgId(platform::Utf16ToCp1252(lpszProgID), *lpclsid);
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID) {
    if (!lplpszProgID) return E_INVALIDARG;
    *lplpszProgID = nullptr;
    const std::string progId = platform::com::ProgIdFromClsid(clsid);
    if (progId.empty()) return REGDB_E_CLASSNOTREG;
    *lplpszProgID = platform::com::AllocWideString(progId);
    return *lplpszProgID ? S_OK : E_OUTOFMEMORY;
}

LPVOID CoTaskMemAlloc(std::size_t cb) { return std::malloc(cb ? cb : 1); }

void CoTaskMemFree(LPVOID pv) { std::free(pv); }
