#include "uninstaller/RemovalScope.h"

#include <cerrno>

#include "Platform/fs/IoFaults.h"
#include "Platform/fs/NativeFile.h"
#include "Platform/text/Cp1252.h"
#include "uninstaller/RemovalTools.h"
#include "uninstaller/UninstallTexts.h"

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
// the error of the first name that resisted (0 when all is gone now, or
// when only the mount points the walk named, and the folders holding them,
// are left; `heldByMount` then tells so).  Mount points are not entered.
int ErrorOfRemainder(const std::string& native, int depth, bool& heldByMount) {
    platform::FileStatus status;
    if (!IsThere(native, status)) return 0;
    if (status.kind != platform::FileKind::Directory) return RemoveScopedName(native);
    if (depth > 0 && platform::IsMountPoint(native)) {
        heldByMount = true;
        return 0;
    }
    bool holdsMount = false;
    if (depth < kRemainderDepth) {
        for (const std::string& name : platform::ListFolderEntries(native, platform::EntryKind::NonFolders)) {
            if (const int error = RemoveScopedName(native + "/" + name); error != 0) return error;
        }
        for (const std::string& name : platform::ListFolderEntries(native, platform::EntryKind::Folders)) {
            if (const int error = ErrorOfRemainder(native + "/" + name, depth + 1, holdsMount); error != 0)
                return error;
        }
    }
    const int error = platform::RemoveEmptyFolder(native);
    if (error == ENOTEMPTY && holdsMount) {
        heldByMount = true;
        return 0;
    }
    return error == ENOENT ? 0 : error;
}

// The path without trailing separators, as it is compared with its
// resolved form.
std::string Trimmed(const std::string& native) {
    std::string path = native;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// "resolves to <resolved>" (UTF-8) when the path, as written, names
// something else than it resolves to (a link or ".." on the way); else empty.
std::string ResolvesTo(const std::string& native, const std::string& resolved) {
    if (resolved.empty() || Trimmed(native) == resolved) return {};
    std::string text = platform::Cp1252ToUtf8(GetResolvesToText());
    const size_t slot = text.find("%s");
    return slot == std::string::npos ? text + " " + resolved : text.replace(slot, 2, resolved);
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

std::string RemovalScope::AdmitRoot(const std::string& native, RootUse use) {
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
    if (use == RootUse::Shared) roots_.push_back(resolved);
    return resolved;
}

void RemovalScope::Protect(const std::string& native) {
    const std::string resolved = Resolve(native);
    if (resolved.empty()) return;
    protected_.push_back({native, resolved});
    // What a link there leads to is the data directory's content too.
    const std::string followed = platform::CanonicalPath(resolved);
    if (!followed.empty() && followed != resolved) protected_.push_back({native, followed});
}

RemovalScope::Verdict RemovalScope::Judge(const std::string& resolved, const std::string& within, bool rootItself,
                                          bool tree) const {
    Verdict verdict;
    auto judge = [&](const std::string& root) {
        if (StrictlyInside(resolved, root) || (rootItself && resolved == root)) {
            verdict.kind = Verdict::Inside;
            verdict.atRoot = verdict.atRoot || resolved == root;
        }
        else if (resolved == root && verdict.kind == Verdict::Outside)
            verdict.kind = Verdict::RootItself;
    };
    if (within.empty()) {
        for (const std::string& root : roots_) judge(root);
    } else {
        judge(within);
    }
    if (verdict.kind != Verdict::Inside) return verdict;
    for (const Kept& kept : protected_) {
        if (resolved == kept.resolved || StrictlyInside(resolved, kept.resolved) ||
            (tree && StrictlyInside(kept.resolved, resolved)))
            return {Verdict::NotChosen, &kept, false};
    }
    return verdict;
}

void RemovalScope::NoteRefusal(const std::string& native, const std::string& resolved, const Verdict& verdict) {
    switch (verdict.kind) {
        case Verdict::Inside: break;
        case Verdict::RootItself: report_.Left(native, LeftReason::RootItself); break;
        case Verdict::NotChosen: {
            std::string detail = verdict.kept->written;
            if (const std::string resolution = ResolvesTo(verdict.kept->written, verdict.kept->resolved);
                !resolution.empty())
                detail += " (" + resolution + ")";
            report_.Left(native, LeftReason::NotChosen, detail);
            break;
        }
        case Verdict::Outside: report_.Left(native, LeftReason::Outside, ResolvesTo(native, resolved)); break;
    }
}

bool RemovalScope::RefusedAsMountPoint(const std::string& native, const std::string& resolved) {
    if (!platform::IsMountPoint(resolved)) return false;
    report_.Left(native, LeftReason::MountPoint);
    return true;
}

bool RemovalScope::Permits(const std::string& native, const std::string& within, bool rootItself) {
    const std::string resolved = Resolve(native);
    if (resolved.empty()) return false;
    const Verdict verdict = Judge(resolved, within, rootItself, false);
    if (verdict.kind == Verdict::Inside) return true;
    platform::FileStatus status;
    if (IsThere(resolved, status)) NoteRefusal(native, resolved, verdict);
    return false;
}

std::string RemovalScope::Admitted(const std::string& native, const std::string& within, bool rootItself, bool tree) {
    const std::string resolved = Resolve(native);
    platform::FileStatus status;
    if (resolved.empty() || !IsThere(resolved, status)) return {};
    const Verdict verdict = Judge(resolved, within, rootItself, tree);
    if (verdict.kind != Verdict::Inside) {
        NoteRefusal(native, resolved, verdict);
        return {};
    }
    if (!verdict.atRoot && RefusedAsMountPoint(native, resolved)) return {};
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
    std::vector<std::string> mountPoints;
    const bool gone = platform::RemoveTree(path, &mountPoints);
    for (const std::string& mountPoint : mountPoints) report_.Left(mountPoint, LeftReason::MountPoint);
    if (gone) {
        report_.Removed();
        return;
    }
    bool heldByMount = false;
    if (const int error = ErrorOfRemainder(path, 0, heldByMount); error != 0)
        report_.LeftAfterError(native, error);
    else if (!heldByMount)
        report_.Removed();
}

int RemovalScope::RemoveFolderIfEmpty(const std::string& native, const std::string& within) {
    const std::string resolved = Resolve(native);
    platform::FileStatus status;
    if (resolved.empty() || !IsThere(resolved, status)) return 0;
    if (const Verdict verdict = Judge(resolved, within, true, false); verdict.kind != Verdict::Inside) {
        NoteRefusal(native, resolved, verdict);
        return -1;
    }
    if (RefusedAsMountPoint(native, resolved)) return -1;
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
