/*
 * Lists the objects mapped into the process: dl_iterate_phdr calls CollectModule for each loaded
 * object, and the callback appends to the vector that LoadedModules passes through the data
 * pointer.
 */
#include "Platform/process/LoadedModules.h"

#include <limits.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string OwnProgramPath() {
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

int CollectModule(dl_phdr_info* info, std::size_t, void* data) {
    auto& modules = *static_cast<std::vector<LoadedModule>*>(data);
    LoadedModule module;
    // The loader reports the program first, and its entry is pushed even when its path is unknown,
    // so an empty vector identifies the program.
    const bool isProgram = modules.empty();
    if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
        module.path = info->dlpi_name;
    else if (isProgram)
        module.path = OwnProgramPath();
    else
        return 0;
    // Both bounds start inverted, so the first PT_LOAD segment replaces them; without one, base
    // and size stay 0. Segments at 0x0 (0x1000 bytes) and 0x3000 (0x500 bytes) give a size of
    // 0x3500.
    ElfW(Addr) low = ~ElfW(Addr){0};
    ElfW(Addr) high = 0;
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD) continue;
        if (header.p_vaddr < low) low = header.p_vaddr;
        if (header.p_vaddr + header.p_memsz > high) high = header.p_vaddr + header.p_memsz;
    }
    if (high > low) {
        module.base = static_cast<std::uintptr_t>(info->dlpi_addr + low);
        module.size = static_cast<std::size_t>(high - low);
    }
    struct stat status {};
    if (!module.path.empty() && stat(module.path.c_str(), &status) == 0) {
        module.hasFileSize = true;
        module.fileSize = static_cast<std::uint64_t>(status.st_size);
    }
    modules.push_back(std::move(module));
    return 0;
}

}  // namespace

std::vector<LoadedModule> LoadedModules() {
    std::vector<LoadedModule> modules;
    dl_iterate_phdr(CollectModule, &modules);
    return modules;
}

}  // namespace platform
