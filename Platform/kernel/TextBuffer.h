#pragma once
// Hands a text to a caller's buffer the way the Win32 "get a path" calls do.
#include <cstring>
#include <string_view>

#include "Platform/win32/WinTypes.h"

namespace platform {

// Copies the text with its terminator and answers its length; when it does
// not fit (or there is no buffer) answers the size it needs, terminator
// included, and leaves the buffer alone.
inline DWORD CopyToBufferOrNeed(std::string_view text, char* buffer, DWORD size) {
    if (buffer == nullptr || text.size() >= size) return static_cast<DWORD>(text.size() + 1);
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return static_cast<DWORD>(text.size());
}

}  // namespace platform
