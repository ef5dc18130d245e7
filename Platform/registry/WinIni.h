#pragma once
// The user's "win.ini" profile: $XDG_CONFIG_HOME/ozmar/win.ini, else
// ~/.config/ozmar/win.ini.  The profile functions of Profile.h read it with
// their usual rules; a missing file answers the defaults.
#include <string>

#include "Platform/win32/WinTypes.h"

DWORD GetProfileStringA(const char* section, const char* key, const char* defaultValue, char* buffer,
                        DWORD size);
UINT GetProfileIntA(const char* section, const char* key, int defaultValue);

namespace platform {

// The native path of the user's "win.ini", from the environment at the call.
std::string WinIniPath();

}  // namespace platform
