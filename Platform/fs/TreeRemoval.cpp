#include "Platform/fs/TreeRemoval.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "Platform/fs/IoFaults.h"

namespace platform {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

struct Entry {
    std::string name;
    bool folder = false;
};

// The entries of an open folder, "." and ".." left out; a folder is a real
// folder (a link to one is not).  Takes over the descriptor.
std::vector<Entry> ListFolder(int descriptor) {
    std::vector<Entry> entries;
    DIR* folder = fdopendir(descriptor);
    if (folder == nullptr) {
        close(descriptor);
        return entries;
    }
    while (const struct dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            isFolder = fstatat(dirfd(folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
        }
        entries.push_back({name, isFolder});
    }
    closedir(folder);
    return entries;
}

// Where an entry lies: its device and, where the kernel tells it, its mount.
struct MountPlace {
    unsigned major = 0;
    unsigned minor = 0;
    bool mountKnown = false;
    uint64_t mount = 0;
    bool mountRoot = false;
};

// The place of `name` in the folder `folder` ("" with AT_EMPTY_PATH: the
// folder itself), links not followed; false when it cannot be told.
bool PlaceOf(int folder, const char* name, MountPlace& place) {
    struct statx info {};
    const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (*name == '\0' ? AT_EMPTY_PATH : 0);
    if (statx(folder, name, flags, STATX_TYPE | STATX_MNT_ID, &info) == 0) {
        place.major = info.stx_dev_major;
        place.minor = info.stx_dev_minor;
        place.mountKnown = (info.stx_mask & STATX_MNT_ID) != 0;
        place.mount = info.stx_mnt_id;
        place.mountRoot = (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
                          (info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
        return true;
    }
    // A kernel without statx: the device alone.
    struct stat status {};
    if (fstatat(folder, name, &status, flags & ~AT_NO_AUTOMOUNT) != 0) return false;
    place.major = major(status.st_dev);
    place.minor = minor(status.st_dev);
    return true;
}

// Whether the entry `name` of the folder `folder` ("": that folder itself)
// lies on another mount than the folder `outer`: another device, another
// mount id, or the root of a mount.  What cannot be told counts as
// `unknown`.
bool OnAnotherMount(int outer, int folder, const char* name, bool unknown) {
    MountPlace outerPlace;
    MountPlace place;
    if (!PlaceOf(outer, "", outerPlace) || !PlaceOf(folder, name, place)) return unknown;
    if (outerPlace.major != place.major || outerPlace.minor != place.minor || place.mountRoot) return true;
    return outerPlace.mountKnown && place.mountKnown && outerPlace.mount != place.mount;
}

bool RemoveAt(int parent, const std::string& name, int flags) {
    if (CheckIoFault(IoOperation::Remove, 0).error != 0) return false;
    return unlinkat(parent, name.c_str(), flags) == 0 || errno == ENOENT;
}

// Empties the folder `name` of the folder `parent` (whose path is
// `parentPath`) and removes it; a folder on another mount is left and named.
bool RemoveFolderAt(int parent, const std::string& parentPath, const std::string& name,
                    std::vector<std::string>* mountPoints) {
    const int descriptor = openat(parent, name.c_str(), kFolderFlags);
    if (descriptor < 0) {
        // Replaced by a link or a file since it was listed: removed as it is.
        if (errno == ENOTDIR || errno == ELOOP) return RemoveAt(parent, name, 0);
        return errno == ENOENT;
    }
    const std::string path = parentPath == "/" ? "/" + name : parentPath + "/" + name;
    // Judged on the folder as opened, so a mount made after the listing is
    // seen too.
    // Nothing is entered that cannot be judged.
    if (OnAnotherMount(parent, descriptor, "", true)) {
        close(descriptor);
        if (mountPoints != nullptr) mountPoints->push_back(path);
        return false;
    }
    // A second descriptor for the removals; the first is read by the listing.
    const int own = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    const std::vector<Entry> entries = ListFolder(descriptor);
    if (own < 0) return false;
    for (const Entry& entry : entries) {
        if (entry.folder)
            RemoveFolderAt(own, path, entry.name, mountPoints);
        else
            RemoveAt(own, entry.name, 0);
    }
    close(own);
    return RemoveAt(parent, name, AT_REMOVEDIR);
}

std::pair<std::string, std::string> SplitLast(const std::string& native) {
    std::string path = native;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? std::string("/") : path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

std::string CanonicalPath(const std::string& native) {
    if (native.empty()) return {};
    char* resolved = realpath(native.c_str(), nullptr);
    if (resolved == nullptr) return {};
    std::string path = resolved;
    free(resolved);
    return path;
}

bool IsMountPoint(const std::string& native) {
    const auto [parentPath, name] = SplitLast(native);
    if (name.empty() || name == "/") return false;
    const int parent = open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) return false;
    struct stat info {};
    const bool there = fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    const bool mounted = there && !S_ISLNK(info.st_mode) && OnAnotherMount(parent, parent, name.c_str(), false);
    close(parent);
    return mounted;
}

bool RemoveTree(const std::string& native, std::vector<std::string>* mountPoints) {
    const auto [parentPath, name] = SplitLast(native);
    if (name.empty() || name == "." || name == ".." || name == "/") return false;
    const int parent = open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) return errno == ENOENT;
    struct stat info {};
    bool gone;
    if (fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        gone = errno == ENOENT;
    else if (S_ISDIR(info.st_mode))
        gone = RemoveFolderAt(parent, parentPath, name, mountPoints);
    else
        gone = RemoveAt(parent, name, 0);
    close(parent);
    return gone;
}

int RemoveMatchingEntries(const std::string& folder, EntryKind kind,
                          const std::function<bool(const std::string& name)>& matches,
                          std::vector<std::string>* mountPoints) {
    const int descriptor = open(folder.c_str(), kFolderFlags);
    if (descriptor < 0) return 0;
    const int own = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    const std::vector<Entry> entries = ListFolder(descriptor);
    if (own < 0) return 0;
    int removed = 0;
    for (const Entry& entry : entries) {
        if (entry.folder != (kind == EntryKind::Folders) || !matches(entry.name)) continue;
        if (entry.folder ? RemoveFolderAt(own, folder, entry.name, mountPoints) : RemoveAt(own, entry.name, 0))
            ++removed;
    }
    close(own);
    return removed;
}

std::vector<std::string> ListFolderEntries(const std::string& folder, EntryKind kind) {
    std::vector<std::string> names;
    const int descriptor = open(folder.c_str(), kFolderFlags);
    if (descriptor < 0) return names;
    for (Entry& entry : ListFolder(descriptor)) {
        if (entry.folder == (kind == EntryKind::Folders)) names.push_back(std::move(entry.name));
    }
    return names;
}

int RemoveEmptyFolder(const std::string& native) {
    struct stat info {};
    if (lstat(native.c_str(), &info) != 0) return errno;
    if (!S_ISDIR(info.st_mode)) return ENOTDIR;
    if (const IoFault fault = CheckIoFault(IoOperation::Remove, 0); fault.error != 0) return fault.error;
    return rmdir(native.c_str()) == 0 ? 0 : errno;
}

std::string MakePrivateFolder(const std::string& parent, const std::string& prefix) {
    std::string pattern = parent + (parent.empty() || parent.back() != '/' ? "/" : "") + prefix + "XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

}  // namespace platform
