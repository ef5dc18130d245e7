#pragma once
// The two fixed 256-entry palettes of the colour reduction, and the GDI
// palette of a packed DIB held in a global memory block.
//
// Standard palette: 0-19 black; 20-235 a 6 x 6 x 6 cube of the levels 0, 51,
// 102, 153, 204, 255, entry 20 + 36 r + 6 b + g (red outermost, green
// innermost); 236-239 black; 240-255 sixteen fixed colours.
// 555 standard palette: 0-19 black; 20-144 a 5 x 5 x 5 cube of the levels 0,
// 64, 128, 192, 255, entry 20 + 25 r + 5 b + g; 145-255 black.
#include "Platform/kernel/Resources.h"  // HGLOBAL
#include "Platform/win32/GdiTypes.h"

// Both builders fill one static buffer and answer it: the entries stay valid
// until the next call of either, so callers copy them out at once.  Not
// reentrant.
RGBQUAD* CreateStandardPalette();
RGBQUAD* CreateStandardPalette555();

// A palette of the colour table of the packed DIB in the block (a table
// count of 0 counts as 2^bits for the duration of the call); the caller
// deletes it.  When none can be made, shows "Can't create palette" and
// answers null.  The header is left as it was.
HPALETTE GetPalette(HGLOBAL dib);

namespace palettes {

// biClrUsed as the palette code reads it: a count whose low 16 bits are 0
// stands for 2^bits on DIBs of up to 16 bits.  Deeper DIBs (24 and 32
// bits) have no implied table: their count is answered unchanged.
DWORD FilledColorCount(const BITMAPINFOHEADER* header);

}  // namespace palettes
