#pragma once
// The uninstaller's own deletion of registry key trees, which keeps every
// subkey named exactly "dd" with everything below it (and so the keys above
// such a subkey).  Thread rules of the registry (Platform/registry).
#include "Platform/registry/Registry.h"

namespace uninstaller {

// Deletes the subkey `path` of `parent` with its subkeys, but "dd" subkeys;
// the key itself goes only when none of its subkeys stayed.  Nothing
// happens when the key cannot be opened.  Answers 0.
int DeleteKeyAndAllSubkeys(HKEY parent, const char* path);

}  // namespace uninstaller
