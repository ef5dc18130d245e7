#pragma once
// The row loop of the colour filters that change the pulled rows in place:
// rows in bands side by side (each band from its last row to its first), the
// stop test before every row.
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "VeviVevade/color/framework/RowBands.h"

namespace colourrows {

// Calls mapRow(row) for the rows destY .. destY + height - 1 in bands, each
// band from its last row to its first, the stop flag read before every row;
// false when it was met (rows done stay done).
template <class MapRow>
bool MapRows(int destY, int height, const std::atomic<bool>& stop, const MapRow& mapRow) {
    if (height <= 0) return true;
    const auto outcome = rowbands::Run(height, 16, stop, [&](const rowbands::Band& band) {
        for (int k = band.last - 1; k >= band.first; --k) {
            if (band.Stopped()) return;
            mapRow(destY + k);
        }
    });
    return outcome == rowbands::Outcome::kDone;
}

// The luminance of a BGR pixel: red 0.30, green 0.59 and blue 0.11 in 8-bit
// fixed point.
inline int Luminance(const unsigned char* bgr) { return (77 * bgr[2] + 151 * bgr[1] + 28 * bgr[0]) >> 8; }

inline unsigned char LimitToByte(int64_t v) { return v <= 0 ? 0 : v >= 255 ? 255 : static_cast<unsigned char>(v); }

// A double truncated toward zero as a 32-bit integer; values beyond the
// range (or not a number, from exponents far outside the pages' range) are
// held to it, so that no conversion is undefined.
inline int32_t TruncToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// A double truncated toward zero and limited to 0..255.
inline unsigned char TruncToByte(double v) {
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return static_cast<unsigned char>(v);
}

// Every byte of bytes[0 .. count - 1] replaced by table[byte], eight bytes
// to a load and a store (the lookups of one word are independent).
inline void MapBytes(unsigned char* bytes, std::size_t count, const unsigned char table[256]) {
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        uint64_t mapped = 0;
        for (int b = 0; b < 8; ++b) mapped |= static_cast<uint64_t>(table[(word >> (8 * b)) & 0xff]) << (8 * b);
        std::memcpy(bytes + i, &mapped, 8);
    }
    for (; i < count; ++i) bytes[i] = table[bytes[i]];
}

}  // namespace colourrows
