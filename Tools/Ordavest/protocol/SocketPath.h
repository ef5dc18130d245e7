#pragma once
// Where the server listens: the socket "server" in the folder "ordavest"
// (mode 0700) inside the account's lock folder.  The clients' spawn lock
// lies beside it.
#include <string>

namespace ordavest::protocol {

// The folder, made when missing; empty when the lock folder or the folder
// cannot be used (not private, not a directory of this account).
std::string SocketFolder();
// The folder's socket path; empty when the folder cannot be used.
std::string SocketPath();
// The spawn lock file beside the socket; empty likewise.
std::string SpawnLockPath();

}  // namespace ordavest::protocol
