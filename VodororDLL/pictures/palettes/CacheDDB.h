#pragma once
// Pixel-level access to one packed DIB (header, RGBQUAD colour table, pixel
// rows bottom row first) held in a global memory block.  While the cache
// lives the block stays locked, a GDI palette of the colour table is kept,
// and the use of every palette index is counted.  Coordinates are top-down:
// x counts columns from the left, y rows from the top.  4, 8 and 24 bits per
// pixel are handled; other depths read and write nothing.
//
// Colours cross the interface as COLORREF (0x00BBGGRR) or as separate
// channels 0..255.  Coordinates passed to the pixel operations must lie in
// the picture; channel arguments must lie in 0..255.
#include <array>
#include <cstddef>

#include "Platform/kernel/Resources.h"  // HGLOBAL
#include "Platform/win32/GdiTypes.h"

class cacheDDB {
public:
    // Locks the block and, for a DIB with a colour table, fills a table count
    // of 0 in as 2^bits (until destruction), makes the GDI palette and counts
    // the index use of the pixel array.  Test `lockFailed` at once: when the
    // block cannot be locked, or does not hold the DIB its header describes,
    // it is set and no other operation may be used.
    explicit cacheDDB(void* dib);
    // Restores the header's colour count, unlocks the block (it is never
    // freed here) and deletes the palette.
    ~cacheDDB();
    cacheDDB(const cacheDDB&) = delete;
    cacheDDB& operator=(const cacheDDB&) = delete;

    // Address of the pixel: 8 bits row + x, 24 bits row + 3x; null otherwise.
    BYTE* GetPPixel(int x, int y);
    // Colour of the pixel (4, 8, 24 bits); CLR_INVALID for other depths.
    COLORREF GetPixel(int x, int y);
    // 8 bits: the nearest palette index, after adding the colour to the table
    // in the highest free entry (at most 254, never 0) while growth is still
    // allowed; a table found full ends growth for good.  4 bits: the nearest
    // index.  24 bits: the colour itself.
    void PutPixel(int x, int y, COLORREF colour);
    // A raw index (4 and 8 bits).
    void PutPixel(int x, int y, short index);
    // The nearest index without touching the table (answers it); 24 bits:
    // the colour, answering 0.
    short PutPixelNearestCol(int x, int y, COLORREF colour);

    // Row y, min(len, width) pixels, as blue, green, red bytes.
    void GetLine(int y, char* dst, int len);
    // Row y, min(len, width) pixels, as three planes.
    void GetLine(int y, char* red, char* green, char* blue, int len);

    // Copy `src` to (x, y) pixel by pixel through PutPixel (skipping pixels
    // of the key colour) or PutPixelNearestCol; the part that falls outside
    // this picture is left out.
    void Merge(cacheDDB* src, int x, int y, COLORREF key);
    void Merge(cacheDDB* src, int x, int y);
    void MergeDontModPalette(cacheDDB* src, int x, int y);

    // Colour-table edits; none rebuilds the palette but AddSystemPalette.
    // Entries beyond the table are not written.
    void SetRainbowPalette();
    void SetRainbowPalette555();
    void ModifyPalette(int i, int red, int green, int blue);
    // Places silver, red, lime, blue, grey, maroon, yellow, olive and green
    // exactly, each over its nearest entry, then rebuilds the palette.
    void AddSystemPalette();
    // n evenly spaced greys (step 256 / n) in entries 0..n-1.
    void SetGrayScalePalette(int n);

    // The table entry nearest by squared distance; a repeated query is
    // answered from a one-entry memo.
    int GetNearestColor(COLORREF colour);
    // The searches of the standard palettes (see StandardPalettes.h) over
    // the palette given with SetSemiPalette.
    int GetNearestColorSemiopt(int r, int g, int b);
    int GetNearestColorSemiopt555(int r, int g, int b);
    // Nearest entry of a standard palette: the cube entry of the nearest
    // levels, unless one of the entries 0..19 and 236..255 is strictly nearer.
    static int staticGetNearestColorSemiopt(int r, int g, int b, RGBQUAD* pal);
    // The 256 entries the semi-optimised searches look at (copied).
    void SetSemiPalette(const RGBQUAD* entries);

    // Weight of a channel difference d (-255..255): min(d * d, 10000),
    // addressed through the middle entry (_weights[255] is d = 0).
    static constexpr std::array<int, 511> _weights = [] {
        std::array<int, 511> table{};
        for (int d = -255; d <= 255; ++d) table[d + 255] = d * d < 10000 ? d * d : 10000;
        return table;
    }();

    HGLOBAL hDib;
    BYTE* bits = nullptr;
    BITMAPINFOHEADER* header = nullptr;
    HPALETTE hPal = nullptr;
    int mayGrow = 0;
    int numColors = 0;
    int bitsOffset = 0;
    int colorUsed[256] = {};
    int stride = 0;
    COLORREF lastColor = 0;
    int lastIndex = 0;
    RGBQUAD semiPalette[256] = {};
    int lockFailed = 0;

private:
    int InsertColorIn2Palette(COLORREF colour, int n);
    void FillColorUsedArray();
    BYTE* Row(int y) { return bits + static_cast<std::ptrdiff_t>(header->biHeight - y - 1) * stride; }

    DWORD m_savedClrUsed = 0;
    bool m_locked = false;
    bool m_memo = false;
};
