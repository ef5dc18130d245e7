#pragma once
// What the launcher tells the person when its project does not load, or a
// page of it cannot be shown: the archive's name, the file it needs when
// that one failed, and the reason, from the launcher's strings 6-17 (in the
// user's language), in a message box with the launcher's caption.
#include <exception>
#include <string>

#include "Platform/win32/WinTypes.h"
#include "VodororDLL/runtime/project/CompanionArchives.h"

// The string resources of the message: its first line and the reasons.
enum LoadFailureString : UINT {
    kLoadFailedHeadline = 6,  // "The project could not be loaded:"
    kLoadFailedNotFound,      // the file does not exist
    kLoadFailedNoAccess,      // the file may not be read
    kLoadFailedUnreadable,    // opening or reading the file failed otherwise
    kLoadFailedEmpty,         // the file is empty
    kLoadFailedTruncated,     // the data end inside the archive
    kLoadFailedNotProject,    // not a project archive, or damaged
    kLoadFailedUnsupported,   // a version this program does not read
    kLoadFailedNoMemory,      // the archive asks for more memory than there is
    kRunFailedHeadline,       // "A page of the project could not be shown:"
    kLoadFailedNeededFile,    // "A file that it needs:"
    kLoadFailedDamaged,       // a file the project needs is damaged or incomplete
};

// The reason a load of `path` failed: `thrown` is what VodororLoad threw,
// null when it answered no project.  The file is looked at again to tell a
// missing, unreadable or empty one from an archive that holds no project.
LoadFailureString LoadFailureReason(const std::string& path, const std::exception_ptr& thrown);

// The message: the first line, the archive's name, the reason.
std::string LoadFailureMessage(const std::string& path, const std::exception_ptr& thrown);

// Shows the message (MB_OK, error icon) owned by `owner`, with the caption.
void ReportLoadFailure(HWND owner, const std::string& caption, const std::string& path,
                       const std::exception_ptr& thrown);

// The message for a companion archive the project cannot use: the headline
// (kLoadFailedHeadline at the load, kRunFailedHeadline while a page loads),
// the project archive, "A file that it needs:", the companion and the reason.
std::string CompanionFailureMessage(LoadFailureString headline, const std::string& path,
                                    const CompanionProblem& problem);
void ReportCompanionFailure(HWND owner, const std::string& caption, const std::string& path,
                            const CompanionProblem& problem);

// The message for a run that ended by what the engine threw: a companion
// archive as CompanionFailureMessage says; anything else with the page
// headline, the project archive and the reason (memory, else damaged data;
// the engine has shown its own report first).
std::string RunFailureMessage(const std::string& path, const std::exception_ptr& thrown);
void ReportRunFailure(HWND owner, const std::string& caption, const std::string& path,
                      const std::exception_ptr& thrown);
