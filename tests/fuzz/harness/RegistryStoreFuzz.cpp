// Fuzz entry for the registry stores: the input is the machine store, whose
// keys and values are walked and read; then a value is set, which writes the
// store back, and the store is read again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Platform/registry/Registry.h"
#include "tests/fuzz/support/FuzzProcess.h"

namespace {

// Reads every value of the key and walks its subkeys, within a budget of
// keys a real store does not exceed.
void Walk(HKEY key, int depth, int& budget) {
    for (DWORD index = 0; budget > 0; ++index, --budget) {
        char name[256];
        DWORD nameSize = sizeof name;
        DWORD type = 0;
        BYTE value[512];
        DWORD valueSize = sizeof value;
        if (RegEnumValueA(key, index, name, &nameSize, nullptr, &type, value, &valueSize) != ERROR_SUCCESS) break;
        valueSize = sizeof value;
        RegQueryValueExA(key, name, nullptr, &type, value, &valueSize);
    }
    for (DWORD index = 0; budget > 0 && depth < 8; ++index, --budget) {
        char name[256];
        DWORD nameSize = sizeof name;
        if (RegEnumKeyExA(key, index, name, &nameSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        HKEY child = nullptr;
        if (RegOpenKeyExA(key, name, 0, KEY_READ, &child) == ERROR_SUCCESS) {
            Walk(child, depth + 1, budget);
            RegCloseKey(child);
        }
    }
}

void WalkStore() {
    int budget = 512;
    Walk(HKEY_LOCAL_MACHINE, 0, budget);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::FuzzProcess& process = fuzzsupport::FuzzProcess::Get();
    process.Write("machine.reg", data, size);
    WalkStore();
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Fuzz", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
        ERROR_SUCCESS) {
        static const char kValue[] = "written";
        RegSetValueExA(key, "Value", 0, REG_SZ, reinterpret_cast<const BYTE*>(kValue), sizeof kValue);
        RegCloseKey(key);
        WalkStore();
    }
    return 0;
}
