/*
 * Serves local blocks from the C heap, fills in security descriptors and checks the effective uid;
 * refused arguments set the last error.
 */
#include "Platform/kernel/Security.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

HLOCAL LocalAlloc(UINT flags, std::size_t bytes) {
    if ((flags & ~(LMEM_FIXED | LMEM_ZEROINIT)) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // malloc(0) may answer null, which would pass for exhausted memory below, so a request for 0
    // bytes takes 1.
    const std::size_t size = bytes != 0 ? bytes : 1;
    void* block = (flags & LMEM_ZEROINIT) != 0 ? std::calloc(1, size) : std::malloc(size);
    if (block == nullptr) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return block;
}

HLOCAL LocalFree(HLOCAL block) {
    std::free(block);
    return nullptr;
}

BOOL InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR descriptor, DWORD revision) {
    if (descriptor == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (revision != SECURITY_DESCRIPTOR_REVISION) {
        SetLastError(ERROR_UNKNOWN_REVISION);
        return FALSE;
    }
    // Value-initialized, so Sbz1 and Control end up zero whatever the caller's memory held.
    SECURITY_DESCRIPTOR fresh{};
    fresh.Revision = static_cast<BYTE>(revision);
    std::memcpy(descriptor, &fresh, sizeof fresh);
    return TRUE;
}

bool platform::EffectiveUserIsRoot() { return geteuid() == 0; }
