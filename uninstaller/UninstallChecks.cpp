/*
 * Answers the questions asked before the dialog from the effective user, the owner of the settings
 * store and the names of running processes. Nothing is cached, so each call looks again.
 */
#include "uninstaller/UninstallChecks.h"

#include "Platform/fs/NativeFile.h"
#include "Platform/process/ProcessScan.h"
#include "Platform/kernel/Security.h"
#include "Platform/registry/RegistryStores.h"
#include "Platform/text/Cp1252.h"

bool IsProcessInGroup(bool bPowerUsers) {
    if (!bPowerUsers) return platform::EffectiveUserIsRoot();
    platform::File store;
    // A store that cannot be opened or examined counts as not owned, so the answer is false.
    if (store.Open(platform::RegistryStoreFile(HKEY_LOCAL_MACHINE), {}) != 0) return false;
    platform::FileStatus status;
    return store.Status(status) == 0 && status.ownedByUser;
}

bool IsProcessPowerUser() { return IsProcessInGroup(true); }

bool IsDatabaseServerImage(const std::string& imageName) {
    // "/opt/x/ordavest" is cut to "ordavest", which matches; a name without a separator is
    // compared whole.
    const size_t separator = imageName.find_last_of("/\\");
    const std::string name = separator == std::string::npos ? imageName : imageName.substr(separator + 1);
    return platform::Cp1252EqualNoCase(name, "ORDAVEST.BIN") || platform::Cp1252EqualNoCase(name, "Ordavest");
}

bool IsDatabaseServerRunning() {
    bool running = false;
    for (const std::string& name : platform::RunningProcessImageNames(platform::ProcessOwners::SameRealUser))
        running |= IsDatabaseServerImage(name);
    return running;
}
