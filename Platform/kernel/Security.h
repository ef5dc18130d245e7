#pragma once
// Local memory blocks and security descriptors of the Win32 kernel.
//
// The platform keeps every object and file private to the account that
// creates it (stores readable by others at most), so a security descriptor
// here only records that choice: it grants access to its owner and to no one
// else, and no call can widen that.
#include <cstddef>

#include "Platform/kernel/Error.h"
#include "Platform/win32/WinTypes.h"

typedef void* HLOCAL;

#define LMEM_FIXED 0x0000u
#define LMEM_ZEROINIT 0x0040u
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)

// A fixed block of at least one byte, zero-filled with LMEM_ZEROINIT.  Null
// with ERROR_NOT_ENOUGH_MEMORY, or ERROR_INVALID_PARAMETER for flags other
// than those two (movable blocks are not supported).
HLOCAL LocalAlloc(UINT flags, std::size_t bytes);

// Frees a block of LocalAlloc (null is allowed) and answers null.
HLOCAL LocalFree(HLOCAL block);

#define SECURITY_DESCRIPTOR_REVISION 1u
#ifndef ERROR_UNKNOWN_REVISION
#define ERROR_UNKNOWN_REVISION 1305L
#endif

// An owner-only descriptor: the owner may read and change the object, no
// other account may change it.
struct SECURITY_DESCRIPTOR {
    BYTE Revision;
    BYTE Sbz1;
    WORD Control;
};
typedef void* PSECURITY_DESCRIPTOR;

#define SECURITY_DESCRIPTOR_MIN_LENGTH (sizeof(SECURITY_DESCRIPTOR))

// Makes the memory at `descriptor` an owner-only descriptor.  FALSE with
// ERROR_INVALID_PARAMETER for a null pointer, or ERROR_UNKNOWN_REVISION
// for a revision other than SECURITY_DESCRIPTOR_REVISION.
BOOL InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR descriptor, DWORD revision);

namespace platform {

// Whether the process runs with the system's rights (effective uid 0), as
// a member of the Administrators group would on Windows.
bool EffectiveUserIsRoot();

}  // namespace platform
