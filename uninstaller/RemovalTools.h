#pragma once
// The uninstaller's removal tools: free helper names, the documents folder,
// folder trees and name masks, the Start-menu entry, the download component
// and the plug-in folder entries.  Paths given as WyString or char* are the
// system's text (Windows-1252, '\' or '/' separators) and are mapped to
// native paths here; CString helper names are native paths.  The folder
// tools pass failed removals over silently; the menu entry and the download
// component are removed through the run's RemovalScope, which notes what it
// keeps.  No tree removal leaves the file system of its folder.  No state
// but the registry and the files; call from one thread.
#include <string>

#include "Platform/mfc/String.h"
#include "Sources/WyString.h"
#include "uninstaller/NameMask.h"

class RemovalScope;

#define CSIDL_PERSONAL 0x0005

// A native path from `pattern` with its first "%d" replaced by a random
// number 0..32767 (getrandom) that names nothing yet and could be created
// (tried with O_CREAT | O_EXCL | O_NOFOLLOW, then removed again); empty
// after 1000 numbers that did not serve.  Only "%d" is replaced: the rest
// of the pattern is never read as a format.
CString MakeUniqueHelperName(CString pattern);

// Whether anything stands at the native path (a link counts as itself,
// whether or not its target exists).
bool NativeEntryExists(const std::string& native);

// The native path of a special folder: CSIDL_PERSONAL is the XDG documents
// folder; every other id, and failure, give the empty path.
void GetSpecialFolderPath(int folderId, CString& path);

// The canonical form of a folder path that may be removed as a tree: its
// parent resolved (a link as the last component stays a link), and neither
// "/", a folder directly under it, nor an account's home folder.  Empty
// when refused or when the parent does not exist.
std::string RemovableTreePath(const std::string& native);

// Deletes a folder with everything in it, never following a link.  Paths of
// fewer than 4 characters and those RemovableTreePath refuses are left
// alone.
void DeleteDirectoryTree(WyString folder);

// Deletes the files (not folders) of the folder whose names match the mask
// (wildcards only); with `recurse` first in every sub-folder, each then
// removed when it has become empty.  The folder path ends with a separator.
void DeleteTreeByMask(WyString folder, WyString mask, bool recurse);
// The same without recursion, for a mask with literal parts.
void DeleteFilesByMask(WyString folder, const NameMask& mask);

// Removes "Product Menu.desktop" and then, when empty, the folder
// "Ozmarplex" of the menu folder named by the "Programs" value of the
// Explorer "Shell Folders" (else "User Shell Folders") key of the user's
// settings, else of the XDG applications folder.  Nothing is removed when
// the "Ozmarplex" folder holds a sub-folder.  The "Ozmarplex" folder is a
// root of the scope for these removals only.
void RemoveStartMenuFolder(RemovalScope& scope);

// Removes the download component named by the machine settings key
// "Software\Dorvik System Software\QV - Download\1.0\InstDir", a folder
// with or without its trailing separator: its "*.qva" files and "qvd.ini"
// (names in that folder), then the folder when empty; the folder is a root
// of the scope for these removals only.  The key tree "QV - Download" is
// deleted only when nothing of the component was kept (a folder left
// because it holds other files is no keeping).  Nothing at all when the
// folder value has 3 characters or fewer, or cannot be read.
void RemoveDownloadComponent(RemovalScope& scope);

// Plug-in folder entries (Plugins\Path_nnnn of "Dorvik System Software",
// "Quorvantel Gallery" under each version of "0.2.1", "1.0"; the current
// version is "1.0").
bool RemovePluginPathEntry(const char* path);
bool AddPluginPathEntry(const char* path);
// The n-th entry over all versions (from 0) into the buffer; false when
// there are fewer.
bool FindPluginPath(char* buffer, int size, int n);
