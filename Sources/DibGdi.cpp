// DIBs meet GDI: drawing, palettes, colour tables, composing with a mask.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "Platform/gdi/Gdi.h"
#include "Sources/Dib.h"

namespace {

// Draws DIBs on a device context and carries colours between their tables and GDI palettes. Pixel
// rows run bottom-up and the colour table lies straight behind the header, so a DIB block can be
// changed in place. DibMapToPalette may instead free the block it was given and return another,
// expanding RLE8 through xlatRle8. DIBDrawWithMask mixes in an off-screen copy of the target and
// writes that back in one step.
constexpr WORD kPaletteVersion = 0x300;
// The most entries a logical palette may have.
constexpr DWORD kMaxPaletteEntries = 1024;

HPALETTE PaletteOrDefault(HPALETTE palette) {
    return palette != nullptr ? palette : static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
}

bool IsPlain(const BITMAPINFOHEADER* h, unsigned bits) {
    return dib::BitCount(h) == bits && h->biCompression == BI_RGB && h->biHeight > 0;
}

// The palette's entries, empty when it is no palette.
std::vector<PALETTEENTRY> PaletteEntries(HPALETTE palette) {
    WORD count = 0;
    if (GetObject(palette, sizeof(count), &count) == 0 || count == 0) return {};
    std::vector<PALETTEENTRY> entries(count);
    // GetPaletteEntries returns 0 on failure, so trimming to its result also yields the empty
    // vector for a handle that is no palette.
    entries.resize(GetPaletteEntries(palette, 0, count, entries.data()));
    return entries;
}

}  // namespace

extern "C" {

int DIBPaint(PDIB dib, HDC hdc, int x, int y) {
    if (dib == nullptr) return 0;
    // The block itself serves as BITMAPINFO because its colour table follows the header. The table
    // must hold colours here, not the indices DibSetUsage writes for DIB_PAL_COLORS.
    return StretchDIBits(hdc, x, y, dib->biWidth, dib->biHeight, 0, 0, dib->biWidth, dib->biHeight,
                         dib::Pixels(dib), reinterpret_cast<const BITMAPINFO*>(dib), DIB_RGB_COLORS, SRCCOPY);
}

BOOL DibSetUsage(PDIB dib, HPALETTE palette, int usage) {
    if (dib == nullptr) return FALSE;
    palette = PaletteOrDefault(palette);
    // A bit-field DIB holds masks where others hold colours.
    const DWORD colors = std::min<DWORD>(dib::ColorCount(dib), 256);
    if (dib->biCompression == BI_BITFIELDS || colors == 0) return TRUE;

    if (usage == static_cast<int>(DIB_PAL_COLORS)) {
        // Indices are packed as WORDs from the table's start, so 16 colours fill 32 of its 64
        // bytes and the rest keeps its old bytes.
        BYTE* table = reinterpret_cast<BYTE*>(dib::Colors(dib));
        for (DWORD i = 0; i < colors; ++i) {
            const WORD index = static_cast<WORD>(i);
            std::memcpy(table + i * sizeof(WORD), &index, sizeof(index));
        }
        return TRUE;
    }
    std::array<PALETTEENTRY, 256> entries{};
    const UINT got = GetPaletteEntries(palette, 0, colors, entries.data());
    RGBQUAD* table = dib::Colors(dib);
    for (UINT i = 0; i < got; ++i) {
        table[i] = RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
    }
    return TRUE;
}

// On success the caller must use only the returned pointer, since the old block may be freed; on
// nullptr the caller still owns dib. Top-down DIBs are refused.
PDIB DibMapToPalette(PDIB dib, HPALETTE palette) {
    if (dib == nullptr || palette == nullptr || dib->biHeight <= 0) return nullptr;
    const unsigned bits = dib::BitCount(dib);
    const bool rle = dib->biCompression == BI_RLE8;
    if (!(bits == 8 && (rle || dib->biCompression == BI_RGB)) && !(bits == 4 && dib->biCompression == BI_RGB)) {
        return nullptr;
    }
    const std::vector<PALETTEENTRY> entries = PaletteEntries(palette);
    // A 4-bit pixel can name only 16 entries.
    if (entries.empty() || entries.size() > 256 || (bits == 4 && entries.size() > 16)) return nullptr;
    dib::FillSizes(dib);

    // The nearest palette entry of each of the DIB's colours; pixels beyond
    // its colours take entry 0.
    std::array<BYTE, 256> xlat{};
    const RGBQUAD* colors = dib::Colors(dib);
    for (DWORD i = 0; i < std::min<DWORD>(dib::ColorCount(dib), 256); ++i) {
        // A failed lookup gives CLR_INVALID, which lies beyond the entries and falls to 0. The
        // DIB's colours must be read here, before the palette's overwrite them.
        const UINT nearest = GetNearestPaletteIndex(palette, RGB(colors[i].rgbRed, colors[i].rgbGreen, colors[i].rgbBlue));
        xlat[i] = static_cast<BYTE>(nearest < entries.size() ? nearest : 0);
    }

    // The colour table takes the palette's size; the pixel rows move behind it.
    const DWORD newColors = static_cast<DWORD>(entries.size());
    const std::uint64_t imageSize = dib::RowSize(dib) * dib::RowCount(dib);
    PDIB result = dib;
    if (rle || newColors != dib::ColorCount(dib)) {
        result = dib::Allocate(static_cast<std::size_t>(sizeof(BITMAPINFOHEADER) + newColors * sizeof(RGBQUAD) + imageSize));
        if (result == nullptr) return nullptr;
        *result = *dib;
        result->biSize = sizeof(BITMAPINFOHEADER);
        // Pixels finds the rows from the header alone, so the new count must be stored before it
        // is asked for the address.
        result->biClrUsed = newColors;
        BYTE* pixels = dib::Pixels(result);
        if (rle) {
            if (!xlatRle8(dib::Pixels(dib), dib->biSizeImage, pixels, dib->biWidth, dib->biHeight)) {
                DibFree(result);
                return nullptr;
            }
        } else {
            std::memcpy(pixels, dib::Pixels(dib), static_cast<std::size_t>(imageSize));
        }
        DibFree(dib);
    }
    result->biCompression = BI_RGB;
    result->biSizeImage = static_cast<DWORD>(imageSize);

    BYTE* pixels = dib::Pixels(result);
    for (std::uint64_t i = 0; i < imageSize; ++i) {
        const BYTE p = pixels[i];
        // A 4-bit byte holds two pixels, mapped apart: with xlat[3] = 5 and xlat[10] = 1, 0x3A
        // becomes 0x51. Row padding is mapped too, which does not show.
        pixels[i] = bits == 8 ? xlat[p] : static_cast<BYTE>((xlat[p >> 4] << 4) | xlat[p & 0x0F]);
    }
    RGBQUAD* table = dib::Colors(result);
    for (DWORD i = 0; i < newColors; ++i) {
        table[i] = RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
    }
    return result;
}

// Mask value 0 shows the picture, 255 keeps the background, and values between mix the two; a
// nonzero keepBackground leaves those pixels as background too. sourceX shifts picture and mask
// alike.
void DIBDrawWithMask(HDC hdc, PDIB picture, PDIB mask, int x, int y, int width, int height, int sourceX,
                     int /*unused*/, int keepBackground) {
    if (picture == nullptr || !IsPlain(picture, 24) || (mask != nullptr && !IsPlain(mask, 8))) return;
    if (sourceX < 0 || width <= 0 || height <= 0) return;
    // Only what the picture and the mask hold is drawn.
    width = std::min(width, picture->biWidth - sourceX);
    // Rows count from the bottom, so a smaller height takes the picture's lowest rows.
    height = std::min(height, picture->biHeight);
    if (mask != nullptr) {
        width = std::min(width, mask->biWidth - sourceX);
        height = std::min(height, mask->biHeight);
    }
    if (width <= 0 || height <= 0) return;

    HDC memory = CreateCompatibleDC(hdc);
    if (memory == nullptr) return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (section == nullptr) {
        DeleteDC(memory);
        return;
    }
    HGDIOBJ previous = SelectObject(memory, section);
    BitBlt(memory, 0, 0, width, height, hdc, x, y, SRCCOPY);

    const std::uint64_t targetRow = dib::RowSize(&info.bmiHeader);
    const std::uint64_t pictureRow = dib::RowSize(picture);
    const std::uint64_t maskRow = mask != nullptr ? dib::RowSize(mask) : 0;
    // Without a mask, one row of zeros serves as the mask of each row, so the picture is copied
    // whole.
    const std::vector<BYTE> opaque(mask == nullptr ? static_cast<std::size_t>(width) : 0, 0);
    for (int row = 0; row < height; ++row) {
        const BYTE* src = dib::Pixels(picture) + row * pictureRow + 3 * static_cast<std::uint64_t>(sourceX);
        const BYTE* alpha = mask != nullptr ? dib::Pixels(mask) + row * maskRow + sourceX : opaque.data();
        BYTE* dst = static_cast<BYTE*>(bits) + row * targetRow;
        for (int col = 0; col < width; ++col, src += 3, dst += 3) {
            const unsigned m = alpha[col];
            if (m == 0) {
                std::memcpy(dst, src, 3);
            } else if (m != 255 && !keepBackground) {
                // The weights sum to 255: src 200, dst 100 and m 51 give (200 * 204 + 100 * 51) /
                // 255 = 180.
                for (int c = 0; c < 3; ++c) dst[c] = static_cast<BYTE>((src[c] * (255 - m) + dst[c] * m) / 255);
            }
        }
    }

    BitBlt(hdc, x, y, width, height, memory, 0, 0, SRCCOPY);
    // A bitmap cannot be deleted while selected, so the old one goes back first.
    SelectObject(memory, previous);
    DeleteObject(section);
    DeleteDC(memory);
}

// The caller owns the returned palette. A biClrUsed of 0 selects the default palette's colours
// whatever the bit depth; otherwise the table must really hold that many entries.
HPALETTE MakeDIBPalette(PDIB dib) {
    if (dib == nullptr) return nullptr;
    const DWORD count = dib->biClrUsed != 0 ? dib->biClrUsed : 256;
    if (count > kMaxPaletteEntries) return nullptr;
    // The trailing () zeroes the block, which is what makes unfilled entries black.
    std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[sizeof(LOGPALETTE) + count * sizeof(PALETTEENTRY)]());
    if (!block) return nullptr;
    auto* palette = reinterpret_cast<LOGPALETTE*>(block.get());
    palette->palVersion = kPaletteVersion;
    palette->palNumEntries = static_cast<WORD>(count);
    PALETTEENTRY* entries = palette->palPalEntry;
    if (dib->biClrUsed != 0) {
        const RGBQUAD* colors = dib::Colors(dib);
        for (DWORD i = 0; i < count; ++i) entries[i] = PALETTEENTRY{colors[i].rgbRed, colors[i].rgbGreen, colors[i].rgbBlue, 0};
    } else {
        // The default palette has fewer entries; the rest stay black.
        GetPaletteEntries(PaletteOrDefault(nullptr), 0, count, entries);
    }
    return CreatePalette(palette);
}

}  // extern "C"
