#pragma once
// What an uninstall run removed and what it left, and why: the count of
// names removed and one entry per name left (refused, failed, or not used),
// for the final box and standard error.  One object per run, used on the
// run's thread.
#include <cstddef>
#include <string>
#include <vector>

// Why something the run was asked to remove is still there.
enum class LeftReason {
    Outside,         // not inside the program folder or a chosen data directory (detail: what it resolves to)
    RootItself,      // the program folder or a data directory itself, where only what it holds may go
    NotChosen,       // at, in or holding a data directory that was not chosen (detail: that directory)
    MountPoint,      // another file system, or another mount of one, is mounted there
    MountOnTheWay,   // lies beneath a folder where another file system is mounted (detail: that folder)
    Link,            // a symbolic link where a folder is to be removed, or a root that is one
    LinkOnTheWay,    // lies beneath a folder that has become a symbolic link (detail: that folder)
    SystemFolder,    // "/", a folder directly under it, or an account's home folder
    NotFolder,       // a program folder or data directory that is no folder
    InUse,           // EBUSY, ETXTBSY
    NoPermission,    // EACCES, EPERM, EROFS
    NotEmpty,        // a listed folder that still holds what the installation did not list
    HoldsNamed,      // a listed folder that still holds only what the report names as left
    HoldsOther,      // a folder of a chosen data directory that still holds other files
    LinePassedOver,  // a line of the installed-file list that is no full path, or has blanks at its start or end
    Untrusted,       // settings or a list that other accounts can change
    NotRun,          // a setup program or server library that is not used
    NotStarted,      // the script that finishes the uninstall
    ListTooLarge,    // the installed-file list is over its size limit
    Unreadable,      // the installed-file list cannot be read
    Failed,          // any other error (its text follows)
};

struct LeftEntry {
    std::string path;  // native
    LeftReason reason;
    std::string detail;  // the system's words for the error, or empty

    bool operator==(const LeftEntry&) const = default;
};

class RemovalReport {
public:
    // With `toStandardError`, every entry left is also written to standard
    // error when it is noted ("Remquill: <path>: <reason>").
    explicit RemovalReport(bool toStandardError = true) : toStandardError_(toStandardError) {}

    void Removed() { ++removed_; }
    // Notes a name left; a name already noted (with or without a trailing
    // separator) is not noted twice.
    void Left(const std::string& native, LeftReason reason, const std::string& detail = {});
    // Notes a name whose removal failed with the errno value.
    void LeftAfterError(const std::string& native, int error);

    std::size_t RemovedCount() const { return removed_; }
    const std::vector<LeftEntry>& LeftEntries() const { return left_; }
    bool Complete() const { return left_.empty(); }
    // Whether the name is noted as left (with or without a trailing
    // separator).
    bool Names(const std::string& native) const;

    // The text of the final box in the uninstaller's language
    // (Windows-1252): the heading, the count removed, and the entries left,
    // at most `maxEntries` of them (then how many more there are).
    std::string Text(const char* heading, std::size_t maxEntries) const;
    // One entry: "<path>: <reason>[: <detail>]" (Windows-1252).
    static std::string Line(const LeftEntry& entry);

private:
    bool toStandardError_;
    std::size_t removed_ = 0;
    std::vector<LeftEntry> left_;
};
