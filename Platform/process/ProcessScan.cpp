/*
 * Walks the numeric folders of /proc and collects one image name for each process that passes the
 * owner filter. The name comes from the executable link first and from the command name second.
 * Every helper answers an empty text or false when its file cannot be read, so a process that ends
 * in the middle of the scan needs no separate handling.
 */
#include "Platform/process/ProcessScan.h"

#include <dirent.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <fstream>

namespace platform {

namespace {

bool IsProcessId(const char* name) {
    if (*name == '\0') return false;
    for (; *name != '\0'; ++name) {
        if (*name < '0' || *name > '9') return false;
    }
    return true;
}

std::string ExecutableBaseName(const std::string& folder) {
    char target[PATH_MAX];
    const ssize_t length = readlink((folder + "/exe").c_str(), target, sizeof target);
    // A full buffer may hold a cut path, whose last part would be a wrong name; the empty answer
    // makes the caller use the command name.
    if (length <= 0 || static_cast<size_t>(length) >= sizeof target) return {};
    std::string path(target, static_cast<size_t>(length));
    constexpr const char kDeleted[] = " (deleted)";
    constexpr size_t kDeletedLength = sizeof kDeleted - 1;
    // The kernel appends this mark once the executable's file is unlinked: "/usr/bin/foo
    // (deleted)" loses its last 10 characters and yields "foo".
    if (path.size() > kDeletedLength && path.compare(path.size() - kDeletedLength, kDeletedLength, kDeleted) == 0)
        path.resize(path.size() - kDeletedLength);
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string CommandName(const std::string& folder) {
    std::ifstream in(folder + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

// Whether the process's real user id is this process's; false when its
// status cannot be read (it has ended).
bool OfSameRealUser(const std::string& folder) {
    std::ifstream in(folder + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, 4, "Uid:") != 0) continue;
        unsigned long realUser = 0;
        // The line lists the real id first, then the effective, saved and file-system ids; %lu
        // skips the leading tab and reads just the first.
        return std::sscanf(line.c_str() + 4, "%lu", &realUser) == 1 && realUser == static_cast<unsigned long>(getuid());
    }
    return false;
}

}  // namespace

std::vector<std::string> RunningProcessImageNames(ProcessOwners owners) {
    std::vector<std::string> names;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return names;
    while (const struct dirent* entry = readdir(proc)) {
        if (!IsProcessId(entry->d_name)) continue;
        const std::string folder = std::string("/proc/") + entry->d_name;
        if (owners == ProcessOwners::SameRealUser && !OfSameRealUser(folder)) continue;
        std::string name = ExecutableBaseName(folder);
        // Kernel threads have no executable, and other accounts' links usually need privileges to
        // read.
        if (name.empty()) name = CommandName(folder);
        if (!name.empty()) names.push_back(std::move(name));
    }
    closedir(proc);
    return names;
}

}  // namespace platform
