#pragma once
// Resources embedded into the program.  Each embedded resource registers its
// bytes once, before it is looked up, under its module (null: the program
// itself), type and name; the Windows calls then find and lend them.  The
// memory is the embedded data itself and is read-only: callers that change
// a resource work on a copy.
#include <cstddef>

#include "Platform/win32/WinTypes.h"

typedef void* HGLOBAL;
struct HRSRC__;
typedef HRSRC__* HRSRC;

// A number in the place of a name or type text (numbers are below 0x10000).
#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEA
#define IS_INTRESOURCE(r) ((reinterpret_cast<ULONG_PTR>(r) >> 16) == 0)

// A library's resources are registered under its own handle
// (platform::ModuleOfAddress, Platform/process/LoadLibrary.h) while it loads.
//
// A bitmap resource is a packed DIB without file header: the info header,
// the colour table and the pixel rows.
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_RCDATA MAKEINTRESOURCE(10)

// The resource of that type and name in the module (null: the program), or
// null.  Names and types are numbers (MAKEINTRESOURCE), "#<number>" texts,
// or texts compared without regard to letter case.
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
#define FindResource FindResourceA

// The resource's data handle, or null for a null resource.
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
// The first byte of the resource's data (read-only), or null.
LPVOID LockResource(HGLOBAL data);
// The size of the resource's data in bytes, 0 for a null resource.
DWORD SizeofResource(HMODULE module, HRSRC resource);

namespace platform {

// Enters a resource into the process-wide table.  The data are not copied:
// they must live as long as the process (embedded arrays do).  A resource of
// the same module, type and name is replaced.  Thread-safe.
void RegisterResource(HMODULE module, LPCSTR type, LPCSTR name, const void* data, std::size_t size);

// Forgets every resource registered under the module (FreeLibrary calls it
// when a library leaves the process): they are found no more, and handles
// of them that callers still hold lend no data (null, size 0).  Null: the
// program, whose resources are never forgotten.
void ForgetModuleResources(HMODULE module);

}  // namespace platform
