/*
 * Builds the paths of the server's socket and the spawn lock, creating their shared private folder
 * on the way; when no folder can be had, an empty string passes through to each caller.
 */
#include "Tools/Ordavest/protocol/SocketPath.h"

#include "Platform/ipc/UnixSocket.h"

namespace ordavest::protocol {

std::string SocketFolder() {
    const std::string lockFolder = platform::AccountLockFolder();
    if (lockFolder.empty()) return {};
    const std::string folder = lockFolder + "/ordavest";
    if (!platform::MakePrivateFolder(folder)) return {};
    return folder;
}

std::string SocketPath() {
    const std::string folder = SocketFolder();
    return folder.empty() ? std::string() : folder + "/server";
}

std::string SpawnLockPath() {
    const std::string folder = SocketFolder();
    return folder.empty() ? std::string() : folder + "/spawn.lock";
}

}  // namespace ordavest::protocol
