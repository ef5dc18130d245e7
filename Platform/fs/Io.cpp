/*
 * Implements file calls of the C runtime and Win32 on top of POSIX, converting each name with
 * NativePath first. The Win32 calls that take a name share OnNativeName, which turns errno into
 * the last error, while the underscore calls return -1 and leave errno for the caller. FindFiles
 * lists a folder and filters it through WildcardMatch, which compares names in their system form.
 * The current directory belongs to the whole process, so SetCurrentDirectoryA changes what
 * relative names mean for every thread.
 */
#include "Platform/fs/Io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>

#include "Platform/fs/NativePath.h"
#include "Platform/kernel/Error.h"
#include "Platform/kernel/TextBuffer.h"
#include "Platform/text/Cp1252.h"

namespace {

// Runs a call on the native form of a name; FALSE with the last error when
// the name is null or the call fails.
template <class Call>
BOOL OnNativeName(const char* name, Call call) {
    if (name == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (call(platform::NativePath(name).c_str()) != 0) {
        platform::SetLastErrorFromErrno(errno);
        return FALSE;
    }
    return TRUE;
}

// Matches greedily and returns only to the latest '*'. With "a*bc" and "abxbc", the star first
// takes nothing and 'b' matches, but 'x' is not 'c'; the star then grows to "b" and to "bx", after
// which "bc" matches to the end.
bool GlobMatch(std::string_view pattern, std::string_view name) {
    size_t p = 0;
    size_t n = 0;
    size_t starP = std::string_view::npos;  // the last '*' seen, to retry from
    size_t starN = 0;
    while (n < name.size()) {
        // Tested before the literal comparison, so a '*' in the pattern acts as a wildcard even
        // where the name holds the same character.
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || platform::Cp1252ToLower(pattern[p]) == platform::Cp1252ToLower(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;  // let the last '*' take one more character
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The name is used up here, so any pattern left other than stars means no match.
    return p == pattern.size();
}

}  // namespace

int _access(const char* name, int mode) {
    // Only bits 2 and 4 may be set, so mode 1 or 8 fails with EINVAL.
    if (name == nullptr || (mode & ~6) != 0) {
        errno = EINVAL;
        return -1;
    }
    const int wanted = (mode & 2 ? W_OK : 0) | (mode & 4 ? R_OK : 0);
    return access(platform::NativePath(name).c_str(), wanted == 0 ? F_OK : wanted) == 0 ? 0 : -1;
}

int _mkdir(const char* name) {
    if (name == nullptr) {
        errno = EINVAL;
        return -1;
    }
    return mkdir(platform::NativePath(name).c_str(), 0777) == 0 ? 0 : -1;
}

BOOL DeleteFileA(const char* name) { return OnNativeName(name, unlink); }

BOOL RemoveDirectoryA(const char* name) {
    const BOOL removed = OnNativeName(name, rmdir);
    // The last error is tested as well as errno because a null name fails without any system call
    // and would leave an older errno in place.
    if (!removed && GetLastError() == ERROR_PATH_NOT_FOUND && errno == ENOTDIR) {
        SetLastError(ERROR_DIRECTORY);  // the name is a file
    }
    return removed;
}

DWORD GetFileAttributesA(const char* name) {
    struct stat status {};
    // stat follows symbolic links, so a link to a folder reports as a folder and a dangling link
    // as an error.
    if (OnNativeName(name, [&status](const char* native) { return stat(native, &status); }) == FALSE) {
        return INVALID_FILE_ATTRIBUTES;
    }
    return S_ISDIR(status.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

DWORD GetCurrentDirectoryA(DWORD size, char* buffer) {
    char native[PATH_MAX];
    if (getcwd(native, sizeof native) == nullptr) {
        platform::SetLastErrorFromErrno(errno);
        return 0;
    }
    return platform::CopyToBufferOrNeed(platform::SystemPath(native), buffer, size);
}

BOOL SetCurrentDirectoryA(const char* name) { return OnNativeName(name, chdir); }

namespace platform {

bool WildcardMatch(const char* pattern, const char* name) {
    if (pattern == nullptr || name == nullptr) return false;
    std::string_view wanted = pattern;
    // A shortcut: the fallback below would cut this pattern to "*" and accept every name too.
    if (wanted == "*.*") return true;
    if (GlobMatch(wanted, name)) return true;
    // As on Windows, "name.*" also matches the name without any extension.
    return wanted.size() >= 2 && wanted.substr(wanted.size() - 2) == ".*" &&
           GlobMatch(wanted.substr(0, wanted.size() - 2), name);
}

std::vector<FoundFile> FindFiles(const char* pattern) {
    // An empty list stands alike for a null pattern, an unreadable folder and no match.
    std::vector<FoundFile> found;
    if (pattern == nullptr) return found;
    const std::string_view whole = pattern;
    const size_t slash = whole.find_last_of("\\/");
    const std::string wildcard(slash == std::string_view::npos ? whole : whole.substr(slash + 1));
    std::string folder;
    if (slash == std::string_view::npos) {
        folder = ".";
    } else {
        folder = NativePath(whole.substr(0, slash + 1));
        if (folder.empty()) folder = ".";
    }
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return found;
    while (const struct dirent* entry = readdir(dir)) {
        const std::string_view native = entry->d_name;
        if (native == "." || native == "..") continue;
        std::string name = SystemPath(native);
        if (!WildcardMatch(wildcard.c_str(), name.c_str())) continue;
        struct stat info {};
        // Flag 0 follows links, so a link to a folder counts as a directory. An entry whose status
        // cannot be read is still listed, as a non-directory.
        const bool isDirectory = fstatat(dirfd(dir), entry->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
        found.push_back({std::move(name), isDirectory});
    }
    closedir(dir);
    // readdir gives no particular order; this one compares character codes, so "B" comes before
    // "a" although matching ignores case.
    std::sort(found.begin(), found.end(), [](const FoundFile& a, const FoundFile& b) { return a.name < b.name; });
    return found;
}

}  // namespace platform
