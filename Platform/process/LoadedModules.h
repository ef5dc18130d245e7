#pragma once
// The modules mapped into this process: the program and every shared
// library, as the dynamic loader lists them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct LoadedModule {
    std::string path;          // native path (the program's own through /proc/self/exe)
    std::uintptr_t base = 0;   // address of the lowest loaded segment
    std::size_t size = 0;      // bytes from the lowest to the end of the highest loaded segment
    bool hasFileSize = false;  // false when the file's status cannot be read
    std::uint64_t fileSize = 0;
};

// The modules in the loader's order, the program first.  Entries without a
// name other than the program (the kernel's vDSO mapping) are left out.
std::vector<LoadedModule> LoadedModules();

}  // namespace platform
