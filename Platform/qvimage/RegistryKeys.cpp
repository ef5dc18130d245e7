#include "Platform/qvimage/RegistryKeys.h"

#include <string>

LONG DeleteKeyAndAllSubkeys(HKEY parent, const char* name) {
    if (name == nullptr || name[0] == '\0') return ERROR_INVALID_PARAMETER;
    HKEY key = nullptr;
    LONG result = RegOpenKeyExA(parent, name, 0, KEY_ALL_ACCESS, &key);
    if (result != ERROR_SUCCESS) return result;
    // Always take the first subkey: each one is gone once deleted.
    for (;;) {
        char child[256];
        DWORD length = sizeof child;
        result = RegEnumKeyExA(key, 0, child, &length, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS) break;
        if (result == ERROR_SUCCESS) result = DeleteKeyAndAllSubkeys(key, child);
        if (result != ERROR_SUCCESS) {
            RegCloseKey(key);
            return result;
        }
    }
    RegCloseKey(key);
    return RegDeleteKeyA(parent, name);
}
