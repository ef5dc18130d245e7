/*
 * Traces what a database's folder holds: the name, size and modification time of its "Rera*.*"
 * entries, then the free space. It only reads, and an entry whose status cannot be had is left
 * out.
 */
#include "Tools/Ordavest/maintenance/DatabaseFolderLog.h"

#include <ctime>
#include <string>

#include "Platform/fs/NativePath.h"
#include "Platform/fs/DiskSpace.h"
#include "Platform/fs/Io.h"
#include "Platform/fs/NativeFile.h"
#include "Sources/TraceLog.h"

double GetDiskFreeSpaceBytes(const char* root) {
    ULARGE_INTEGER available{};
    available.QuadPart = 0;
    // A failed call leaves the value 0.
    GetDiskFreeSpaceExA(root, &available, nullptr, nullptr);
    return static_cast<double>(available.QuadPart);
}

void LogDatabaseFolder(const WyString& path) {
    const std::string text(static_cast<const char*>(path));
    const std::size_t slash = text.find_last_of("\\/");
    // The separator stays on: "D:\data\x.mdb" gives "D:\data\". A bare file name gives an empty
    // folder, so the pattern is then relative to the current directory.
    const std::string folder = slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
    const std::string pattern = folder + "Rera*.*";
    for (const platform::FoundFile& entry : platform::FindFiles(pattern.c_str())) {
        platform::FileStatus status;
        if (platform::LinkStatus(platform::NativePath(folder + entry.name), status) != 0) continue;
        const std::time_t modified = static_cast<std::time_t>(status.modified);
        const char* when = std::ctime(&modified);
        // ctime ends its text with a newline, so the format has none and the fallback supplies it.
        WY_TRACE(1, "%s, %lld bytes, %s", entry.name.c_str(),
                 static_cast<long long>(status.length), when != nullptr ? when : "\n");
    }
    WY_TRACE(1, "Free space: %.0f bytes", GetDiskFreeSpaceBytes(folder.c_str()));
}
