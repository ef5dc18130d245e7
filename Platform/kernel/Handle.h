#pragma once
// Kernel objects behind HANDLE values: one process-wide table that the
// synchronisation objects (and later kinds) register in, with the generic
// handle operations CloseHandle and WaitForSingleObject.
#include <memory>

#include "Platform/kernel/Error.h"
#include "Platform/win32/WinTypes.h"

#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu

#define DELETE 0x00010000u
#define READ_CONTROL 0x00020000u
#define SYNCHRONIZE 0x00100000u
#define STANDARD_RIGHTS_REQUIRED 0x000F0000u
#define MUTEX_MODIFY_STATE 0x0001u
#define MUTEX_ALL_ACCESS (STANDARD_RIGHTS_REQUIRED | SYNCHRONIZE | MUTEX_MODIFY_STATE)

// Accepted where Windows takes one; the platform does not widen access from
// it (every object and file is private to the account that creates it).
struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    void* lpSecurityDescriptor;
    BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;
typedef SECURITY_ATTRIBUTES* PSECURITY_ATTRIBUTES;

// Closes a handle of the table.  An object lives on while an operation on it
// is still running.  FALSE with ERROR_INVALID_HANDLE for an unknown handle.
BOOL CloseHandle(HANDLE handle);

// WAIT_OBJECT_0 when the object was signalled (a mutex: taken), WAIT_TIMEOUT,
// WAIT_ABANDONED when a mutex is taken whose previous owner ended without
// releasing it, WAIT_FAILED (with the last error) for a bad handle.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

namespace platform {

// Base of every object behind a HANDLE.
class KernelObject {
public:
    virtual ~KernelObject() = default;
    // The wait of WaitForSingleObject.  The default is not waitable:
    // WAIT_FAILED with ERROR_INVALID_HANDLE.
    virtual DWORD Wait(DWORD milliseconds);
};

// Enters an object into the table and answers its new handle.  Handle values
// are never reused, so a closed handle stays invalid.
HANDLE RegisterKernelObject(std::shared_ptr<KernelObject> object);

// The object behind a handle, or null (and ERROR_INVALID_HANDLE).
std::shared_ptr<KernelObject> LookupKernelObject(HANDLE handle);

// The object behind a handle when it is of kind T, or null (and ERROR_INVALID_HANDLE).
template <class T>
std::shared_ptr<T> LookupKernelObjectAs(HANDLE handle) {
    std::shared_ptr<T> object = std::dynamic_pointer_cast<T>(LookupKernelObject(handle));
    if (!object) SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

}  // namespace platform
