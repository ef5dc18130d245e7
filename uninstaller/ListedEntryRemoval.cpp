#include "uninstaller/ListedEntryRemoval.h"

#include <cerrno>
#include <set>

#include "Platform/fs/NativePath.h"
#include "Platform/fs/TreeRemoval.h"

namespace {

// How deep nested deferred folders are followed.
constexpr int kDeferredDepth = 64;

bool NamesListedFolder(const CString& path) {
    const int length = path.GetLength();
    return length > 0 && (path[length - 1] == '\\' || path[length - 1] == '/');
}

// What the script, which removes the program file and then each deferred
// folder, inner ones first, leaves in the folder: nothing, only names the
// report already gives a reason of their own for, or something else (what
// the installation did not list).
enum class Remainder { None, Named, Unlisted };

Remainder RemainderAfterScript(const std::string& folder, const std::set<std::string>& deferred,
                               const std::string& programFile, const RemovalReport& report, int depth) {
    if (depth > kDeferredDepth) return Remainder::Unlisted;
    Remainder remainder = Remainder::None;
    for (const std::string& name : platform::ListFolderEntries(folder, platform::EntryKind::NonFolders)) {
        const std::string path = folder + "/" + name;
        if (path == programFile) continue;
        if (!report.Names(path)) return Remainder::Unlisted;
        remainder = Remainder::Named;
    }
    for (const std::string& name : platform::ListFolderEntries(folder, platform::EntryKind::Folders)) {
        const std::string inner = folder + "/" + name;
        const Remainder left = deferred.count(inner) != 0
                                   ? RemainderAfterScript(inner, deferred, programFile, report, depth + 1)
                                   : (report.Names(inner) ? Remainder::Named : Remainder::Unlisted);
        if (left == Remainder::Unlisted) return left;
        if (left == Remainder::Named) remainder = left;
    }
    return remainder;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Whether the line can be taken as it stands: a full path without blanks at
// its start or at the end of the line or of its last name (the list's
// platform drops those where this one keeps them, so such a line may mean
// another name than it shows).
bool TakenAsItStands(const std::string& native, const CString& line) {
    const int length = line.GetLength();
    if (native.empty() || native[0] != '/' || IsBlank(line[0]) || IsBlank(line[length - 1])) return false;
    return length < 2 || !NamesListedFolder(line) || !IsBlank(line[length - 2]);
}

}  // namespace

void RemoveListedEntries(const InstalledPathSet& paths, RemovalScope& scope, std::list<std::string>& deferred) {
    for (auto entry = paths.rbegin(); entry != paths.rend(); ++entry) {
        if (entry->IsEmpty()) continue;
        const std::string native = platform::NativePath(std::string(*entry, static_cast<size_t>(entry->GetLength())));
        if (!TakenAsItStands(native, *entry)) {
            scope.Report().Left(native, LeftReason::LinePassedOver);
            continue;
        }
        if (!NamesListedFolder(*entry)) {
            scope.RemoveFile(native, {});
            continue;
        }
        const int error = scope.RemoveFolderIfEmpty(native, {});
        if (error == ENOTEMPTY) deferred.push_back(RemovalScope::Resolve(native));
        // Something else stands where the list names a folder.
        if (error == ENOTDIR) scope.Report().LeftAfterError(native, error);
    }
}

void ReportFoldersLeftForScript(const std::list<std::string>& deferred, const std::string& programFile,
                                RemovalReport& report) {
    const std::set<std::string> folders(deferred.begin(), deferred.end());
    const std::string program = RemovalScope::Resolve(programFile);
    for (const std::string& folder : deferred) {
        switch (RemainderAfterScript(folder, folders, program, report, 0)) {
            case Remainder::None: break;
            case Remainder::Named: report.Left(folder, LeftReason::HoldsNamed); break;
            case Remainder::Unlisted: report.Left(folder, LeftReason::NotEmpty); break;
        }
    }
}
