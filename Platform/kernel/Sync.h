#pragma once
// Critical sections and mutexes of the Win32 kernel.
//
// A critical section is recursive, as on Windows.  A mutex is recursive for
// its owning thread and has a timed wait.  A named mutex is shared by every
// process of this account that opens the same name (names that differ in
// letter case are different mutexes): it is held as a lock on a file in the
// account's private lock folder, so the kernel frees it when its holder
// ends, and the next waiter then gets WAIT_ABANDONED.
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

#include "Platform/kernel/Error.h"
#include "Platform/kernel/Handle.h"
#include "Platform/win32/WinTypes.h"

struct CRITICAL_SECTION {
    std::recursive_mutex mutex;
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;

// The section is usable from its construction on; these keep the Windows calls.
void InitializeCriticalSection(CRITICAL_SECTION* section);
void DeleteCriticalSection(CRITICAL_SECTION* section);
void EnterCriticalSection(CRITICAL_SECTION* section);
BOOL TryEnterCriticalSection(CRITICAL_SECTION* section);
void LeaveCriticalSection(CRITICAL_SECTION* section);

// A null name makes a mutex of this process only.  With a name: when any
// process (this one included) already has the name open, the last error is
// ERROR_ALREADY_EXISTS, the existing mutex is opened and initialOwner is
// ignored; otherwise the last error is ERROR_SUCCESS.  Null (with the last
// error) when the lock folder cannot be used or the name is too long
// (more than MAX_PATH characters: ERROR_FILENAME_EXCED_RANGE).
HANDLE CreateMutexA(SECURITY_ATTRIBUTES* attributes, BOOL initialOwner, const char* name);

// Opens a named mutex that some process has open; null with
// ERROR_FILE_NOT_FOUND when none has.
HANDLE OpenMutexA(DWORD desiredAccess, BOOL inheritHandle, const char* name);

// FALSE with ERROR_NOT_OWNER when the calling thread does not own the mutex.
// Each successful wait needs one release.
BOOL ReleaseMutex(HANDLE mutex);

namespace platform {

// A named object's name as a file name in the account's lock folder: the
// prefix, then the name with letters, digits, '_' and '-' kept and every
// other byte as %XX, so no name can hold a separator or be "." or "..", and
// names that differ in case stay different.  A result longer than
// `maxLength` becomes the prefix, '#' and two independent 64-bit hashes of
// the name.  Named mutexes use the prefix "mutex-".
std::string EscapeObjectName(std::string_view prefix, std::string_view name, std::size_t maxLength = 200);

}  // namespace platform
