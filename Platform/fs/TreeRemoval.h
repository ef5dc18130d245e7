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

// A new folder only this account can enter (mode 0700), made under
// `parent` with a name of `prefix` and six random characters (mkdtemp);
// empty when it cannot be made.
std::string MakePrivateFolder(const std::string& parent, const std::string& prefix);

}  // namespace platform
