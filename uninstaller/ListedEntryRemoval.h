#pragma once
// The removal of what the installed-file list names: from the last entry
// to the first, so that what a folder holds goes before the folder; an
// entry ending with a separator is a folder, removed when empty, every
// other entry one file.  Only inside the scope's roots; what is refused or
// fails goes to the run's report.  Used on the run's thread.
#include <list>
#include <string>

#include "uninstaller/InstalledFileList.h"
#include "uninstaller/RemovalReport.h"
#include "uninstaller/RemovalScope.h"

// Removes the entries; a folder that still holds something is added to
// `deferred` (its resolved native path), for the script that runs once the
// uninstaller has ended.
void RemoveListedEntries(const InstalledPathSet& paths, RemovalScope& scope, std::list<std::string>& deferred);

// Notes every deferred folder that the script cannot remove: one that holds
// anything but the uninstaller's program file (`programFile`, native) and
// other deferred folders the script can remove.
void ReportFoldersLeftForScript(const std::list<std::string>& deferred, const std::string& programFile,
                                RemovalReport& report);
