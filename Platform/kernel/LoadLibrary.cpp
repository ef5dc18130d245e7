#include "Platform/kernel/LoadLibrary.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <system_error>

#include "Platform/fs/NativePath.h"
#include "Platform/kernel/Error.h"
#include "Platform/kernel/Process.h"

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

std::string ProgramFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return program.parent_path().string();
}

// The file the loader is given: a path as mapped, or for a bare file name the
// file beside the program when there is one, else the bare name, which the
// loader looks for in its own folders.
std::string LoaderName(const std::string& mapped) {
    if (mapped.find('/') != std::string::npos) return mapped;
    const std::string folder = ProgramFolder();
    if (!folder.empty()) {
        const std::string besideProgram = platform::NativePath(folder + "/" + mapped);
        if (Exists(besideProgram)) return besideProgram;
    }
    return mapped;
}

}  // namespace

HMODULE LoadLibraryA(LPCSTR fileName) {
    if (fileName == nullptr || fileName[0] == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::string name = LoaderName(platform::NativePath(fileName));
    const bool hasFolder = name.find('/') != std::string::npos;
    if (hasFolder && !Exists(name)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // The loader runs without the table's lock: a library's initialisation
    // may load further libraries.
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        OutputDebugStringA(("LoadLibraryA: " + std::string(reason != nullptr ? reason : name) + "\n").c_str());
        SetLastError(hasFolder ? ERROR_BAD_EXE_FORMAT : ERROR_MOD_NOT_FOUND);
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
    void* address = dlsym(module, procName);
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
    {
        std::lock_guard<std::mutex> hold(loaded.mutex_);
        const auto entry = loaded.loads_.find(module);
        if (entry == loaded.loads_.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        if (--entry->second == 0) loaded.loads_.erase(entry);
    }
    // Each load holds a reference of the loader's own; this one goes now.
    dlclose(module);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
