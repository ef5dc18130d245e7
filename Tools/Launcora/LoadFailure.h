#pragma once
// What the launcher tells the person when its project does not load: the
// archive's name and the reason, from the launcher's strings 6-14 (in the
// user's language), in a message box with the launcher's caption.
#include <exception>
#include <string>

#include "Platform/win32/WinTypes.h"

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
