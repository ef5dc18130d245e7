#pragma once
// Colour words of the widgets and the engine: 32-bit 0xAARRGGBB values.  In
// a stored word blue is the lowest byte, then green, red and alpha.
#include <cstdint>

constexpr long RGBA(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha) {
    return static_cast<long>(static_cast<uint32_t>(alpha) << 24 | static_cast<uint32_t>(red) << 16 |
                             static_cast<uint32_t>(green) << 8 | blue);
}
constexpr unsigned char RGBA_R(long colour) { return static_cast<unsigned char>(colour >> 16); }
constexpr unsigned char RGBA_G(long colour) { return static_cast<unsigned char>(colour >> 8); }
constexpr unsigned char RGBA_B(long colour) { return static_cast<unsigned char>(colour); }
constexpr unsigned char RGBA_A(long colour) { return static_cast<unsigned char>(colour >> 24); }

// The address of one component's byte inside a stored word (the engine
// runs little-endian only).
inline unsigned char* pRGBA_B(long& colour) { return reinterpret_cast<unsigned char*>(&colour); }
inline unsigned char* pRGBA_G(long& colour) { return reinterpret_cast<unsigned char*>(&colour) + 1; }
inline unsigned char* pRGBA_R(long& colour) { return reinterpret_cast<unsigned char*>(&colour) + 2; }
inline unsigned char* pRGBA_A(long& colour) { return reinterpret_cast<unsigned char*>(&colour) + 3; }
