#include "Platform/process/LoadLibrary.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "Platform/fs/NativePath.h"
#include "Platform/kernel/Error.h"
#include "Platform/process/Process.h"
#include "Platform/kernel/Resources.h"

namespace {

// The handles LoadLibraryA handed out with their load counts, so that a
// stale or foreign handle is refused instead of reaching the loader.
struct LoadedLibraries {
    std::mutex mutex_;
    std::map<void*, unsigned> loads_;
};

LoadedLibraries& Loaded() {
    static auto* loaded = new LoadedLibraries;  // outlives static destructors
    return *loaded;
}

bool IsLoaded(void* handle) {
    LoadedLibraries& loaded = Loaded();
    std::lock_guard<std::mutex> hold(loaded.mutex_);
    return loaded.loads_.count(handle) != 0;
}

bool Exists(const std::string& native) {
    struct stat status {};
    return stat(native.c_str(), &status) == 0;
}

// "_name@N", the decoration of a standard-call function, without its
// decoration; any other name as it is.
std::string UndecoratedName(const char* name) {
    const std::string_view text(name);
    const std::size_t at = text.rfind('@');
    if (text.size() < 3 || text[0] != '_' || at == std::string_view::npos || at < 2 || at + 1 == text.size()) {
        return std::string(text);
    }
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::string(text);
    }
    return std::string(text.substr(1, at - 1));
}

// The file name the loader knows the library by, to ask it afterwards
// whether the library is still there.
std::string LoadedName(void* handle) {
    struct link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr) return {};
    return map->l_name;
}

bool StillLoaded(const std::string& name) {
    if (name.empty()) return true;
    void* again = dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (again == nullptr) return false;
    dlclose(again);
    return true;
}

}  // namespace

HMODULE LoadLibraryA(LPCSTR fileName) {
    if (fileName == nullptr || fileName[0] == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Only absolute names: the loader's own search (the current folder among
    // others) must never pick a library.
    const std::string mapped = platform::MapPath(fileName);
    if (mapped.empty() || mapped.front() != '/') {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    const std::string name = platform::NativePath(fileName);
    if (!Exists(name)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // The loader runs without the table's lock: a library's initialisation
    // may load further libraries.
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        OutputDebugStringA(("LoadLibraryA: " + std::string(reason != nullptr ? reason : name) + "\n").c_str());
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    LoadedLibraries& loaded = Loaded();
    {
        std::lock_guard<std::mutex> hold(loaded.mutex_);
        ++loaded.loads_[handle];
    }
    SetLastError(ERROR_SUCCESS);
    return static_cast<HMODULE>(handle);
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
    if (module == nullptr || !IsLoaded(module)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Windows takes an ordinal in the low word in place of a name.
    if (reinterpret_cast<uintptr_t>(procName) <= 0xFFFF) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    void* address = dlsym(module, UndecoratedName(procName).c_str());
    // dlsym also searches the libraries the module depends on; only the
    // module's own exports count.
    struct link_map* own = nullptr;
    struct link_map* containing = nullptr;
    Dl_info info{};
    if (address == nullptr || dlinfo(module, RTLD_DI_LINKMAP, &own) != 0 ||
        dladdr1(address, &info, reinterpret_cast<void**>(&containing), RTLD_DL_LINKMAP) == 0 || containing != own) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return reinterpret_cast<FARPROC>(address);
}

BOOL FreeLibrary(HMODULE module) {
    LoadedLibraries& loaded = Loaded();
    bool last = false;
    {
        std::lock_guard<std::mutex> hold(loaded.mutex_);
        const auto entry = loaded.loads_.find(module);
        if (entry == loaded.loads_.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        if (--entry->second == 0) {
            loaded.loads_.erase(entry);
            last = true;
        }
    }
    const std::string name = last ? LoadedName(module) : std::string();
    // Each load holds a reference of the loader's own; this one goes now.
    dlclose(module);
    // A library that others keep loaded (or that cannot be unloaded) keeps
    // its resources; one that is gone must not leave entries that point into
    // its unmapped data, or that a library loaded later at the same handle
    // would find.
    if (last && !StillLoaded(name)) platform::ForgetModuleResources(module);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

namespace platform {

HMODULE ModuleOfAddress(const void* address) {
    Dl_info info{};
    struct link_map* containing = nullptr;
    if (address == nullptr || dladdr1(address, &info, reinterpret_cast<void**>(&containing), RTLD_DL_LINKMAP) == 0) {
        return nullptr;
    }
    // glibc's dlopen handle of an object is its link map.
    return reinterpret_cast<HMODULE>(containing);
}

}  // namespace platform
