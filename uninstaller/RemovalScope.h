#pragma once
// Where an uninstall run may remove: inside the program folder and inside
// the data directories the person chose (its roots), and inside the folders
// of the download component and the menu entry (roots of their own, which
// serve only their own removals), never at or inside a data directory that
// was not chosen.  A path is judged with its folder resolved (links, "."
// and ".." in it) and its last component kept as written, so a link is
// removed as a link and never followed; the path removed is the one judged.
// A root itself is only ever removed as an empty folder.  A root may be a
// mount point (what it holds is what the settings name), but below a root
// nothing is removed where another file system (or another mount of one)
// is mounted, or beneath such a place: the path judged is reached by
// walking down from its root, name by name, following no link and crossing
// no mount (platform::RemoveNameBeneath and its kin), and no tree removal
// enters a mount.  What is refused, and what fails, is noted in the run's
// report with its cause when something is there; a name that is not there
// is passed over.  Paths are native.  One object per run, used on the run's
// thread.
#include <string>
#include <vector>

#include "Platform/fs/TreeRemoval.h"
#include "uninstaller/NameMask.h"
#include "uninstaller/RemovalReport.h"

class RemovalScope {
public:
    explicit RemovalScope(RemovalReport& report) : report_(report) {}

    // Whether a root serves every removal that names no root of its own, or
    // only those that name it.
    enum class RootUse { Shared, OwnOnly };

    // Makes the folder a root: it must be a real folder (not a link), and
    // neither "/", a folder directly under it, nor an account's home folder.
    // Answers its resolved path, or empty when it is not there or refused
    // (refusals noted).
    std::string AdmitRoot(const std::string& native, RootUse use = RootUse::Shared);
    // A data directory that was not chosen: nothing at or inside it, and no
    // tree that holds it, is removed.  Refusals name it as written and as it
    // resolves.
    void Protect(const std::string& native);

    // Each removal limits the path to the root `within` (a resolved root
    // answered by AdmitRoot) or, when that is empty, to any root.
    //
    // Whether the path lies inside (`rootItself`: or is) the root(s) and
    // outside every data directory not chosen; a refusal of something that
    // is there is noted with its cause.
    bool Permits(const std::string& native, const std::string& within, bool rootItself);
    // One name that is no folder (a link as a link).
    void RemoveFile(const std::string& native, const std::string& within);
    // A folder with everything in it (a link as a link).
    void RemoveTree(const std::string& native, const std::string& within);
    // An empty folder; the root itself may be.  Answers 0 when it is gone or
    // was not there; ENOTEMPTY when it still holds something and ENOTDIR
    // when something else stands there (neither noted: the caller says what
    // stays); -1 when it was refused or failed otherwise (noted).
    int RemoveFolderIfEmpty(const std::string& native, const std::string& within);
    // The entries of that kind directly in the folder (the root itself
    // allowed) whose names match the mask: files one by one, folders each
    // with its tree.
    void RemoveMatching(const std::string& folder, platform::EntryKind kind, const NameMask& mask,
                        const std::string& within);

    RemovalReport& Report() { return report_; }

    // The path with its folder resolved and its last component kept
    // (trailing separators dropped; a last component "." or ".." resolved
    // too); empty when the folder cannot be resolved.
    static std::string Resolve(const std::string& native);

private:
    // A data directory not chosen: as its settings name it, and resolved.
    struct Kept {
        std::string written;
        std::string resolved;
    };
    // Where a path lies against the roots and the kept data directories.
    struct Verdict {
        enum Kind { Inside, Outside, RootItself, NotChosen } kind = Outside;
        const Kept* kept = nullptr;  // for NotChosen
        std::string root;            // for Inside: the innermost root that holds it
    };
    // A path to remove and the root it is reached from.
    struct Target {
        std::string path;
        std::string root;
    };

    // The resolved path when it is there and permitted, with its root;
    // empty otherwise.
    Target Admitted(const std::string& native, const std::string& within, bool rootItself, bool tree);
    Verdict Judge(const std::string& resolved, const std::string& within, bool rootItself, bool tree) const;
    // Notes why the path (`native` as given, `resolved` as judged) is kept.
    void NoteRefusal(const std::string& native, const std::string& resolved, const Verdict& verdict);
    // Notes what a removal of the path (`native` as given, `path` as
    // judged) did: removed, or kept with its cause.
    void NoteOutcome(const std::string& native, const std::string& path, const platform::BeneathRemoval& outcome);

    RemovalReport& report_;
    std::vector<std::string> roots_;  // shared roots
    std::vector<Kept> protected_;
};
