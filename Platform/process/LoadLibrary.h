#pragma once
// Libraries loaded at run time: page-class libraries and in-process
// component servers.  A module handle is the loader's handle of the library,
// so GetModuleFileNameA takes it as well.
#include "Platform/win32/WinTypes.h"

// As on Windows.  Callers cast it to the function's real type; going through
// void (*)() keeps g++'s -Wcast-function-type quiet.
typedef intptr_t (*FARPROC)();

// Loads a shared library by its absolute name and answers its handle;
// loading one library again answers the same handle and counts one more
// load.  The name is mapped as every file name is (platform::NativePath), so
// "C:\Libs\a.so" and "/Libs/a.so" name one file.  Nothing is searched: a
// name that is not absolute after mapping is not looked for anywhere (not
// beside the program, not in the current folder, not in the loader's
// folders).  All references of the library are bound at once, so a library
// that cannot be completed does not load.  Null on failure, with
// ERROR_INVALID_PARAMETER (null or empty name), ERROR_MOD_NOT_FOUND (a
// relative name, or no such file) or ERROR_BAD_EXE_FORMAT (a file that does
// not load; the loader's reason goes to the debugger output).
HMODULE LoadLibraryA(LPCSTR fileName);

// The address of a function that the library itself exports (not one of the
// libraries it depends on).  A name of the form "_name@N" (the decoration of
// a standard-call function with N bytes of arguments) is looked up as
// "name": ELF symbol names carry no such decoration.  Null with
// ERROR_INVALID_HANDLE for a handle that LoadLibraryA did not hand out or
// that is freed, ERROR_PROC_NOT_FOUND for an unknown name or an ordinal
// (names only).
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);

// Undoes one LoadLibraryA; the library is unloaded with its last load.  When
// it is gone from the process, the resources it registered under its handle
// go with it (platform::ForgetModuleResources).  FALSE with
// ERROR_INVALID_HANDLE for a handle that is not loaded.
BOOL FreeLibrary(HMODULE module);

namespace platform {

// The module handle of the loaded object that holds the address, as
// LoadLibraryA answers it for a library: a library registers its own
// resources under it (platform::RegisterResource).  Null for an address
// outside every loaded object.  The program's own resources are registered
// under null, not under this handle.
HMODULE ModuleOfAddress(const void* address);

}  // namespace platform
