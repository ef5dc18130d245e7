#pragma once
// Registry helpers of the image library.
#include "Platform/registry/Registry.h"

// Deletes the key `name` below `parent` together with all its subkeys, the
// deepest first.  ERROR_SUCCESS (0), or the error of the step that failed.
LONG DeleteKeyAndAllSubkeys(HKEY parent, const char* name);

namespace platform {

// The walk behind the deletion of key trees.  Deletes the key `name` below
// `parent` with its subkeys, except subkeys for which `keep` answers true:
// they stay with everything below them, and so do the keys above them (a
// subkey that still exists after its own deletion is passed over).  The key
// itself is deleted when none of its subkeys stayed.  ERROR_SUCCESS, or the
// first error met (the error of opening the key when it cannot be opened);
// the walk goes on past a subkey that failed.  A null `keep` keeps nothing.
LONG DeleteKeyTree(HKEY parent, const char* name, bool (*keep)(const char* subkeyName));

}  // namespace platform
