/*
 * Copies and fills pixel blocks in rasters of 1 to 32 bits, clipping to the raster bounds.
 * CopyBlock first turns negative extents into mirror flags, then either moves whole rows of bytes,
 * when formats and sizes agree, or maps both axes and converts. Conversion goes through one packed
 * form, blue in the low byte, then green, then red: the read functions produce it and WriteRow
 * encodes it for the target. Indexed targets search their colour table through a cache that lives
 * for one operation, and FillBlock reuses the writing half.
 */
#include "Platform/gdi/PixelCopy.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

namespace platform::gdi {

namespace {

constexpr uint32_t kColourBits = 0x00FFFFFF;

// The row number is widened before the multiplication, so the offset is not limited to the range
// of int.
BYTE* RowAt(const Raster& raster, int y) { return raster.top + static_cast<ptrdiff_t>(y) * raster.stride; }

uint32_t Pack(uint32_t blue, uint32_t green, uint32_t red) { return blue | (green << 8) | (red << 16); }

// One colour component out of a masked 16- or 32-bit pixel, scaled to 0..255.
uint32_t Component(uint32_t pixel, DWORD mask) {
    // A zero mask must leave here: its trailing zero count is 32, an undefined shift, and the
    // maximum below would be a zero divisor.
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const uint32_t max = mask >> shift;
    // With mask 0x7C00 the shift is 10 and the maximum 31, so a stored 16 becomes 16 * 255 / 31 =
    // 131.
    return ((pixel & mask) >> shift) * 255 / max;
}

// The reverse of Component. Adding 127 rounds to the nearest step where Component rounds down, so
// 5-bit values survive a round trip: 131 gives (131 * 31 + 127) / 255 = 16 again.
uint32_t ToMasked(uint32_t value, DWORD mask) {
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const uint32_t max = mask >> shift;
    return ((value * max + 127) / 255) << shift;
}

bool HasDefaultMasks(const Raster& raster) { return raster.masks == DefaultMasks(raster.bits); }

// Packed pixels start at the high end of a byte: at 1 bit, x = 10 is bit 5 of byte 1; at 4 bits,
// even columns are the high nibble. Masks are held in the order red, green, blue, hence the
// reversed indexes passed to Pack.
uint32_t ReadPixel(const Raster& raster, const BYTE* row, int x) {
    switch (raster.bits) {
        case 1: return raster.colours[(row[x >> 3] >> (7 - (x & 7))) & 1];
        case 4: return raster.colours[(row[x >> 1] >> ((x & 1) != 0 ? 0 : 4)) & 0x0F];
        case 8: return raster.colours[row[x]];
        case 16: {
            const uint32_t pixel = row[2 * x] | (static_cast<uint32_t>(row[2 * x + 1]) << 8);
            return Pack(Component(pixel, raster.masks[2]), Component(pixel, raster.masks[1]),
                        Component(pixel, raster.masks[0]));
        }
        case 24: return Pack(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
        default: {
            uint32_t pixel;
            std::memcpy(&pixel, row + 4 * static_cast<ptrdiff_t>(x), 4);
            // The top byte is dropped, because it carries no colour and would make equal colours
            // differ.
            if (HasDefaultMasks(raster)) return pixel & kColourBits;
            return Pack(Component(pixel, raster.masks[2]), Component(pixel, raster.masks[1]),
                        Component(pixel, raster.masks[0]));
        }
    }
}

// Reads `count` pixels from column x on.
void ReadRow(const Raster& raster, const BYTE* row, int x, int count, uint32_t* out) {
    // Gives the same values as ReadPixel; the 8- and 24-bit loops only spare the depth switch for
    // each pixel.
    switch (raster.bits) {
        case 8:
            for (int i = 0; i < count; ++i) out[i] = raster.colours[row[x + i]];
            return;
        case 24: {
            const BYTE* p = row + 3 * static_cast<ptrdiff_t>(x);
            for (int i = 0; i < count; ++i, p += 3) out[i] = Pack(p[0], p[1], p[2]);
            return;
        }
        default:
            for (int i = 0; i < count; ++i) out[i] = ReadPixel(raster, row, x + i);
    }
}

// Nearest colour-table entries, remembered per colour for one copy.
class IndexCache {
public:
    // A packed colour has its top byte clear, so the initial key cannot match one. The raster is
    // held by reference and must outlive the cache, with its colour table unchanged meanwhile.
    explicit IndexCache(const Raster& raster) : raster_(raster) { keys_.fill(0xFFFFFFFF); }
    BYTE Index(uint32_t colour) {
        // Each colour has exactly one slot, the higher bits being folded into the low twelve;
        // white, 0xFFFFFF, lands in slot 31. Colours that share a slot simply replace each other,
        // which costs a new search but never gives a wrong index.
        const size_t slot = (colour ^ (colour >> 11) ^ (colour >> 19)) & (kSlots - 1);
        if (keys_[slot] != colour) {
            keys_[slot] = colour;
            values_[slot] = static_cast<BYTE>(NearestColour(raster_.colours.data(), raster_.colourCount, colour));
        }
        return values_[slot];
    }

private:
    static constexpr size_t kSlots = 4096;
    const Raster& raster_;
    std::array<uint32_t, kSlots> keys_;
    std::array<BYTE, kSlots> values_{};
};

// Writes packed colours from column x on. Below 8 bits several pixels share a byte, so those cases
// change only their own bits and keep the neighbours outside the block.
void WriteRow(const Raster& raster, BYTE* row, int x, int count, const uint32_t* in, IndexCache& cache) {
    switch (raster.bits) {
        case 1:
            for (int i = 0; i < count; ++i) {
                const int c = x + i;
                const BYTE bit = static_cast<BYTE>(0x80 >> (c & 7));
                // Any index other than 0 sets the bit.
                if (cache.Index(in[i]) != 0) row[c >> 3] |= bit;
                else row[c >> 3] &= static_cast<BYTE>(~bit);
            }
            return;
        case 4:
            for (int i = 0; i < count; ++i) {
                const int c = x + i;
                const BYTE index = cache.Index(in[i]) & 0x0F;
                BYTE& byte = row[c >> 1];
                byte = (c & 1) != 0 ? static_cast<BYTE>((byte & 0xF0) | index)
                                    : static_cast<BYTE>((byte & 0x0F) | (index << 4));
            }
            return;
        case 8:
            for (int i = 0; i < count; ++i) row[x + i] = cache.Index(in[i]);
            return;
        case 16:
            for (int i = 0; i < count; ++i) {
                const uint32_t c = in[i];
                const uint32_t pixel = ToMasked((c >> 16) & 0xFF, raster.masks[0]) |
                                       ToMasked((c >> 8) & 0xFF, raster.masks[1]) | ToMasked(c & 0xFF, raster.masks[2]);
                row[2 * (x + i)] = static_cast<BYTE>(pixel);
                row[2 * (x + i) + 1] = static_cast<BYTE>(pixel >> 8);
            }
            return;
        case 24: {
            BYTE* p = row + 3 * static_cast<ptrdiff_t>(x);
            for (int i = 0; i < count; ++i, p += 3) {
                p[0] = static_cast<BYTE>(in[i]);
                p[1] = static_cast<BYTE>(in[i] >> 8);
                p[2] = static_cast<BYTE>(in[i] >> 16);
            }
            return;
        }
        default: {
            const bool plain = HasDefaultMasks(raster);
            for (int i = 0; i < count; ++i) {
                const uint32_t c = in[i];
                const uint32_t pixel = plain ? (c & kColourBits)
                                             : ToMasked((c >> 16) & 0xFF, raster.masks[0]) |
                                                   ToMasked((c >> 8) & 0xFF, raster.masks[1]) |
                                                   ToMasked(c & 0xFF, raster.masks[2]);
                // All four bytes are written; with the default masks the top one becomes zero.
                std::memcpy(row + 4 * static_cast<ptrdiff_t>(x + i), &pixel, 4);
            }
        }
    }
}

// Whether rows can be copied byte for byte: the same depth, and for indexed
// rasters the same colours.
bool SameFormat(const Raster& a, const Raster& b) {
    // Below 8 bits a column need not start on a byte boundary, so these depths take the converting
    // path even between identical formats.
    if (a.bits != b.bits || a.bits < 8) return false;
    if (a.bits == 8) {
        // Equal indexes mean equal colours only when the tables agree; otherwise the pixels must
        // be matched by colour.
        return a.colourCount == b.colourCount &&
               std::equal(a.colours.begin(), a.colours.begin() + a.colourCount, b.colours.begin());
    }
    return a.bits == 24 || a.masks == b.masks;
}

// One axis of a copy: maps target positions [first, end) to source
// positions, dropping those that fall outside either raster.
struct Axis {
    // A target coordinate, already clipped; source[i] belongs to target position first + i.
    int first = 0;
    int end = 0;
    std::vector<int> source;  // per target position from first
};

// origin/extent of the target and source on one axis; extents are positive,
// flip mirrors.
Axis MapAxis(int target, int extent, int targetSize, int source, int sourceExtent, int sourceSize, bool flip) {
    // Only offsets that land on the target are walked, so a huge extent costs no more than the
    // target's size.
    Axis axis;
    const long long first = std::max(0LL, -static_cast<long long>(target));
    const long long end = std::min<long long>(extent, static_cast<long long>(targetSize) - target);
    for (long long i = first; i < end; ++i) {
        const long long f = flip ? extent - 1 - i : i;
        // Scaling samples at pixel centres. Shrinking 4 to 2 takes source offsets 1 and 3;
        // widening 2 to 4 takes 0, 0, 1, 1. Equal extents skip the division.
        const long long s = source + (extent == sourceExtent ? f : (2 * f + 1) * sourceExtent / (2LL * extent));
        if (s < 0 || s >= sourceSize) {
            if (axis.source.empty()) continue;  // still before the valid run
            break;                              // the run is over (the map is monotonic)
        }
        if (axis.source.empty()) axis.first = static_cast<int>(i + target);
        axis.source.push_back(static_cast<int>(s));
    }
    axis.end = axis.first + static_cast<int>(axis.source.size());
    return axis;
}

// A negative extent covers origin+extent+1..origin, mirrored.
void Normalise(int& origin, int& extent, bool& flip) {
    // Origin 10 with extent -4 becomes origin 7 with extent 4, covering 7 to 10. The flag is
    // toggled, not set, so mirroring both target and source cancels out. The clamps keep extreme
    // values, such as negating the smallest int, within range.
    if (extent < 0) {
        const long long start = static_cast<long long>(origin) + extent + 1;
        origin = static_cast<int>(std::max<long long>(start, INT32_MIN));
        extent = static_cast<int>(std::min(-static_cast<long long>(extent), static_cast<long long>(INT32_MAX)));
        flip = !flip;
    }
}

}  // namespace

// Red, green, blue order; 16-bit pixels default to five bits for each component.
std::array<DWORD, 3> DefaultMasks(int bits) {
    if (bits == 16) return {0x7C00, 0x03E0, 0x001F};
    if (bits == 32) return {0xFF0000, 0x00FF00, 0x0000FF};
    return {0, 0, 0};
}

// The strict comparison keeps the first of equally near entries, and an exact match ends the
// search. An empty table gives 0. The largest distance, 3 * 255 * 255 = 195075, fits easily in an
// int.
int NearestColour(const uint32_t* colours, int count, uint32_t colour) {
    const int blue = colour & 0xFF, green = (colour >> 8) & 0xFF, red = (colour >> 16) & 0xFF;
    int best = 0;
    int bestDistance = 0x7FFFFFFF;
    for (int i = 0; i < count; ++i) {
        const int db = static_cast<int>(colours[i] & 0xFF) - blue;
        const int dg = static_cast<int>((colours[i] >> 8) & 0xFF) - green;
        const int dr = static_cast<int>((colours[i] >> 16) & 0xFF) - red;
        const int distance = db * db + dg * dg + dr * dr;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
            if (distance == 0) break;
        }
    }
    return best;
}

// Answers false when no pixel of the block lies on both rasters, so false can mean that there was
// nothing to do.
bool CopyBlock(const Raster& target, int tx, int ty, int tw, int th, const Raster& source, int sx, int sy, int sw,
               int sh) {
    bool flipX = false, flipY = false;
    Normalise(tx, tw, flipX);
    Normalise(ty, th, flipY);
    Normalise(sx, sw, flipX);
    Normalise(sy, sh, flipY);
    // MapAxis divides by the target extent, so zero must not get past this point.
    if (tw == 0 || th == 0 || sw == 0 || sh == 0) return false;

    if (!flipX && !flipY && tw == sw && th == sh && SameFormat(target, source)) {
        // One to one: what lies on both rasters, row by row (bottom-up when
        // moving down within one raster, so that overlapping rows are read
        // before they are written).
        const auto overlap = [](int t, int extent, int targetSize, int s, int sourceSize) {
            // Offsets are relative to the block, so one range serves both rasters. With t = -3, s
            // = 2, extent 10, target size 5 and source size 8, the range is 3 to 6: target columns
            // 0 to 2 receive source columns 5 to 7.
            const long long first = std::max({0LL, -static_cast<long long>(t), -static_cast<long long>(s)});
            const long long end = std::min({static_cast<long long>(extent), static_cast<long long>(targetSize) - t,
                                            static_cast<long long>(sourceSize) - s});
            return std::pair<long long, long long>(first, end);
        };
        const auto [firstColumn, endColumn] = overlap(tx, tw, target.width, sx, source.width);
        const auto [firstRow, endRow] = overlap(ty, th, target.height, sy, source.height);
        if (endColumn <= firstColumn || endRow <= firstRow) return false;
        const size_t pixelBytes = static_cast<size_t>(target.bits / 8);
        const size_t bytes = pixelBytes * static_cast<size_t>(endColumn - firstColumn);
        BYTE* const to = target.top + (tx + firstColumn) * static_cast<long long>(pixelBytes);
        const BYTE* const from = source.top + (sx + firstColumn) * static_cast<long long>(pixelBytes);
        const bool backwards = target.top == source.top && ty > sy;
        const long long n = endRow - firstRow;
        // Short rows lie a whole raster row apart, too far for the processor
        // to see them coming: the target's rows (a window's pixels, seldom
        // in the cache) are fetched a few rows ahead.
        constexpr long long kAhead = 4;
        const bool fetch = bytes <= 1024;
        for (long long k = 0; k < n; ++k) {
            const long long i = firstRow + (backwards ? n - 1 - k : k);
            if (fetch && k + kAhead < n) {
                // Follows the same direction as the copy, so the row fetched is the one written
                // four steps later.
                const long long j = firstRow + (backwards ? n - 1 - k - kAhead : k + kAhead);
                BYTE* ahead = to + (ty + j) * target.stride;
                for (size_t b = 0; b < bytes; b += 64) __builtin_prefetch(ahead + b, 1);
                // The steps of 64 can miss the last cache line of an unaligned row. With 100 bytes
                // starting 60 into a line, they touch offsets 60 and 124, while the row ends at
                // 159, in a third line.
                __builtin_prefetch(ahead + bytes - 1, 1);
            }
            // Row order does not help when a block moves sideways within its own rows; memmove
            // copes with that overlap.
            std::memmove(to + (ty + i) * target.stride, from + (sy + i) * source.stride, bytes);
        }
        return true;
    }

    const Axis columns = MapAxis(tx, tw, target.width, sx, sw, source.width, flipX);
    const Axis rows = MapAxis(ty, th, target.height, sy, sh, source.height, flipY);
    const int count = columns.end - columns.first;
    if (count <= 0 || rows.end <= rows.first) return false;

    const bool straight = !flipX && tw == sw;  // columns map one to one, in order
    const bool sameRaster = target.top == source.top;
    const int sourceX = columns.source.front();

    // Read everything first when source and target share memory.
    const int n = rows.end - rows.first;
    // Holds the whole block for a shared raster, otherwise one line reused for each row: a 100 x
    // 50 copy needs 5000 entries or 100.
    std::vector<uint32_t> buffer(static_cast<size_t>(count) * (sameRaster ? n : 1));
    auto read = [&](int i, uint32_t* out) {
        const BYTE* row = RowAt(source, rows.source[i]);
        if (straight) {
            ReadRow(source, row, sourceX, count, out);
        } else {
            for (int c = 0; c < count; ++c) out[c] = ReadPixel(source, row, columns.source[c]);
        }
    };
    IndexCache cache(target);
    if (sameRaster) {
        // Must finish before the first WriteRow, since with scaling or mirroring a written row may
        // still be the source of a later one, and no single row order would avoid that.
        for (int i = 0; i < n; ++i) read(i, buffer.data() + static_cast<size_t>(i) * count);
    }
    for (int i = 0; i < n; ++i) {
        uint32_t* line = buffer.data() + (sameRaster ? static_cast<size_t>(i) * count : 0);
        if (!sameRaster) read(i, line);
        WriteRow(target, RowAt(target, rows.first + i), columns.first, count, line, cache);
    }
    return true;
}

void FillBlock(const Raster& target, int x, int y, int width, int height, uint32_t colour) {
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    // The sum is formed in 64 bits, so a large width cannot overflow before it is cut to the
    // raster.
    const int x1 = static_cast<int>(std::min<long long>(static_cast<long long>(x) + width, target.width));
    const int y1 = static_cast<int>(std::min<long long>(static_cast<long long>(y) + height, target.height));
    if (x0 >= x1 || y0 >= y1) return;
    // One line in packed colour is built once and encoded into each row; on an indexed target the
    // cache then needs a single table search for the whole fill.
    const std::vector<uint32_t> line(static_cast<size_t>(x1 - x0), colour & kColourBits);
    IndexCache cache(target);
    for (int row = y0; row < y1; ++row) WriteRow(target, RowAt(target, row), x0, x1 - x0, line.data(), cache);
}

}  // namespace platform::gdi
