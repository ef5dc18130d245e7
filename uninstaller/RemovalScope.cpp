/*
 * Decides whether a path may be removed and, if so, removes it starting from the root that
 * admitted it. A path is resolved, checked for existence, judged against the roots and the
 * protected directories, and only then handed to the platform call; refusals and outcomes end up
 * in the shared report. Roots and protected directories must be registered before the removals
 * they are to govern, because a judgment sees only what is registered by then. RemoveMatching
 * feeds its names back through the single removals, so each is judged again.
 */
#include "uninstaller/RemovalScope.h"

#include <cerrno>

#include "Platform/fs/NativeFile.h"
#include "Platform/text/Cp1252.h"
#include "uninstaller/RemovalTools.h"
#include "uninstaller/UninstallTexts.h"

namespace {

bool StrictlyInside(const std::string& path, const std::string& root) {
    // Requires at least one character after the separator and the separator right after the root.
    // With root "/a/b", "/a/b/c" is inside, while "/a/bc" and "/a/b" are not.
    return path.size() > root.size() + 1 && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/';
}

bool IsThere(const std::string& native, platform::FileStatus& status) {
    return platform::LinkStatus(native, status) == 0;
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
    // Only the first "%s" is replaced, by position, so the path is never read as a format; a text
    // without the slot gets the path appended.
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
    // These names cannot be kept as written, because they stand for another folder: without links,
    // "/a/b/.." has to be judged as "/a".
    if (name == "." || name == "..") return platform::CanonicalPath(path);
    // The folder part is "." for a bare "x", "/" for "/x" and "/a" for "/a/x"; only this part is
    // resolved, so a link in last place stays a link.
    const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string folder = platform::CanonicalPath(parent);
    if (folder.empty()) return {};
    // The root folder already ends in a separator; joining it like the others would give "//name",
    // which would not compare equal to "/name".
    return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string RemovalScope::AdmitRoot(const std::string& native, RootUse use) {
    const std::string resolved = Resolve(native);
    platform::FileStatus status;
    // A folder that is missing or cannot be resolved gives the empty answer without a note, unlike
    // the refusals below.
    if (resolved.empty() || !IsThere(resolved, status)) return {};
    if (status.kind == platform::FileKind::Link) {
        report_.Left(native, LeftReason::Link);
        return {};
    }
    if (status.kind != platform::FileKind::Directory) {
        report_.Left(native, LeftReason::NotFolder);
        return {};
    }
    // Used only as a test here: an empty answer means "/", a folder directly under it or an
    // account's home folder. The root itself keeps the form Resolve gave it.
    if (RemovableTreePath(resolved).empty()) {
        report_.Left(native, LeftReason::SystemFolder);
        return {};
    }
    // An OwnOnly root is not stored. It takes effect only when the caller passes the returned path
    // as `within`.
    if (use == RootUse::Shared) roots_.push_back(resolved);
    return resolved;
}

void RemovalScope::Protect(const std::string& native) {
    const std::string resolved = Resolve(native);
    if (resolved.empty()) return;
    protected_.push_back({native, resolved});
    // What a link there leads to is the data directory's content too.
    const std::string followed = platform::CanonicalPath(resolved);
    // Judge compares text, so both the link's own path and the folder it leads to need an entry.
    // Both carry the same written name for the report.
    if (!followed.empty() && followed != resolved) protected_.push_back({native, followed});
}

RemovalScope::Verdict RemovalScope::Judge(const std::string& resolved, const std::string& within, bool rootItself,
                                          bool tree) const {
    Verdict verdict;
    // The result does not depend on the order of the roots. With roots "/a" and "/a/b", the path
    // "/a/b" counts as inside "/a" even if "/a/b" was judged first and gave RootItself; "/a/b/c"
    // gets the longer root "/a/b".
    auto judge = [&](const std::string& root) {
        if (StrictlyInside(resolved, root) || (rootItself && resolved == root)) {
            verdict.kind = Verdict::Inside;
            // The innermost root: it may itself be a mount point.
            if (root.size() > verdict.root.size()) verdict.root = root;
        } else if (resolved == root && verdict.kind == Verdict::Outside)
            verdict.kind = Verdict::RootItself;
    };
    // A named root replaces the shared ones instead of adding to them, so a path inside a shared
    // root but outside `within` is refused.
    if (within.empty()) {
        for (const std::string& root : roots_) judge(root);
    } else {
        judge(within);
    }
    if (verdict.kind != Verdict::Inside) return verdict;
    // A protected directory overrides any root that holds it. With "/d/x" protected, "/d/x" and
    // "/d/x/f" are refused in every case, and "/d" is refused when a whole tree would go.
    for (const Kept& kept : protected_) {
        if (resolved == kept.resolved || StrictlyInside(resolved, kept.resolved) ||
            (tree && StrictlyInside(kept.resolved, resolved)))
            return {Verdict::NotChosen, &kept, {}};
    }
    return verdict;
}

void RemovalScope::NoteRefusal(const std::string& native, const std::string& resolved, const Verdict& verdict) {
    switch (verdict.kind) {
        case Verdict::Inside: break;
        case Verdict::RootItself: report_.Left(native, LeftReason::RootItself); break;
        case Verdict::NotChosen: {
            // The pointer leads into protected_, so a verdict must be used before another Protect
            // call can move the entries.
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

void RemovalScope::NoteOutcome(const std::string& native, const std::string& path,
                               const platform::BeneathRemoval& outcome) {
    if (outcome.gone) {
        report_.Removed();
        return;
    }
    // A stop on the way down means the path itself was not reached, so the note names the folder
    // that blocked it; ELOOP tells a link there from a mount.
    if (!outcome.stoppedAt.empty()) {
        report_.Left(native, outcome.error == ELOOP ? LeftReason::LinkOnTheWay : LeftReason::MountOnTheWay,
                     outcome.stoppedAt);
        return;
    }
    for (const std::string& mountPoint : outcome.mountPoints)
        report_.Left(mountPoint == path ? native : mountPoint, LeftReason::MountPoint);
    // This can follow a mount point noted just above for the same name; the report then keeps the
    // mount as the reason and ignores this error.
    if (outcome.error != 0) report_.LeftAfterError(native, outcome.error);
}

bool RemovalScope::Permits(const std::string& native, const std::string& within, bool rootItself) {
    const std::string resolved = Resolve(native);
    if (resolved.empty()) return false;
    const Verdict verdict = Judge(resolved, within, rootItself, false);
    if (verdict.kind == Verdict::Inside) return true;
    platform::FileStatus status;
    // The answer is false either way, but a refused name that does not exist is not reported as
    // left.
    if (IsThere(resolved, status)) NoteRefusal(native, resolved, verdict);
    return false;
}

RemovalScope::Target RemovalScope::Admitted(const std::string& native, const std::string& within, bool rootItself,
                                            bool tree) {
    const std::string resolved = Resolve(native);
    platform::FileStatus status;
    // A missing path gives the empty target without a note, so removing something twice is
    // harmless to the report.
    if (resolved.empty() || !IsThere(resolved, status)) return {};
    const Verdict verdict = Judge(resolved, within, rootItself, tree);
    if (verdict.kind != Verdict::Inside) {
        NoteRefusal(native, resolved, verdict);
        return {};
    }
    // A tree is never a home folder, wherever it lies.
    if (tree && status.kind == platform::FileKind::Directory && RemovableTreePath(resolved).empty()) {
        report_.Left(native, LeftReason::SystemFolder);
        return {};
    }
    // The root goes along with the path because the platform calls walk down from it; the
    // innermost one also lets a root that is a mount point serve as the start.
    return {resolved, verdict.root};
}

void RemovalScope::RemoveFile(const std::string& native, const std::string& within) {
    const Target target = Admitted(native, within, false, false);
    if (!target.path.empty()) NoteOutcome(native, target.path, platform::RemoveNameBeneath(target.root, target.path));
}

void RemovalScope::RemoveTree(const std::string& native, const std::string& within) {
    const Target target = Admitted(native, within, false, true);
    if (!target.path.empty()) NoteOutcome(native, target.path, platform::RemoveTreeBeneath(target.root, target.path));
}

// Repeats the steps of Admitted instead of calling it, because the caller must be able to tell a
// missing folder (0) from a refused one (-1), and Admitted answers both with an empty target.
int RemovalScope::RemoveFolderIfEmpty(const std::string& native, const std::string& within) {
    const std::string resolved = Resolve(native);
    platform::FileStatus status;
    if (resolved.empty() || !IsThere(resolved, status)) return 0;
    const Verdict verdict = Judge(resolved, within, true, false);
    if (verdict.kind != Verdict::Inside) {
        NoteRefusal(native, resolved, verdict);
        return -1;
    }
    const platform::BeneathRemoval outcome = platform::RemoveEmptyFolderBeneath(verdict.root, resolved);
    // What still holds something, or stands where a folder is named, is
    // the caller's to note.
    if (outcome.error == ENOTEMPTY || outcome.error == ENOTDIR) return outcome.error;
    // ELOOP without a stopping place concerns the folder's own name. It is handled before
    // NoteOutcome, which would file it under the general failures.
    if (outcome.error == ELOOP && outcome.stoppedAt.empty()) {
        report_.Left(native, LeftReason::Link);
        return -1;
    }
    NoteOutcome(native, resolved, outcome);
    return outcome.gone ? 0 : -1;
}

void RemovalScope::RemoveMatching(const std::string& folder, platform::EntryKind kind, const NameMask& mask,
                                  const std::string& within) {
    // The folder may be a root itself, since only entries inside it are removed and not the
    // folder.
    const Target target = Admitted(folder, within, true, false);
    if (target.path.empty()) return;
    platform::BeneathRemoval why;
    // The names are collected before the first removal, so the loop below does not read a folder
    // that it is changing.
    const std::vector<std::string> names = platform::ListFolderEntriesBeneath(target.root, target.path, kind, &why);
    // If the folder could not be reached or is a mount below its root, the folder is noted once
    // and no entry is touched.
    if (!why.stoppedAt.empty() || !why.mountPoints.empty()) {
        NoteOutcome(folder, target.path, why);
        return;
    }
    for (const std::string& name : names) {
        if (!mask.Matches(name)) continue;
        // Each entry is addressed through the resolved folder and judged anew, so a protected
        // directory among the matches is kept and noted on its own.
        if (kind == platform::EntryKind::Folders)
            RemoveTree(target.path + "/" + name, within);
        else
            RemoveFile(target.path + "/" + name, within);
    }
}
