#include "Platform/ui/Icon.h"

#include "Platform/kernel/Error.h"

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
    // An icon handle is its resource's entry, which stays distinct for the
    // life of the process.
    HRSRC resource = FindResourceA(instance, name, RT_GROUP_ICON);
    if (resource == nullptr) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return reinterpret_cast<HICON>(resource);
}
