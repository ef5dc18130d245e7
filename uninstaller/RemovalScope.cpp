#include "uninstaller/RemovalScope.h"

#include <cerrno>

#include "Platform/fs/IoFaults.h"
#include "Platform/fs/NativeFile.h"
#include "uninstaller/RemovalTools.h"

namespace {

// How deep the search for the cause of a failed tree removal goes.
constexpr int kRemainderDepth = 64;

bool StrictlyInside(const std::string& path, const std::string& root) {
    return path.size() > root.size() + 1 && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/';
}

bool IsThere(const std::string& native, platform::FileStatus& status) {
    return platform::LinkStatus(native, status) == 0;
}

// Removes one name that is no folder, through the fault seam; 0 when it is
// gone or was not there.
int RemoveScopedName(const std::string& native) {
    int error = platform::CheckIoFault(platform::IoOperation::Remove, 0).error;
    if (error == 0) error = platform::RemoveFile(native);
    return error == ENOENT ? 0 : error;
}

// After a tree removal failed: removes what it can of the rest and answers
// the error of the first name that resisted (0 when all is gone now).
int ErrorOfRemainder(const std::string& native, int depth) {
    platform::FileStatus status;
    if (!IsThere(native, status)) return 0;
    if (status.kind != platform::FileKind::Directory) return RemoveScopedName(native);
    if (depth < kRemainderDepth) {
        for (const std::string& name : platform::ListFolderEntries(native, platform::EntryKind::NonFolders)) {
            if (const int error = RemoveScopedName(native + "/" + name); error != 0) return error;
        }
        for (const std::string& name : platform::ListFolderEntries(native, platform::EntryKind::Folders)) {
            if (const int error = ErrorOfRemainder(native + "/" + name, depth + 1); error != 0) return error;
        }
    }
    const int error = platform::RemoveEmptyFolder(native);
    return error == ENOENT ? 0 : error;
}

}  // namespace

std::string RemovalScope::Resolve(const std::string& native) {
    std::string path = native;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path.empty()) return {};
    if (path == "/") return path;
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name == "." || name == "..") return platform::CanonicalPath(path);
    const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string folder = platform::CanonicalPath(parent);
    if (folder.empty()) return {};
    return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string RemovalScope::AdmitRoot(const std::string& native) {
    const std::string resolved = Resolve(native);
    platform::FileStatus status;
    if (resolved.empty() || !IsThere(resolved, status)) return {};
    if (status.kind == platform::FileKind::Link) {
        report_.Left(native, LeftReason::Link);
        return {};
    }
    if (status.kind != platform::FileKind::Directory) {
        report_.Left(native, LeftReason::NotFolder);
        return {};
    }
    if (RemovableTreePath(resolved).empty()) {
        report_.Left(native, LeftReason::SystemFolder);
        return {};
    }
    roots_.push_back(resolved);
    return resolved;
}

void RemovalScope::Protect(const std::string& native) {
    const std::string resolved = Resolve(native);
    if (resolved.empty()) return;
    protected_.push_back(resolved);
    // What a link there leads to is the data directory's content too.
    const std::string followed = platform::CanonicalPath(resolved);
    if (!followed.empty() && followed != resolved) protected_.push_back(followed);
}

bool RemovalScope::Contained(const std::string& resolved, const std::string& within, bool rootItself, bool tree) const {
    bool inside = false;
    auto judge = [&](const std::string& root) {
        if (StrictlyInside(resolved, root) || (rootItself && resolved == root)) inside = true;
    };
    if (within.empty()) {
        for (const std::string& root : roots_) judge(root);
    } else {
        judge(within);
    }
    if (!inside) return false;
    for (const std::string& kept : protected_) {
        if (resolved == kept || StrictlyInside(resolved, kept) || (tree && StrictlyInside(kept, resolved)))
            return false;
    }
    return true;
}

bool RemovalScope::Permits(const std::string& native, const std::string& within, bool rootItself) {
    const std::string resolved = Resolve(native);
    if (resolved.empty()) return false;
    if (Contained(resolved, within, rootItself, false)) return true;
    platform::FileStatus status;
    if (IsThere(resolved, status)) report_.Left(native, LeftReason::Outside);
    return false;
}

std::string RemovalScope::Admitted(const std::string& native, const std::string& within, bool rootItself, bool tree) {
    const std::string resolved = Resolve(native);
    platform::FileStatus status;
    if (resolved.empty() || !IsThere(resolved, status)) return {};
    if (!Contained(resolved, within, rootItself, tree)) {
        report_.Left(native, LeftReason::Outside);
        return {};
    }
    // A tree is never a home folder, wherever it lies.
    if (tree && status.kind == platform::FileKind::Directory && RemovableTreePath(resolved).empty()) {
        report_.Left(native, LeftReason::SystemFolder);
        return {};
    }
    return resolved;
}

void RemovalScope::RemoveFile(const std::string& native, const std::string& within) {
    const std::string path = Admitted(native, within, false, false);
    if (path.empty()) return;
    if (const int error = RemoveScopedName(path); error != 0)
        report_.LeftAfterError(native, error);
    else
        report_.Removed();
}

void RemovalScope::RemoveTree(const std::string& native, const std::string& within) {
    const std::string path = Admitted(native, within, false, true);
    if (path.empty()) return;
    if (platform::RemoveTree(path)) {
        report_.Removed();
    } else if (const int error = ErrorOfRemainder(path, 0); error != 0) {
        report_.LeftAfterError(native, error);
    } else {
        report_.Removed();
    }
}

int RemovalScope::RemoveFolderIfEmpty(const std::string& native, const std::string& within) {
    const std::string resolved = Resolve(native);
    platform::FileStatus status;
    if (resolved.empty() || !IsThere(resolved, status)) return 0;
    if (!Contained(resolved, within, true, false)) {
        report_.Left(native, LeftReason::Outside);
        return -1;
    }
    const int error = platform::RemoveEmptyFolder(resolved);
    if (error == 0) {
        report_.Removed();
    } else if (error != ENOENT && error != ENOTEMPTY && error != ENOTDIR) {
        report_.LeftAfterError(native, error);
    }
    return error == ENOENT ? 0 : error;
}

void RemovalScope::RemoveMatching(const std::string& folder, platform::EntryKind kind, const NameMask& mask,
                                  const std::string& within) {
    const std::string path = Admitted(folder, within, true, false);
    if (path.empty()) return;
    for (const std::string& name : platform::ListFolderEntries(path, kind)) {
        if (!mask.Matches(name)) continue;
        if (kind == platform::EntryKind::Folders)
            RemoveTree(path + "/" + name, within);
        else
            RemoveFile(path + "/" + name, within);
    }
}
