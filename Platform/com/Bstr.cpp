/*
 * Keeps each string in one malloc block and hands out a pointer just past its length prefix.
 * Freeing and measuring step back from that pointer to the prefix, so they accept only null or a
 * pointer that the allocating functions here returned.
 */
#include "Platform/com/Bstr.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "Platform/text/Cp1252.h"

namespace {

// The block: u32 byte length, the units, a zero unit.
constexpr std::size_t kPrefix = sizeof(uint32_t);

uint32_t* PrefixOf(BSTR text) { return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(text) - kPrefix); }

}  // namespace

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
    // Keeps prefix, units and terminator together within 32 bits: with 2-byte units the largest
    // length is (4294967295 - 4 - 2) / 2 = 2147483644.
    if (length > (std::numeric_limits<uint32_t>::max() - kPrefix - sizeof(OLECHAR)) / sizeof(OLECHAR)) return nullptr;
    const std::size_t bytes = std::size_t{length} * sizeof(OLECHAR);
    char* block = static_cast<char*>(std::malloc(kPrefix + bytes + sizeof(OLECHAR)));
    if (block == nullptr) return nullptr;
    const uint32_t prefix = static_cast<uint32_t>(bytes);
    std::memcpy(block, &prefix, kPrefix);
    auto* units = reinterpret_cast<BSTR>(block + kPrefix);
    if (text != nullptr) {
        std::memcpy(units, text, bytes);
    } else {
        std::memset(units, 0, bytes);
    }
    units[length] = 0;
    return units;
}

BSTR SysAllocString(const OLECHAR* text) {
    if (text == nullptr) return nullptr;
    UINT length = 0;
    while (text[length] != 0) ++length;
    return SysAllocStringLen(text, length);
}

void SysFreeString(BSTR text) {
    if (text != nullptr) std::free(PrefixOf(text));
}

UINT SysStringByteLen(BSTR text) {
    if (text == nullptr) return 0;
    uint32_t prefix = 0;
    std::memcpy(&prefix, PrefixOf(text), kPrefix);
    return prefix;
}

// The prefix counts bytes, so 10 means 5 units; zero units inside the text are counted too.
UINT SysStringLen(BSTR text) { return SysStringByteLen(text) / sizeof(OLECHAR); }

namespace platform::com {

BSTR BstrFromCp1252(std::string_view text) {
    // Tested before the cast to UINT, which would cut a larger size short.
    if (text.size() > std::numeric_limits<UINT>::max() / 2) return nullptr;
    BSTR result = SysAllocStringLen(nullptr, static_cast<UINT>(text.size()));
    if (result == nullptr) return nullptr;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Going through unsigned char keeps bytes from 0x80 up from becoming negative.
        result[i] = static_cast<OLECHAR>(Cp1252ToCodePoint(static_cast<unsigned char>(text[i])));
    }
    return result;
}

std::string Cp1252FromBstr(BSTR text) { return Utf16ToCp1252(text); }

}  // namespace platform::com
