#pragma once
// The file names of the maintenance steps: a database name as the server
// keeps it (8-bit text) as a native path, and whether anything stands at it.
#include <string>

#include "Platform/fs/NativeFile.h"
#include "Platform/fs/NativePath.h"
#include "Sources/WyString.h"

inline std::string NativeDatabasePath(const WyString& name) {
    return platform::NativePath(static_cast<const char*>(name));
}

// True when the name is taken, by a file or by a link (a dangling link too:
// a rename onto the name would still fail).
inline bool DatabaseFileExists(const WyString& name) {
    platform::FileStatus status;
    return platform::LinkStatus(NativeDatabasePath(name), status) == 0;
}
