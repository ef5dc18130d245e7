/*
 * Deletes registry key trees by recursion, emptying each key before removing it, because
 * RegDeleteKeyA refuses a key that still has subkeys.
 */
#include "Platform/qvimage/RegistryKeys.h"

LONG DeleteKeyAndAllSubkeys(HKEY parent, const char* name) {
    // An empty name would open `parent` itself, and the walk would then delete its subkeys.
    if (name == nullptr || name[0] == '\0') return ERROR_INVALID_PARAMETER;
    return platform::DeleteKeyTree(parent, name, nullptr);
}

LONG platform::DeleteKeyTree(HKEY parent, const char* name, bool (*keep)(const char* subkeyName)) {
    if (name == nullptr) return ERROR_INVALID_PARAMETER;
    HKEY key = nullptr;
    LONG result = RegOpenKeyExA(parent, name, 0, KEY_ALL_ACCESS, &key);
    if (result != ERROR_SUCCESS) return result;
    LONG firstError = ERROR_SUCCESS;
    // A deleted subkey's place is taken by the next one, so the index moves
    // only past the subkeys that stay.
    DWORD index = 0;
    for (;;) {
        char child[257];
        DWORD length = sizeof child;
        result = RegEnumKeyExA(key, index, child, &length, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS) break;
        if (result != ERROR_SUCCESS) {
            if (firstError == ERROR_SUCCESS) firstError = result;
            break;
        }
        if (keep != nullptr && keep(child)) {
            ++index;
            continue;
        }
        result = DeleteKeyTree(key, child, keep);
        if (result != ERROR_SUCCESS && firstError == ERROR_SUCCESS) firstError = result;
        // Success does not prove the child is gone, since one holding kept subkeys also returns
        // it. Unless the index passes such a child, the loop would meet it for ever.
        HKEY still = nullptr;
        if (RegOpenKeyExA(key, child, 0, KEY_READ, &still) == ERROR_SUCCESS) {
            RegCloseKey(still);
            ++index;
        }
    }
    RegCloseKey(key);
    // The index now counts the subkeys that stayed: with A, B, C and only B kept, it ends at 1.
    if (index > 0) return firstError;
    result = RegDeleteKeyA(parent, name);
    return firstError != ERROR_SUCCESS ? firstError : result;
}
