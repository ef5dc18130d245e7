// Creating, converting and mirroring DIB blocks.
#include "Sources/Dib.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>

namespace {

// The 16 standard colours, red in bits 16-23, green in 8-15, blue in 0-7.
constexpr std::array<DWORD, 16> kStandardColors = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

// Room for the header and a full colour table in every created block.
constexpr std::size_t kCreatedHeaderRoom = sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD);

bool IsSupportedBitCount(unsigned bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Whether the pixels are plain rows, bottom-up.
bool HasPlainRows(const BITMAPINFOHEADER* h) {
    // A negative height marks top-down rows and is refused along with 0; the compression test
    // refuses RLE data, whose bytes are not addressable pixels.
    return h->biHeight > 0 && (h->biCompression == BI_RGB || h->biCompression == BI_BITFIELDS);
}

// The colour table of a DIB of up to 8 bits as 256 entries; indexes beyond
// its colours are black.
std::array<RGBQUAD, 256> FullColorTable(const BITMAPINFOHEADER* h) {
    // The zeroed table lets callers index with whatever a pixel holds. A 4-bit DIB with 16 colours
    // fills entries 0 to 15 and leaves the other 240 black.
    std::array<RGBQUAD, 256> table{};
    if (dib::BitCount(h) > 8) return table;
    // The cap keeps a header that declares more than 256 colours from overrunning the table.
    const DWORD count = std::min<DWORD>(dib::ColorCount(h), 256);
    std::memcpy(table.data(), dib::Colors(h), count * sizeof(RGBQUAD));
    return table;
}

// One colour component of a 16- or 32-bit pixel, scaled to 0..255.
struct Component {
    // Members are initialised in the order declared, and `max` is computed from `shift`, so
    // `shift` must stay in front of it.
    DWORD mask;
    int shift;
    std::uint64_t max;

    explicit Component(DWORD m)
        : mask(m), shift(m != 0 ? std::countr_zero(m) : 0), max(m != 0 ? (m >> shift) : 0) {}

    // Example: mask 0x03E0 gives shift 5 and max 31, so a field of 31 becomes 255 and one of 16
    // becomes 16 * 255 / 31 = 131. An empty mask has max 0 and answers 0 before the division.
    BYTE operator()(DWORD pixel) const {
        if (max == 0) return 0;
        return static_cast<BYTE>(((pixel & mask) >> shift) * 255 / max);
    }
};

// Writes width * 3 bytes in the order blue, green, red and leaves the padding of the target row
// alone. `table` serves depths up to 8 bits, `rgb` serves 16 and 32 bits.
void ConvertRow(const BITMAPINFOHEADER* h, const std::array<RGBQUAD, 256>& table,
                const std::array<Component, 3>& rgb, const BYTE* src, BYTE* dst) {
    const unsigned bits = dib::BitCount(h);
    const LONG width = h->biWidth;
    // `dst` is captured by reference, so each call also moves the output on by three bytes.
    auto putColor = [&dst](const RGBQUAD& c) {
        *dst++ = c.rgbBlue;
        *dst++ = c.rgbGreen;
        *dst++ = c.rgbRed;
    };
    switch (bits) {
        case 1:
            // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
            for (LONG x = 0; x < width; ++x) putColor(table[(src[x / 8] >> (7 - x % 8)) & 1]);
            break;
        case 4:
            // The even pixel of each pair sits in the high half of the byte: x = 3 reads the low
            // half of byte 1.
            for (LONG x = 0; x < width; ++x) putColor(table[(src[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F]);
            break;
        case 8:
            for (LONG x = 0; x < width; ++x) putColor(table[src[x]]);
            break;
        case 24:
            std::memcpy(dst, src, static_cast<std::size_t>(width) * 3);
            break;
        default: {  // 16 and 32 bits, through the masks
            const unsigned bytes = bits / 8;
            for (LONG x = 0; x < width; ++x, src += bytes) {
                DWORD pixel = 0;
                // The pixel is put together byte by byte, lowest first, so the source needs no
                // alignment and the machine's byte order does not matter.
                for (unsigned b = 0; b < bytes; ++b) pixel |= static_cast<DWORD>(src[b]) << (8 * b);
                *dst++ = rgb[2](pixel);
                *dst++ = rgb[1](pixel);
                *dst++ = rgb[0](pixel);
            }
            break;
        }
    }
}

// The red, green and blue masks of a 16- or 32-bit DIB.
std::array<Component, 3> PixelMasks(const BITMAPINFOHEADER* h) {
    // With BI_BITFIELDS the three masks stand where the colour table would otherwise begin, right
    // behind the header.
    if (h->biCompression == BI_BITFIELDS) {
        DWORD masks[3];
        std::memcpy(masks, dib::Colors(h), sizeof(masks));
        return {Component(masks[0]), Component(masks[1]), Component(masks[2])};
    }
    if (dib::BitCount(h) == 16) return {Component(0x7C00), Component(0x03E0), Component(0x001F)};
    return {Component(0xFF0000), Component(0x00FF00), Component(0x0000FF)};
}

}  // namespace

namespace dib {

PDIB Allocate(std::size_t size) {
    // The trailing parentheses zero the block; pixels, row padding and unused colour entries rely
    // on that. The array type must match the delete[] in DibFree.
    BYTE* block = new (std::nothrow) BYTE[size]();
    return reinterpret_cast<PDIB>(block);
}

void InitHeader(BITMAPINFOHEADER* h, int bits, int width, int height) {
    h->biSize = sizeof(BITMAPINFOHEADER);
    h->biWidth = width;
    h->biHeight = height;
    h->biPlanes = 1;
    h->biBitCount = static_cast<WORD>(bits);
    h->biCompression = BI_RGB;
    // RowSize and RowCount read the width, height and bit count back from the header, so those
    // fields must be set first.
    h->biSizeImage = static_cast<DWORD>(RowSize(h) * RowCount(h));
    h->biXPelsPerMeter = 0;
    h->biYPelsPerMeter = 0;
    // For 1 bit the count stays 0, which ColorCount reads as two entries; their colours stay as
    // allocated.
    h->biClrUsed = bits == 4 ? 16 : bits == 8 ? 256 : 0;
    h->biClrImportant = 0;
    RGBQUAD* colors = Colors(h);
    for (DWORD i = 0; i < h->biClrUsed; ++i) {
        const DWORD c = kStandardColors[i % kStandardColors.size()];
        // RGBQUAD starts with blue, the low byte of the constant. In an 8-bit table entry 17
        // repeats entry 1, 0x800000, which gives blue 0, green 0, red 0x80.
        colors[i] = RGBQUAD{static_cast<BYTE>(c), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c >> 16), 0};
    }
}

}  // namespace dib

extern "C" {

void DibFree(PDIB dib) { delete[] reinterpret_cast<BYTE*>(dib); }

PDIB DibCreateEx(int bits, int width, int height, int extra) {
    // A negative bit count turns into a huge unsigned value and so fails the depth test as well.
    if (!IsSupportedBitCount(static_cast<unsigned>(bits)) || width <= 0 || height <= 0 || extra < 0) {
        return nullptr;
    }
    const std::uint64_t rowSize = platform::DibRowBytes(static_cast<std::uint64_t>(bits), width);
    // This must come before the multiplication below: it divides instead, so the product is known
    // to stay within the image limit.
    if (!dib::FitsImageLimit(rowSize, static_cast<std::uint64_t>(height))) return nullptr;
    const std::uint64_t imageSize = rowSize * static_cast<std::uint64_t>(height);

    // The pixels start right behind the colour table actually in use, so spare room lies at the
    // end. A 24-bit DIB has its rows at offset 40 and 1024 + `extra` bytes free behind them.
    PDIB dib = dib::Allocate(kCreatedHeaderRoom + static_cast<std::size_t>(extra) + imageSize);
    if (dib == nullptr) return nullptr;
    dib::InitHeader(dib, bits, width, height);
    return dib;
}

PDIB DibCreate(int bits, int width, int height) {
    return DibCreateEx(bits, width, height, static_cast<int>(kDibFileHeaderSize));
}

DWORD DIBFileSize(PDIB dib) {
    if (dib == nullptr) return 0;
    // A 24-bit DIB of 10 x 2 pixels without colours has rows of 32 bytes, which gives 14 + 40 + 64
    // = 118.
    dib::FillSizes(dib);
    return static_cast<DWORD>(kDibFileHeaderSize + dib::PixelOffset(dib) + dib::ImageSize(dib));
}

int Mirror256(PDIB dib) {
    if (dib == nullptr || dib::BitCount(dib) != 8 || !HasPlainRows(dib)) return 0;
    const std::uint64_t rowSize = dib::RowSize(dib);
    BYTE* row = dib::Pixels(dib);
    for (std::uint64_t y = 0; y < dib::RowCount(dib); ++y, row += rowSize) {
        // Only the pixels are reversed, not the padding: at width 5 the row takes 8 bytes and the
        // last 3 stay in place.
        std::reverse(row, row + dib->biWidth);
    }
    return 1;
}

PDIB GolorGray(PDIB dib) {
    if (dib == nullptr || dib::BitCount(dib) != 24 || !HasPlainRows(dib)) return nullptr;
    PDIB gray = DibCreate(8, dib->biWidth, dib->biHeight);
    if (gray == nullptr) return nullptr;
    // DibCreate has filled in the standard colours; replacing them with a grey ramp makes each
    // pixel's index equal to its brightness.
    RGBQUAD* colors = dib::Colors(gray);
    for (int i = 0; i < 256; ++i) {
        const BYTE v = static_cast<BYTE>(i);
        colors[i] = RGBQUAD{v, v, v, 0};
    }
    // The two row sizes differ, so each pointer needs its own step: 32 and 12 bytes at width 10.
    const std::uint64_t srcRow = dib::RowSize(dib);
    const std::uint64_t dstRow = dib::RowSize(gray);
    const BYTE* src = dib::Pixels(dib);
    BYTE* dst = dib::Pixels(gray);
    for (LONG y = 0; y < dib->biHeight; ++y, src += srcRow, dst += dstRow) {
        for (LONG x = 0; x < dib->biWidth; ++x) {
            const BYTE* p = src + 3 * x;
            // The sum is formed as int, at most 765, and the division rounds down: 10, 20 and 31
            // give 20.
            dst[x] = static_cast<BYTE>((p[0] + p[1] + p[2]) / 3);
        }
    }
    return gray;
}

PDIB Make24BitDib(PDIB dib) {
    if (dib == nullptr) return nullptr;
    // This runs before the depth and row checks, so the source header may be filled in even when
    // the answer is null.
    dib::FillSizes(dib);
    if (!IsSupportedBitCount(dib::BitCount(dib)) || !HasPlainRows(dib)) return nullptr;
    PDIB result = DibCreate(24, dib->biWidth, dib->biHeight);
    if (result == nullptr) return nullptr;

    // Both lookups are prepared once for the whole picture and for any depth; ConvertRow uses the
    // one that suits the pixels.
    const auto table = FullColorTable(dib);
    const auto masks = PixelMasks(dib);
    const std::uint64_t srcRow = dib::RowSize(dib);
    const std::uint64_t dstRow = dib::RowSize(result);
    const BYTE* src = dib::Pixels(dib);
    BYTE* dst = dib::Pixels(result);
    // Source and result both run bottom-up, so rows are converted in storage order without turning
    // the picture over.
    for (LONG y = 0; y < dib->biHeight; ++y, src += srcRow, dst += dstRow) {
        ConvertRow(dib, table, masks, src, dst);
    }
    return result;
}

}  // extern "C"
