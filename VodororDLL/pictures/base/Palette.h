#pragma once
// The 256-entry palette of a 256-colour screen, read from the palette section
// of its screen archive, and colour-table lookups in DIBs.
#include "Platform/win32/GdiTypes.h"

class CFile;

class Palette {
public:
    // Reads a 4-byte word that is not used, then 256 entries of three bytes
    // (blue, green, red).  Data that end early show the box "Palette -
    // RGBTRIPLE - premature EOF" and throw CUserException; the entries read
    // in full until then are kept.
    void Init(CFile* file);

    RGBQUAD* GetPalette() { return m_Palette; }

private:
    RGBQUAD m_Palette[256] = {};
};

// Entry `index` of the DIB's colour table as a COLORREF (red in the low
// byte); CLR_INVALID for a null DIB or an index outside its table.
COLORREF PaletteEntry(BITMAPINFOHEADER* dib, int index);
