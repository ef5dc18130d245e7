/*
 * Edits the pixels and colour table of a packed bitmap in a global memory block, in place.
 * Construction locks the block, checks its header against the block size, fills in the colour
 * count, then builds a GDI palette and a count of used indices; destruction puts the count back
 * and unlocks. Colour writes look up an index in that palette, and at 8 bits they may claim an
 * unused table entry, which changes table, counts and palette together. Merging is built on these
 * single-pixel reads and writes. The semi-optimal searches work on a separate 256-entry table,
 * which has to be supplied before the member versions are used.
 */
#include "VodororDLL/pictures/palettes/CacheDDB.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Platform/gdi/Gdi.h"
#include "Platform/ole/DataObject.h"
#include "Sources/Dib.h"
#include "VodororDLL/pictures/base/Palette.h"
#include "VodororDLL/pictures/palettes/StandardPalettes.h"

namespace {

// Points 255 entries into the table, so a channel difference from -255 to 255 can serve directly
// as the index.
const int* const kWeight = cacheDDB::_weights.data() + 255;

// The search shared by both standard layouts: the guessed cube entry, then
// the entries 0..19 and `tailFrom`..255, each left as soon as a partial sum
// of blue, green and red reaches the best distance.
int SemiOptSearch(int r, int g, int b, const RGBQUAD* pal, int guess, int tailFrom) {
    const RGBQUAD& first = pal[guess];
    // The guess sets the bar for the scans. A later entry must be strictly better to replace it,
    // so on a tie the guess stays, and after it the entry found first.
    int best = kWeight[r - first.rgbRed] + kWeight[g - first.rgbGreen] + kWeight[b - first.rgbBlue];
    int answer = guess;
    auto scan = [&](int from, int to) {
        for (int i = from; i <= to; ++i) {
            const RGBQUAD& e = pal[i];
            int s = kWeight[b - e.rgbBlue];
            if (s >= best) continue;
            s += kWeight[g - e.rgbGreen];
            if (s >= best) continue;
            s += kWeight[r - e.rgbRed];
            if (s >= best) continue;
            best = s;
            answer = i;
        }
    };
    // The scans skip the rest of the cube: only the guessed cube entry competes with the entries
    // outside it.
    scan(0, 19);
    scan(tailFrom, 255);
    return answer;
}

void SetEntry(RGBQUAD& entry, COLORREF colour) {
    entry.rgbRed = GetRValue(colour);
    entry.rgbGreen = GetGValue(colour);
    entry.rgbBlue = GetBValue(colour);
}

}  // namespace

cacheDDB::cacheDDB(void* dib) : hDib(dib) {
    header = static_cast<BITMAPINFOHEADER*>(GlobalLock(hDib));
    if (header == nullptr) {
        lockFailed = 1;
        return;
    }
    // Set before the checks, because a block that is locked but then refused must still be
    // unlocked by the destructor.
    m_locked = true;
    const std::size_t blockSize = GlobalSize(hDib);
    if (blockSize < sizeof(BITMAPINFOHEADER) || header->biSize < sizeof(BITMAPINFOHEADER) || header->biWidth < 0 ||
        header->biHeight < 0) {
        lockFailed = 1;
        return;
    }
    m_savedClrUsed = header->biClrUsed;
    const DWORD count = palettes::FilledColorCount(header);
    // Rows are padded to a multiple of four bytes. At 24 bits and width 5 this is (120 + 31) >> 3
    // = 18, rounded down to 16, which holds the 15 bytes of pixels. The 64-bit type keeps depth
    // times width from wrapping.
    const std::uint64_t rowBytes =
        ((std::uint64_t{header->biBitCount} * header->biWidth + 31) >> 3) & ~std::uint64_t{3};
    const std::uint64_t offset = std::uint64_t{header->biSize} + 4u * std::uint64_t{count};
    // Takes the larger of the two sizes because both are relied on: index counting walks
    // biSizeImage bytes, while pixel access goes by row and height.
    const std::uint64_t image = std::max<std::uint64_t>(header->biSizeImage, rowBytes * header->biHeight);
    // The header must describe what the block holds: every pixel operation
    // addresses rows from it.
    if (offset > blockSize || image > blockSize - offset) {
        // Leaves with bits still unset, which the destructor takes as the sign that biClrUsed was
        // not touched.
        lockFailed = 1;
        return;
    }
    // The real count goes into the header because GetNearestColor loops up to biClrUsed, where a
    // stored 0 would mean an empty table.
    header->biClrUsed = count;
    numColors = static_cast<int>(count);
    bitsOffset = static_cast<int>(offset);
    bits = reinterpret_cast<BYTE*>(header) + bitsOffset;

    if (header->biBitCount != 24) {
        hPal = MakeDIBPalette(header);
        std::fill(std::begin(colorUsed), std::end(colorUsed), 0);
        FillColorUsedArray();
    }
    mayGrow = 1;
    stride = static_cast<int>(rowBytes);
}

cacheDDB::~cacheDDB() {
    if (!m_locked) return;
    // Only the construction changes the count: a filled-in one becomes 0
    // again.  A block refused at construction was not changed.
    if (bits != nullptr) header->biClrUsed = m_savedClrUsed;
    GlobalUnlock(hDib);
    if (hPal != nullptr) DeleteObject(hPal);
}

// Counts how often each index occurs, so that entries with a count of 0 can be given to new
// colours. Bytes are taken without regard to rows, so padding counts too. At 4 bits each byte
// holds two pixels: 0x3A counts for 3 and for 10.
void cacheDDB::FillColorUsedArray() {
    const BYTE* p = bits;
    const DWORD n = header->biSizeImage;
    if (header->biBitCount == 4) {
        for (DWORD k = 0; k < n; ++k) {
            ++colorUsed[p[k] >> 4];
            ++colorUsed[p[k] & 15];
        }
    } else if (header->biBitCount == 8) {
        for (DWORD k = 0; k < n; ++k) ++colorUsed[p[k]];
    }
}

// A 4-bit pixel is half a byte and has no address of its own, so that depth answers null and
// callers must expect it.
BYTE* cacheDDB::GetPPixel(int x, int y) {
    switch (header->biBitCount) {
        case 8: return Row(y) + x;
        case 24: return Row(y) + 3 * x;
        default: return nullptr;
    }
}

COLORREF cacheDDB::GetPixel(int x, int y) {
    const BYTE* row = Row(y);
    switch (header->biBitCount) {
        case 4: {
            const BYTE byte = row[x / 2];
            return PaletteEntry(header, (x & 1) != 0 ? byte & 15 : byte >> 4);
        }
        case 8: return PaletteEntry(header, row[x]);
        case 24: {
            const BYTE* p = row + 3 * x;
            // The bitmap stores blue, green, red, while a COLORREF has red in its lowest byte: the
            // bytes 0x10, 0x20, 0x30 give 0x102030.
            return (COLORREF{p[0]} << 16) | (COLORREF{p[1]} << 8) | p[2];
        }
        default: return CLR_INVALID;
    }
}

void cacheDDB::PutPixel(int x, int y, COLORREF colour) {
    switch (header->biBitCount) {
        // The cast to short selects the overload that takes an index instead of a colour.
        case 4: PutPixel(x, y, static_cast<short>(GetNearestPaletteIndex(hPal, colour) & 15)); return;
        case 8: {
            UINT i = GetNearestPaletteIndex(hPal, colour);
            if (mayGrow && PaletteEntry(header, static_cast<int>(i)) != colour) {
                // A short table grows only within itself; entries 0 and 255
                // are never taken.
                int free = std::min(numColors - 1, 254);
                while (free >= 1 && colorUsed[free] != 0) --free;
                // The table entry is written first and the palette then made anew from the bitmap,
                // so that the second lookup can find the new colour. The old palette handle is
                // deleted here because this object owns it.
                if (free >= 1) {
                    SetEntry(dib::Colors(header)[free], colour);
                    ++colorUsed[free];
                    if (hPal != nullptr) DeleteObject(hPal);
                    hPal = GetPalette(hDib);
                    i = GetNearestPaletteIndex(hPal, colour);
                } else {
                    // Remembers that no entry is free, so later pixels take the nearest colour
                    // without searching the counts again.
                    mayGrow = 0;
                }
            }
            Row(y)[x] = static_cast<BYTE>(i);
            return;
        }
        case 24: {
            BYTE* p = Row(y) + 3 * x;
            p[0] = static_cast<BYTE>(colour >> 16);
            p[1] = static_cast<BYTE>((colour >> 8) & 255);
            p[2] = static_cast<BYTE>(colour & 255);
            return;
        }
        default: return;
    }
}

// At 4 bits the neighbouring pixel in the same byte must survive. With the byte 0x3A and index 5,
// an even x gives 0x5A and an odd x gives 0x35. At 24 bits nothing is written.
void cacheDDB::PutPixel(int x, int y, short index) {
    if (header->biBitCount == 4) {
        BYTE& byte = Row(y)[x / 2];
        if ((x & 1) == 0) {
            byte = static_cast<BYTE>((byte & 0x0F) | (index << 4));
        } else {
            byte = static_cast<BYTE>((byte & 0xF0) | (index & 15));
        }
    } else if (header->biBitCount == 8) {
        Row(y)[x] = static_cast<BYTE>(index);
    }
}

// Unlike PutPixel with a colour, this leaves the table alone and settles for the nearest existing
// entry. It answers the index written, or 0 at 24 bits, where the exact colour is stored.
short cacheDDB::PutPixelNearestCol(int x, int y, COLORREF colour) {
    switch (header->biBitCount) {
        case 4:
        case 8: {
            const short i =
                static_cast<short>(GetNearestPaletteIndex(hPal, colour) & (header->biBitCount == 4 ? 15 : 255));
            PutPixel(x, y, i);
            return i;
        }
        case 24: PutPixel(x, y, colour); return 0;
        default: return 0;
    }
}

// Delivers blue, green, red triples at every supported depth. len counts pixels, so dst needs
// three bytes for each; pixels beyond the image width are left as they were.
void cacheDDB::GetLine(int y, char* dst, int len) {
    const int n = std::min<int>(len, header->biWidth);
    // A negative count would turn into a huge size in the memcpy below.
    if (n <= 0) return;
    if (header->biBitCount == 24) {
        std::memcpy(dst, Row(y), 3 * static_cast<std::size_t>(n));
    } else if (header->biBitCount == 4 || header->biBitCount == 8) {
        for (int i = 0; i < n; ++i) {
            const COLORREF c = GetPixel(i, y);
            dst[3 * i] = static_cast<char>(GetBValue(c));
            dst[3 * i + 1] = static_cast<char>(GetGValue(c));
            dst[3 * i + 2] = static_cast<char>(GetRValue(c));
        }
    }
}

void cacheDDB::GetLine(int y, char* red, char* green, char* blue, int len) {
    const int n = std::min<int>(len, header->biWidth);
    const WORD depth = header->biBitCount;
    // For other depths GetPixel answers CLR_INVALID, which would otherwise be split into channels
    // and stored as white.
    if (depth != 4 && depth != 8 && depth != 24) return;
    for (int i = 0; i < n; ++i) {
        const COLORREF c = GetPixel(i, y);
        red[i] = static_cast<char>(GetRValue(c));
        green[i] = static_cast<char>(GetGValue(c));
        blue[i] = static_cast<char>(GetBValue(c));
    }
}

namespace {

// Calls put(targetX, targetY, colour) for every pixel of src that lands in
// the target when src is placed at (x, y).
template <typename Put>
void ForEachMerged(cacheDDB* self, cacheDDB* src, int x, int y, Put put) {
    // The limits are in source coordinates. A source 40 wide placed at x = 80 in a target 100 wide
    // stops at column 20; placed at x = -10 it starts at column 10, which lands on target column
    // 0.
    const long w = std::min<long>(src->header->biWidth, long{self->header->biWidth} - x);
    const long h = std::min<long>(src->header->biHeight, long{self->header->biHeight} - y);
    for (long i = std::max(0, -y); i < h; ++i) {
        for (long j = std::max(0, -x); j < w; ++j) {
            put(static_cast<int>(x + j), static_cast<int>(y + i),
                src->GetPixel(static_cast<int>(j), static_cast<int>(i)));
        }
    }
}

}  // namespace

// The key is compared with the source's colour, not its index, and matching pixels leave the
// target unchanged. An 8-bit target may gain palette entries through PutPixel.
void cacheDDB::Merge(cacheDDB* src, int x, int y, COLORREF key) {
    ForEachMerged(this, src, x, y, [&](int tx, int ty, COLORREF c) {
        if (c != key) PutPixel(tx, ty, c);
    });
}

void cacheDDB::Merge(cacheDDB* src, int x, int y) {
    ForEachMerged(this, src, x, y, [&](int tx, int ty, COLORREF c) { PutPixel(tx, ty, c); });
}

void cacheDDB::MergeDontModPalette(cacheDDB* src, int x, int y) {
    ForEachMerged(this, src, x, y, [&](int tx, int ty, COLORREF c) { PutPixelNearestCol(tx, ty, c); });
}

void cacheDDB::SetRainbowPalette() {
    const RGBQUAD* standard = CreateStandardPalette();
    std::copy_n(standard, std::min(numColors, 256), dib::Colors(header));
}

void cacheDDB::SetRainbowPalette555() {
    const RGBQUAD* standard = CreateStandardPalette555();
    std::copy_n(standard, std::min(numColors, 256), dib::Colors(header));
}

void cacheDDB::ModifyPalette(int i, int red, int green, int blue) {
    if (i < 0 || i >= numColors) return;
    RGBQUAD& entry = dib::Colors(header)[i];
    entry.rgbRed = static_cast<BYTE>(red);
    entry.rgbGreen = static_cast<BYTE>(green);
    entry.rgbBlue = static_cast<BYTE>(blue);
}

void cacheDDB::AddSystemPalette() {
    if (header->biBitCount == 24) return;  // no palette to place them in
    static const COLORREF kColours[9] = {
        RGB(192, 192, 192), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(0, 0, 255), RGB(128, 128, 128),
        RGB(128, 0, 0),     RGB(255, 255, 0), RGB(128, 128, 0), RGB(0, 128, 0),
    };
    for (COLORREF c : kColours) {
        // All nine lookups go against the palette as it was on entry, since it is rebuilt only
        // after the loop. The range check also drops CLR_INVALID, the answer of a failed lookup.
        const UINT i = GetNearestPaletteIndex(hPal, c);
        if (i < static_cast<UINT>(numColors)) SetEntry(dib::Colors(header)[i], c);
    }
    if (hPal != nullptr) DeleteObject(hPal);
    hPal = MakeDIBPalette(header);
}

void cacheDDB::SetGrayScalePalette(int n) {
    // The step is a whole number, so the ramp can end short of white: n = 16 gives 0, 16, up to
    // 240. The inner max avoids dividing by zero, and the outer one keeps the step at 1 when n
    // exceeds 256.
    const int step = std::max(256 / std::max(n, 1), 1);
    RGBQUAD* table = dib::Colors(header);
    for (int i = 0; i < std::min(n, numColors); ++i) {
        const BYTE grey = static_cast<BYTE>((i * step) & 255);
        table[i].rgbRed = table[i].rgbGreen = table[i].rgbBlue = grey;
    }
}

// Takes the highest unused entry among the first n and answers its index, or -1 when none is free.
// Entry 0 is never given away.
int cacheDDB::InsertColorIn2Palette(COLORREF colour, int n) {
    for (int i = std::min(n, numColors) - 1; i >= 1; --i) {
        if (colorUsed[i] == 0) {
            SetEntry(dib::Colors(header)[i], colour);
            ++colorUsed[i];
            return i;
        }
    }
    return -1;
}

int cacheDDB::GetNearestColor(COLORREF colour) {
    if (m_memo && colour == lastColor) return lastIndex;
    const int R = GetRValue(colour), G = GetGValue(colour), B = GetBValue(colour);
    const RGBQUAD* table = dib::Colors(header);
    // Larger than the greatest possible distance, 3 * 255 * 255 = 195075, so the first entry is
    // always accepted. Equal distances keep the lower index.
    int best = 16581376;
    for (DWORD i = 0; i < header->biClrUsed; ++i) {
        const int dg = G - table[i].rgbGreen, dr = R - table[i].rgbRed, db = B - table[i].rgbBlue;
        const int d = dg * dg + dr * dr + db * db;
        if (d < best) {
            lastIndex = static_cast<int>(i);
            if (d == 0) break;
            best = d;
        }
    }
    lastColor = colour;
    m_memo = true;
    return lastIndex;
}

int cacheDDB::staticGetNearestColorSemiopt(int r, int g, int b, RGBQUAD* pal) {
    // Rounds each channel to one of six levels 51 apart, with red weighing most, then blue, then
    // green. For r = 200, g = 100, b = 50 the levels are 4, 2 and 1, giving 20 + 144 + 6 + 2 =
    // 172. The cube ends at 235, hence the tail from 236.
    const int guess = 20 + 36 * ((r + 25) / 51) + 6 * ((b + 25) / 51) + (g + 25) / 51;
    return SemiOptSearch(r, g, b, pal, guess, 236);
}

int cacheDDB::GetNearestColorSemiopt(int r, int g, int b) { return staticGetNearestColorSemiopt(r, g, b, semiPalette); }

int cacheDDB::GetNearestColorSemiopt555(int r, int g, int b) {
    // The same idea with five levels per channel: 255 gives 286 / 64 = 4, so the highest guess is
    // 20 + 100 + 20 + 4 = 144 and the tail starts at 145.
    const int guess = 20 + 25 * ((r + 31) / 64) + 5 * ((b + 31) / 64) + (g + 31) / 64;
    return SemiOptSearch(r, g, b, semiPalette, guess, 145);
}

// Reads exactly 256 entries and copies them, so the caller's array need not outlive the call.
// Their layout must suit the search used afterwards, the six-level or the five-level cube.
void cacheDDB::SetSemiPalette(const RGBQUAD* entries) { std::copy_n(entries, 256, semiPalette); }
