#pragma once
// Registry helpers of the image library.
#include "Platform/registry/Registry.h"

// Deletes the key `name` below `parent` together with all its subkeys, the
// deepest first.  ERROR_SUCCESS (0), or the error of the step that failed.
LONG DeleteKeyAndAllSubkeys(HKEY parent, const char* name);
