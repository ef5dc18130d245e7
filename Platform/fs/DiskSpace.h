#pragma once
// The free space of a drive: GetDiskFreeSpaceExA over statvfs of the file
// system that holds a path.  Tests put a probe of their own in place of
// statvfs to stand for a full or a failing disk.  Thread-safe.
#include <cstdint>
#include <string>

#include "Platform/win32/WinTypes.h"

// Any name on the drive (a file or a folder, the system's text; null or
// empty: the current folder).  Each out that is not null receives the bytes
// free to this user, the size and the bytes free in all.  FALSE with the
// last error when the file system cannot be asked.
BOOL GetDiskFreeSpaceExA(const char* directory, ULARGE_INTEGER* freeBytesAvailableToCaller,
                         ULARGE_INTEGER* totalNumberOfBytes, ULARGE_INTEGER* totalNumberOfFreeBytes);

namespace platform {

struct DiskSpace {
    std::uint64_t availableToCaller = 0;
    std::uint64_t total = 0;
    std::uint64_t free = 0;
};

// Measures the file system holding the native path: 0 or an errno value.
using DiskSpaceProbe = int (*)(const std::string& native, DiskSpace& space);

// Installs a probe (null: statvfs again) and answers the previous one.
DiskSpaceProbe SetDiskSpaceProbe(DiskSpaceProbe probe);

}  // namespace platform
