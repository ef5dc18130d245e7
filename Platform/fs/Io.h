#pragma once
// The runtime library's file-system calls and their Win32 twins.  Every name
// is a name as the system holds it and goes through platform::NativePath.
#include <cstddef>
#include <string>
#include <vector>

#include "Platform/win32/WinTypes.h"

// Mode 0: exists; 2: writable; 4: readable; 6: both.  0 when the file has
// the access, else -1 with errno (ENOENT, EACCES; EINVAL for another mode).
int _access(const char* name, int mode);

// Creates one directory (mode 0777 less the umask).  0, or -1 with errno
// (EEXIST when it exists, ENOENT when its parent does not).
int _mkdir(const char* name);

// TRUE, or FALSE with the last error (ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED...).
// DeleteFileA does not remove directories, RemoveDirectoryA only empty ones.
BOOL DeleteFileA(const char* name);
BOOL RemoveDirectoryA(const char* name);

// FILE_ATTRIBUTE_DIRECTORY for a folder, FILE_ATTRIBUTE_NORMAL for anything
// else that exists; INVALID_FILE_ATTRIBUTES with the last error when the
// name is null or names nothing that can be reached.
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
DWORD GetFileAttributesA(const char* name);

// The current directory as the system's text ('/' separators, no trailing
// one).  Answers its length; when the buffer is too small, the size needed
// including the terminator (and the buffer is left alone).  0 on failure.
DWORD GetCurrentDirectoryA(DWORD size, char* buffer);
BOOL SetCurrentDirectoryA(const char* name);

namespace platform {

struct FoundFile {
    std::string name;  // the entry's name as the system's text, no folder
    bool isDirectory;
};

// The entries of a pattern's folder whose names match its last component,
// where '*' stands for any run of characters and '?' for one, and letter
// case does not matter ("C:\Logs\*.log", "data/Img??.*").  "*.*" matches
// every name, with or without a dot.  The entries "." and ".." are not
// listed.  Sorted by name; empty when the folder cannot be read.
std::vector<FoundFile> FindFiles(const char* pattern);

// Whether a name matches a Windows wildcard pattern as FindFiles matches it.
bool WildcardMatch(const char* pattern, const char* name);

}  // namespace platform
