#pragma once
// Removing folder trees and folder entries without following symbolic
// links and without leaving the file system of the tree: every folder is
// entered through a descriptor of its parent (openat with O_NOFOLLOW |
// O_DIRECTORY) and its entries are removed relative to it (unlinkat), so a
// link met anywhere, or a folder swapped for a link while the walk runs, is
// removed as a link and what it points to stays.  A folder entered must lie
// on the mount of its parent (same device and mount id, statx): where a file
// system, or another mount of the same one (a bind mount), is mounted, the
// walk does not enter, nothing there is removed, and the path is named to
// the caller.  Failed removals are passed over: what resisted stays, with the
// folders above it.  Each removal first asks the fault seam
// (Platform/fs/IoFaults.h, IoOperation::Remove).  No state; safe on any
// thread (the walk of one tree is not atomic against other writers).
#include <functional>
#include <string>
#include <vector>

namespace platform {

// The absolute, canonical form of an existing native path (links and "."
// and ".." resolved); empty when it does not exist or cannot be resolved.
std::string CanonicalPath(const std::string& native);

// Whether a file system, or another mount of one, is mounted at the native
// path: its mount differs from that of the folder holding it.  A link is
// never one (it is not followed).  False when the path is not there or
// its mount cannot be told (its removal then fails with its own error).
bool IsMountPoint(const std::string& native);

// Removes the name: a folder with everything in it (its entries are listed
// whole first, then removed in the order the file system gave them), any
// other entry, a symbolic link included, as it stands.  Folders on another
// mount than their parent (the name itself included) are not entered; their
// paths are appended to `mountPoints` when given.  True when the name is
// gone afterwards.
bool RemoveTree(const std::string& native, std::vector<std::string>* mountPoints = nullptr);

enum class EntryKind {
    NonFolders,  // files, links (removed as links) and other entries
    Folders,     // real folders (not links to folders), each with its tree
};

// Removes the entries of that kind directly in the folder whose names
// `matches` accepts ("." and ".." are never offered).  The folder itself is
// opened without following a link in its last component.  Folders are
// removed as by RemoveTree, mount points named in `mountPoints`.  The number
// of entries removed.
int RemoveMatchingEntries(const std::string& folder, EntryKind kind,
                          const std::function<bool(const std::string& name)>& matches,
                          std::vector<std::string>* mountPoints = nullptr);

// The names of the entries of that kind directly in the folder, in the
// order the file system gives them; empty when it cannot be listed.
std::vector<std::string> ListFolderEntries(const std::string& folder, EntryKind kind);

// Removes an empty folder (not a link): 0, or the errno value (ENOTEMPTY for
// a folder that still holds something, ENOENT when there is none).
int RemoveEmptyFolder(const std::string& native);

// Removals beneath a root folder.  `root` is the absolute native path of a
// folder, opened as written (callers pass it resolved; it may itself be a
// mount point).  `path` is the root itself or a path inside it, written as
// the root followed by names (no ".", "..", or doubled separators: a
// resolved folder and a name give such a path).  The walk goes down from the
// root one name at a time, each folder opened beneath the one before it
// (openat2 with RESOLVE_BENEATH | RESOLVE_NO_XDEV | RESOLVE_NO_SYMLINKS where
// the kernel has it, else openat with O_NOFOLLOW | O_DIRECTORY) and checked
// to lie on the mount of the one before it, as the tree walk checks: a link
// or another mount on the way stops it before anything is removed, and the
// removal itself is made relative to the folder so reached.
struct BeneathRemoval {
    // The name is gone, or was not there.
    bool gone = false;
    // When not gone: the errno value of the first name that resisted; 0 when
    // only mount points (in `mountPoints`), and the folders holding them,
    // stay.  ELOOP or EXDEV with `stoppedAt`: a link or another mount on
    // the way.  EINVAL: the path does not lie in the root.
    int error = 0;
    // The folder on the way (below the root, above the name) that is a link
    // or lies on another mount; empty when the way was clear.
    std::string stoppedAt;
    // Where something is mounted and nothing was entered or removed: the
    // name itself, or folders in a tree.
    std::vector<std::string> mountPoints;
};

// One name that is no folder (a link is removed as a link); a name where
// something is mounted is not removed.
BeneathRemoval RemoveNameBeneath(const std::string& root, const std::string& path);
// A folder with everything in it, as RemoveTree removes it (a link as a
// link).
BeneathRemoval RemoveTreeBeneath(const std::string& root, const std::string& path);
// An empty folder (the root itself may be one); error ENOTEMPTY for one that
// still holds something, ELOOP for a link and ENOTDIR for anything else that
// is no folder (neither removed).
BeneathRemoval RemoveEmptyFolderBeneath(const std::string& root, const std::string& path);
// The entries of that kind directly in the folder (the root itself
// allowed), as ListFolderEntries lists them; `why` tells why nothing could
// be listed (error, stoppedAt, the folder itself in mountPoints).
std::vector<std::string> ListFolderEntriesBeneath(const std::string& root, const std::string& path, EntryKind kind,
                                                  BeneathRemoval* why = nullptr);

// A new folder only this account can enter (mode 0700), made under
// `parent` with a name of `prefix` and six random characters (mkdtemp);
// empty when it cannot be made.
std::string MakePrivateFolder(const std::string& parent, const std::string& prefix);

}  // namespace platform
