#include "Platform/com/LocalServer.h"

#include <cstring>
#include <map>
#include <mutex>

namespace platform::com {
namespace {

struct GuidLess {
    bool operator()(const GUID& a, const GUID& b) const { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }
};

struct Activators {
    std::mutex mutex;
    std::map<CLSID, LocalServerActivator, GuidLess> byClass;
};

Activators& TheActivators() {
    static Activators* activators = new Activators;  // outlives static destructors
    return *activators;
}

}  // namespace

HRESULT RegisterLocalServerActivator(REFCLSID clsid, LocalServerActivator activator) {
    if (clsid == CLSID_NULL) return E_INVALIDARG;
    Activators& all = TheActivators();
    std::lock_guard lock(all.mutex);
    if (activator == nullptr) {
        all.byClass.erase(clsid);
    } else {
        all.byClass[clsid] = activator;
    }
    return S_OK;
}

LocalServerActivator FindLocalServerActivator(REFCLSID clsid) {
    Activators& all = TheActivators();
    std::lock_guard lock(all.mutex);
    auto it = all.byClass.find(clsid);
    return it == all.byClass.end() ? nullptr : it->second;
}

}  // namespace platform::com
