/*
 * Looks the pixel limit up in the registry stores in turn and tests picture sizes against it,
 * caching nothing between calls.
 */
#include "Platform/qvimage/PictureLimits.h"

#include <cstdlib>
#include <cstring>

#include "Platform/registry/Registry.h"

namespace platform {

namespace {

// The setting in one store; 0 when it is not there or not a number.
std::uint64_t ReadLimit(HKEY root) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, kPictureLimitKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
    char data[32] = {};
    DWORD type = 0;
    // One byte is held back for the terminator set below, as stored text need not end in a null.
    DWORD size = sizeof data - 1;
    const LONG result = RegQueryValueExA(key, kPictureLimitValue, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS) return 0;
    if (type == REG_DWORD && size == sizeof(DWORD)) {
        DWORD value = 0;
        std::memcpy(&value, data, sizeof value);
        return value;
    }
    if (type != REG_SZ) return 0;
    data[size < sizeof data ? size : sizeof data - 1] = '\0';
    char* end = nullptr;
    const unsigned long long value = std::strtoull(data, &end, 10);
    // Trailing characters ("12x") or no digits give 0; strtoull would turn "-1" into a huge limit,
    // hence the first-character test.
    return end != data && *end == '\0' && data[0] != '-' ? value : 0;
}

}  // namespace

std::uint64_t MaxPicturePixels() {
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
        if (const std::uint64_t limit = ReadLimit(root); limit != 0) return limit;
    return kDefaultMaxPicturePixels;
}

bool WithinPictureLimit(std::uint64_t width, std::uint64_t height) {
    // Dividing avoids overflow: at the default limit, width 20000 allows heights up to 8947.
    return width == 0 || height <= MaxPicturePixels() / width;
}

}  // namespace platform
