/*
 * Checks a client's name byte by byte and answers yes or no without changing it.
 */
#include "Tools/Ordavest/server/ObjectNames.h"

#include <cstring>

bool IsValidObjectName(const char* name, NameUse use) {
    if (name == nullptr) return false;
    const std::size_t length = std::strlen(name);
    if (length == 0 || length > 63) return false;
    for (std::size_t i = 0; i < length; ++i) {
        // Unsigned, so that bytes from 0x80 up do not turn negative and fail as control
        // characters.
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F || c == ' ' || c == 0xA0) return false;
        if (std::strchr(",()[]\":", c) != nullptr) return false;
        // As an index column "-Price" passes, while "-" alone and "a-b" fail.
        if (c == '-' && !(i == 0 && use == NameUse::IndexColumn && length > 1)) return false;
    }
    return true;
}
