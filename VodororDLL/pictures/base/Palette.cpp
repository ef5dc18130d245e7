/*
 * Fills a screen's 256 colours from an open archive and looks up single colours in a DIB's own
 * table; a short read ends in a message box and an exception.
 */
#include "VodororDLL/pictures/base/Palette.h"

#include "Platform/mfc/Exceptions.h"
#include "Platform/mfc/File.h"
#include "Sources/Dib.h"
#include "Sources/SystemHelpers.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"

namespace {

[[noreturn]] void PrematureEnd() {
    VuzMessageBox("Palette - RGBTRIPLE - premature EOF", 0);
    AfxThrowUserException();
}

}  // namespace

void Palette::Init(CFile* file) {
    BYTE unused[4];
    if (file->Read(unused, sizeof(unused)) < sizeof(unused)) PrematureEnd();

    BYTE triples[256 * 3];
    const UINT read = file->Read(triples, sizeof(triples));
    // The file's blue, green, red order is also RGBQUAD's member order. Whole triples are stored
    // before the length check, so 10 bytes read still fill entries 0 to 2.
    for (UINT i = 0; i < read / 3; ++i) {
        m_Palette[i] = RGBQUAD{triples[3 * i], triples[3 * i + 1], triples[3 * i + 2], 0};
    }
    if (read < sizeof(triples)) PrematureEnd();
}

COLORREF PaletteEntry(BITMAPINFOHEADER* dib, int index) {
    // A grey mask DIB has no colour table.
    if (dib == nullptr || index < 0 || dib->biBitCount == PDibPicture::kMaskBitCount ||
        dib->biCompression == BI_BITFIELDS || static_cast<DWORD>(index) >= dib::ColorCount(dib)) {
        return CLR_INVALID;
    }
    const RGBQUAD& entry = dib::Colors(dib)[index];
    return RGB(entry.rgbRed, entry.rgbGreen, entry.rgbBlue);
}
