#pragma once
// Libraries loaded at run time: page-class libraries and in-process
// component servers.  A module handle is the loader's handle of the library,
// so GetModuleFileNameA takes it as well.
#include "Platform/win32/WinTypes.h"

// As on Windows.  Callers cast it to the function's real type; going through
// void (*)() keeps g++'s -Wcast-function-type quiet.
typedef intptr_t (*FARPROC)();

// Loads a shared library and answers its handle; loading one library again
// answers the same handle and counts one more load.  The name is mapped as
// every file name is (platform::NativePath).  A name with a folder is opened
// as it stands; a bare file name is looked for beside the program first and
// then in the loader's folders (LD_LIBRARY_PATH, the system's library
// folders).  All references of the library are bound at once, so a library
// that cannot be completed does not load.  Null on failure, with
// ERROR_INVALID_PARAMETER (null or empty name), ERROR_MOD_NOT_FOUND (no such
// file) or ERROR_BAD_EXE_FORMAT (a file that does not load; the loader's
// reason goes to the debugger output).
HMODULE LoadLibraryA(LPCSTR fileName);

// The address of a function that the library itself exports (not one of the
// libraries it depends on).  Null with ERROR_INVALID_HANDLE for a handle that
// LoadLibraryA did not hand out or that is freed, ERROR_PROC_NOT_FOUND for an
// unknown name or an ordinal (names only).
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);

// Undoes one LoadLibraryA; the library is unloaded with its last load.
// FALSE with ERROR_INVALID_HANDLE for a handle that is not loaded.
BOOL FreeLibrary(HMODULE module);
