/*
 * Hands a key tree to platform::DeleteKeyTree with KeepsDd as the test for subkeys to keep; a null
 * path deletes nothing.
 */
#include "uninstaller/UninstallKeys.h"

#include <cstring>

#include "Platform/qvimage/RegistryKeys.h"

namespace uninstaller {

namespace {

bool KeepsDd(const char* subkeyName) { return std::strcmp(subkeyName, "dd") == 0; }

}  // namespace

int DeleteKeyAndAllSubkeys(HKEY parent, const char* path) {
    if (path != nullptr) platform::DeleteKeyTree(parent, path, &KeepsDd);
    return 0;
}

}  // namespace uninstaller
