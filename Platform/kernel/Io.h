#pragma once
// The runtime library's file-system calls and their Win32 twins.  Every name
// is a name as the system holds it and goes through platform::NativePath.
#include <sys/types.h>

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

// Descriptor calls that go on after a signal interrupts them, and transfers
// that go on after a partial read or write, so that callers see only whole
// results and real errors.

// open(2) of a native path: the descriptor, or -1 with errno.
int OpenDescriptor(const char* native, int flags, mode_t mode);

// Reads until `count` bytes are in or the file ends: the bytes read, or -1
// with errno when a read fails.
ssize_t ReadFully(int fd, void* buffer, std::size_t count);

// Writes all `count` bytes: the bytes written, fewer when a write fails, with
// errno telling why (ENOSPC when the system took no byte).
std::size_t WriteFully(int fd, const void* data, std::size_t count);

// Moves the position from a Windows origin (0 the start, 1 the current
// position, 2 the end): the new position, or -1 with errno (EINVAL for
// another origin or a target before the start).
off_t SeekFrom(int fd, off_t offset, int origin);

}  // namespace platform
