#include "Platform/fs/TreeRemoval.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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

// The names of the entries of that kind in an open folder (none when the
// descriptor is -1).  Takes over the descriptor.
std::vector<std::string> NamesOfKind(int descriptor, EntryKind kind) {
    std::vector<std::string> names;
    if (descriptor < 0) return names;
    for (Entry& entry : ListFolder(descriptor)) {
        if (entry.folder == (kind == EntryKind::Folders)) names.push_back(std::move(entry.name));
    }
    return names;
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

// What RemoveFolderAt and RemoveNameAt answer when what stays is held only
// by mount points (named to the caller), not by an error.
constexpr int kHeldByMount = -1;

std::string Joined(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// Opens the folder `name` of the open folder `parent` without following a
// link and without leaving the parent's mount.  The descriptor, or -1 with
// errno: ELOOP (a link), ENOTDIR (no folder), EXDEV (another mount, or one
// that cannot be told), or what the system says.
int OpenSubfolder(int parent, const char* name) {
    int descriptor = -1;
    bool tried = false;
#ifdef SYS_openat2
    struct open_how how {};
    how.flags = kFolderFlags;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_XDEV | RESOLVE_NO_SYMLINKS;
    descriptor = static_cast<int>(syscall(SYS_openat2, parent, name, &how, sizeof how));
    // A kernel (or sandbox) without it, or a rename seen meanwhile: the
    // plain open below, checked the same way.
    tried =
        descriptor >= 0 || (errno != ENOSYS && errno != EPERM && errno != EINVAL && errno != E2BIG && errno != EAGAIN);
#endif
    if (!tried) descriptor = openat(parent, name, kFolderFlags);
    if (descriptor < 0) {
        int error = errno;
        if (error == ELOOP || error == ENOTDIR) {
            struct stat info {};
            error = fstatat(parent, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode) ? ELOOP : ENOTDIR;
        }
        errno = error;
        return -1;
    }
    // Judged on the folder as opened, so a mount made after a listing is
    // seen too; nothing is entered that cannot be judged.
    if (OnAnotherMount(parent, descriptor, "", true)) {
        close(descriptor);
        errno = EXDEV;
        return -1;
    }
    return descriptor;
}

// Removes the name through the fault seam: 0 when it is gone or was not
// there, else the errno value.
int RemoveAt(int parent, const std::string& name, int flags) {
    if (const int error = CheckIoFault(IoOperation::Remove, 0).error; error != 0) return error;
    return unlinkat(parent, name.c_str(), flags) == 0 || errno == ENOENT ? 0 : errno;
}

// Removes the name `name` (no folder) of the folder `parent` (whose path is
// `parentPath`); where a file is mounted, which the system refuses to
// remove, it is named.
int RemoveNameAt(int parent, const std::string& parentPath, const std::string& name,
                 std::vector<std::string>& mountPoints) {
    const int error = RemoveAt(parent, name, 0);
    if (error == EBUSY && OnAnotherMount(parent, parent, name.c_str(), false)) {
        mountPoints.push_back(Joined(parentPath, name));
        return kHeldByMount;
    }
    return error;
}

// Empties the folder `name` of the folder `parent` (whose path is
// `parentPath`) and removes it; a folder on another mount is left and named.
// 0 when it is gone, kHeldByMount when only mount points keep it, else the
// errno value of the first name that resisted.
int RemoveFolderAt(int parent, const std::string& parentPath, const std::string& name,
                   std::vector<std::string>& mountPoints) {
    const std::string path = Joined(parentPath, name);
    const int descriptor = OpenSubfolder(parent, name.c_str());
    if (descriptor < 0) {
        switch (const int error = errno) {
            case ENOENT: return 0;
            // Replaced by a link or a file since it was listed: removed as it is.
            case ELOOP:
            case ENOTDIR: return RemoveNameAt(parent, parentPath, name, mountPoints);
            case EXDEV: mountPoints.push_back(path); return kHeldByMount;
            default: return error;
        }
    }
    // A second descriptor for the removals; the first is read by the listing.
    const int own = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    const int duplicateError = errno;
    const std::vector<Entry> entries = ListFolder(descriptor);
    if (own < 0) return duplicateError;
    int firstError = 0;
    bool held = false;
    for (const Entry& entry : entries) {
        const int result = entry.folder ? RemoveFolderAt(own, path, entry.name, mountPoints)
                                        : RemoveNameAt(own, path, entry.name, mountPoints);
        if (result == kHeldByMount)
            held = true;
        else if (firstError == 0)
            firstError = result;
    }
    close(own);
    const int error = RemoveAt(parent, name, AT_REMOVEDIR);
    if (error == 0) return 0;
    if (firstError != 0) return firstError;
    return error == ENOTEMPTY && held ? kHeldByMount : error;
}

// Removes the name as it stands: a folder with its tree, anything else as
// one name.
int RemoveEntryAt(int parent, const std::string& parentPath, const std::string& name,
                  std::vector<std::string>& mountPoints) {
    struct stat info {};
    if (fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? 0 : errno;
    return S_ISDIR(info.st_mode) ? RemoveFolderAt(parent, parentPath, name, mountPoints)
                                 : RemoveNameAt(parent, parentPath, name, mountPoints);
}

// The folder that holds the last name of `path`, reached from `root` (see
// RemoveNameBeneath), as an open descriptor; `parentPath` and `name` take
// its path and that name.  -1 when the way is not clear, `why` then says
// why (ENOENT, ENOTDIR: a folder on the way is not there).
int OpenHolderBeneath(std::string root, const std::string& path, std::string& parentPath, std::string& name,
                      BeneathRemoval& why) {
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    why.error = EINVAL;
    if (root.empty() || root[0] != '/' || root == "/") return -1;
    if (path == root) {
        // The root itself: its folder is opened as written.
        const size_t slash = root.rfind('/');
        parentPath = slash == 0 ? "/" : root.substr(0, slash);
        name = root.substr(slash + 1);
        const int holder = open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        why.error = holder < 0 ? errno : 0;
        return holder;
    }
    if (path.size() <= root.size() + 1 || path.compare(0, root.size(), root) != 0 || path[root.size()] != '/')
        return -1;
    std::vector<std::string> names;
    for (size_t start = root.size() + 1;;) {
        const size_t slash = path.find('/', start);
        names.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (names.back().empty() || names.back() == "." || names.back() == "..") return -1;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    int holder = open(root.c_str(), kFolderFlags);
    if (holder < 0) {
        why.error = errno;
        if (why.error == ELOOP) why.stoppedAt = root;
        return -1;
    }
    parentPath = root;
    for (size_t i = 0; i + 1 < names.size(); ++i) {
        const int next = OpenSubfolder(holder, names[i].c_str());
        const int error = errno;
        close(holder);
        parentPath = Joined(parentPath, names[i]);
        if (next < 0) {
            why.error = error;
            if (error == ELOOP || error == EXDEV) why.stoppedAt = parentPath;
            return -1;
        }
        holder = next;
    }
    name = names.back();
    why.error = 0;
    return holder;
}

// Runs the removal of the last name of `path` in the folder reached from
// the root; a way blocked by a missing folder means the name is gone.
template <typename Removal>
BeneathRemoval RemoveBeneath(const std::string& root, const std::string& path, Removal removal) {
    BeneathRemoval outcome;
    std::string parentPath;
    std::string name;
    const int holder = OpenHolderBeneath(root, path, parentPath, name, outcome);
    if (holder < 0) {
        outcome.gone = outcome.error == ENOENT || outcome.error == ENOTDIR;
        if (outcome.gone) outcome.error = 0;
        return outcome;
    }
    const int result = removal(holder, parentPath, name, outcome.mountPoints);
    close(holder);
    outcome.gone = result == 0;
    outcome.error = result == kHeldByMount ? 0 : result;
    return outcome;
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
    std::vector<std::string> found;
    const bool gone = RemoveEntryAt(parent, parentPath, name, found) == 0;
    close(parent);
    if (mountPoints != nullptr) mountPoints->insert(mountPoints->end(), found.begin(), found.end());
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
    std::vector<std::string> found;
    int removed = 0;
    for (const Entry& entry : entries) {
        if (entry.folder != (kind == EntryKind::Folders) || !matches(entry.name)) continue;
        if ((entry.folder ? RemoveFolderAt(own, folder, entry.name, found)
                          : RemoveNameAt(own, folder, entry.name, found)) == 0)
            ++removed;
    }
    close(own);
    if (mountPoints != nullptr) mountPoints->insert(mountPoints->end(), found.begin(), found.end());
    return removed;
}

BeneathRemoval RemoveNameBeneath(const std::string& root, const std::string& path) {
    return RemoveBeneath(root, path, RemoveNameAt);
}

BeneathRemoval RemoveTreeBeneath(const std::string& root, const std::string& path) {
    return RemoveBeneath(root, path, RemoveEntryAt);
}

BeneathRemoval RemoveEmptyFolderBeneath(const std::string& root, const std::string& path) {
    return RemoveBeneath(
        root, path, [&](int holder, const std::string&, const std::string& name, std::vector<std::string>& mounts) {
            struct stat info {};
            if (fstatat(holder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? 0 : errno;
            if (!S_ISDIR(info.st_mode)) return S_ISLNK(info.st_mode) ? ELOOP : ENOTDIR;
            if (OnAnotherMount(holder, holder, name.c_str(), false)) {
                mounts.push_back(path);
                return kHeldByMount;
            }
            return RemoveAt(holder, name, AT_REMOVEDIR);
        });
}

std::vector<std::string> ListFolderEntriesBeneath(const std::string& root, const std::string& path, EntryKind kind,
                                                  BeneathRemoval* why) {
    BeneathRemoval outcome;
    int folder = -1;
    std::string trimmedRoot = root;
    while (trimmedRoot.size() > 1 && trimmedRoot.back() == '/') trimmedRoot.pop_back();
    if (path == trimmedRoot) {
        // The root itself, which may be a mount point.
        folder = open(trimmedRoot.c_str(), kFolderFlags);
        outcome.error = folder < 0 ? errno : 0;
    } else {
        std::string parentPath;
        std::string name;
        if (const int holder = OpenHolderBeneath(root, path, parentPath, name, outcome); holder >= 0) {
            folder = OpenSubfolder(holder, name.c_str());
            outcome.error = folder < 0 ? errno : 0;
            if (outcome.error == EXDEV) {
                outcome.mountPoints.push_back(path);
                outcome.error = 0;
            }
            close(holder);
        }
    }
    if (why != nullptr) *why = std::move(outcome);
    return NamesOfKind(folder, kind);
}

std::vector<std::string> ListFolderEntries(const std::string& folder, EntryKind kind) {
    return NamesOfKind(open(folder.c_str(), kFolderFlags), kind);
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
