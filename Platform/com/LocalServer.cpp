/*
 * Maps class ids to activator functions for the whole process, and reads the path of a class's
 * server program from the registry. Registration and lookup share one map under a mutex;
 * LocalServerProgram does not use that map.
 */
#include "Platform/com/LocalServer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>

#include "Platform/com/Guid.h"
#include "Platform/fs/NativePath.h"
#include "Platform/registry/Registry.h"

namespace platform::com {
namespace {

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

// Copies the function pointer out under the lock, so the caller runs the activator after the mutex
// is released and the activator may itself register or look up classes.
LocalServerActivator FindLocalServerActivator(REFCLSID clsid) {
    Activators& all = TheActivators();
    std::lock_guard lock(all.mutex);
    auto it = all.byClass.find(clsid);
    return it == all.byClass.end() ? nullptr : it->second;
}

std::string LocalServerProgram(REFCLSID clsid) {
    const std::string path = "CLSID\\" + GuidToString(clsid) + "\\LocalServer32";
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return {};
    // A value longer than these 4096 bytes makes the query fail, and the answer is then empty.
    std::string text(4096, '\0');
    DWORD size = static_cast<DWORD>(text.size());
    DWORD type = 0;
    const LONG error = RegQueryValueExA(key, "", nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size);
    RegCloseKey(key);
    if (error != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return {};
    // The size may count a stored terminator: an 8-character path with its zero gives 9, and
    // strnlen cuts it to 8.
    text.resize(strnlen(text.data(), size));
    // The length test keeps a lone quote from counting as both ends.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    return text.empty() ? std::string() : NativePath(text);
}

}  // namespace platform::com
