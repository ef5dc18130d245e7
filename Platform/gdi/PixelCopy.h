#pragma once
// Pixel block copies between rasters of any DIB depth, used by the GDI calls.
// Colours travel as 32-bit words with blue in the low byte, then green, then
// red (the byte order of a 24-bit pixel and of RGBQUAD).
#include <array>
#include <cstddef>
#include <cstdint>

#include "Platform/win32/GdiTypes.h"

namespace platform::gdi {

// A raster seen top-down: row 0 is the top row, at `top`, and each further
// row is `stride` bytes on (negative for a bottom-up DIB).
struct Raster {
    BYTE* top = nullptr;
    ptrdiff_t stride = 0;
    int width = 0;
    int height = 0;
    int bits = 24;  // 1, 4, 8, 16, 24 or 32
    // Indexed rasters: the colour table.  16 and 32 bits: red, green, blue masks.
    int colourCount = 0;
    std::array<uint32_t, 256> colours{};
    std::array<DWORD, 3> masks{};
};

using ::platform::DibRowBytes;

// The masks a 16- or 32-bit raster without BI_BITFIELDS uses.
std::array<DWORD, 3> DefaultMasks(int bits);

// The index of the entry of `colours` closest to `colour` (squared distance;
// the first of equals).
int NearestColour(const uint32_t* colours, int count, uint32_t colour);

// Copies the source rectangle (sx, sy, sw, sh) onto the target rectangle
// (tx, ty, tw, th), nearest-neighbour when the sizes differ.  A negative tw
// or th mirrors that axis.  Pixels outside either raster are left out.
// Source and target may be the same raster.  Answers whether anything was in
// range.
bool CopyBlock(const Raster& target, int tx, int ty, int tw, int th, const Raster& source, int sx, int sy,
               int sw, int sh);

// Fills the rectangle (clipped to the raster) with one colour.
void FillBlock(const Raster& target, int x, int y, int width, int height, uint32_t colour);

// The DIB section (8, 24 or 32 bits) selected into a memory DC, top-down;
// false for other DCs and bitmaps.  Text and lines draw only there.
bool SelectedDibRaster(HDC dc, Raster& raster);

// Whether dc is a live device context (a window's or a memory one).
bool IsLiveDC(HDC dc);

// A COLORREF as a colour word of the rasters (blue in the low byte).
inline uint32_t ToBgr(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

}  // namespace platform::gdi
