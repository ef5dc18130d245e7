/*
 * Locates the user's profile file from the environment and forwards string and integer lookups to
 * the private-profile functions. The path is rebuilt on each lookup, so a changed environment
 * variable takes effect at the next call.
 */
#include "Platform/registry/WinIni.h"

#include <cstdlib>

#include "Platform/fs/NativePath.h"
#include "Platform/registry/Profile.h"

namespace platform {

std::string WinIniPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative or empty value is passed over, as if the variable were unset.
    if (config != nullptr && config[0] == '/') return std::string(config) + "/ozmar/win.ini";
    const char* home = std::getenv("HOME");
    // Without HOME the result is "/.config/ozmar/win.ini", at the filesystem root.
    return std::string(home != nullptr ? home : "") + "/.config/ozmar/win.ini";
}

}  // namespace platform

namespace {

// The profile functions take names as the system holds them.
std::string WinIniName() { return platform::SystemPath(platform::WinIniPath()); }

}  // namespace

DWORD GetProfileStringA(const char* section, const char* key, const char* defaultValue, char* buffer,
                        DWORD size) {
    return GetPrivateProfileStringA(section, key, defaultValue, buffer, size, WinIniName().c_str());
}

UINT GetProfileIntA(const char* section, const char* key, int defaultValue) {
    return GetPrivateProfileIntA(section, key, defaultValue, WinIniName().c_str());
}
