#pragma once
// Where the registry's stores live (Platform/registry/Registry.h): for
// callers that judge a store file itself, such as who may change it.  Safe
// on any thread.
#include <string>

#include "Platform/registry/Registry.h"

namespace platform {

// The native path of the store file behind HKEY_LOCAL_MACHINE or
// HKEY_CURRENT_USER (as named at this call); empty for other keys.
std::string RegistryStoreFile(HKEY root);

}  // namespace platform
