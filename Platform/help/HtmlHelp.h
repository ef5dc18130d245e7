#pragma once
// HTML Help: compiled help files (".chm") shown on the desktop.  A help
// location is "mk:@MSITStore:<file>" followed by "::/<topic>" or by nothing
// (the file's home page); the file is a name in the system's form ('\' or
// '/', any letter case, Windows-1252).  The file is extracted once into the
// account's help cache, and the page's copy goes to the desktop opener
// (Platform/help/DesktopOpener.h), which hands it to the desktop's browser.
//
// The cache: $XDG_CACHE_HOME/ozmar/help (else ~/.cache/ozmar/help), a
// folder only its owner may enter (0700), with one folder per help file,
// named after the file's path, size and time of change, so that a changed
// file is extracted anew.  Entries whose names would leave their folder
// (".." or empty components, backslashes) are skipped, and so are entries
// beyond the size limits below.
#include <cstddef>
#include <string>

#include "Platform/win32/WinTypes.h"

#define HH_DISPLAY_TOPIC 0x0000u

// With HH_DISPLAY_TOPIC, shows the location `file` through the desktop
// opener; `caller` and `data` are not used.  There is no help window: the
// answer is always null.  Every failure (another command, a file that cannot
// be read, a topic it does not hold) only writes a line to the debug output
// under "HtmlHelp".
HWND HtmlHelpA(HWND caller, LPCSTR file, UINT command, ULONG_PTR data);

namespace platform {

class DesktopOpener;

// The extraction of DesktopOpener::ShowHelp: opens the page of the location
// through `opener`'s Open.  False when nothing was opened.
bool ShowCompiledHelp(const std::string& location, DesktopOpener& opener);

// The help cache folder (native path), created when missing; empty when it
// cannot be made or is not private to the account.
std::string HelpCacheFolder();

// Limits of one extraction.
inline constexpr unsigned long long kHelpMaxEntryBytes = 64ull << 20;
inline constexpr unsigned long long kHelpMaxTotalBytes = 512ull << 20;
inline constexpr std::size_t kHelpMaxEntries = 100000;

}  // namespace platform
