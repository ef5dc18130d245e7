// Fuzz entry for ini files: the input is a settings file of the scratch
// folder whose sections, keys and values are all read, then one value is
// written into it and read back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/registry/Profile.h"
#include "tests/fuzz/support/FuzzProcess.h"

namespace {

// The names of a list (each ended by a zero, the list by one more).
std::vector<std::string> Names(const char* list) {
    std::vector<std::string> names;
    for (const char* name = list; *name != '\0'; name += names.back().size() + 1) names.emplace_back(name);
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzzsupport::FuzzProcess::Get().Write("input.ini", data, size);
    const char* file = path.c_str();
    std::vector<char> buffer(4096);
    GetPrivateProfileStringA(nullptr, nullptr, "", buffer.data(), static_cast<DWORD>(buffer.size()), file);
    const std::vector<std::string> sections = Names(buffer.data());
    for (std::size_t s = 0; s < sections.size() && s < 16; ++s) {
        GetPrivateProfileStringA(sections[s].c_str(), nullptr, "", buffer.data(), static_cast<DWORD>(buffer.size()),
                                 file);
        const std::vector<std::string> keys = Names(buffer.data());
        for (std::size_t k = 0; k < keys.size() && k < 16; ++k) {
            char value[64];
            GetPrivateProfileStringA(sections[s].c_str(), keys[k].c_str(), "-", value, sizeof value, file);
            static_cast<void>(GetPrivateProfileIntA(sections[s].c_str(), keys[k].c_str(), -1, file));
        }
    }
    const char* section = sections.empty() ? "Fuzz" : sections.front().c_str();
    if (WritePrivateProfileStringA(section, "Written", "value", file)) {
        char value[16];
        GetPrivateProfileStringA(section, "Written", "", value, sizeof value, file);
    }
    return 0;
}
