/*
 * Draws GDI text into a picture kept in a DIB section, with an 8-bit mask in which 0 is opaque and
 * 255 transparent. Reinit builds the memory DCs, both sections and their row tables and lends them
 * to the base picture; FreeSections detaches the base and takes them apart again, while the font
 * lives on across sizes. TextOutA and DrawTextA render black on white into a temporary grey
 * section, enlarged by Factor(), and Composite averages that down and blends the current colour
 * into picture and mask. Picture rows count from the bottom, whereas WinCoordTextOut and DrawTextA
 * take y from the top.
 */
#include "VodororDLL/pictures/dib/GDIPdibPicture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Platform/win32/GdiTypes.h"
#include "Platform/kernel/Error.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Sources/TraceLog.h"
#include "VodororDLL/EngineChannels.h"

namespace {

constexpr const char* kInfoChannel = "VodororDLL_Info";
constexpr const char* kBeepChannel = "Beep";

// A DIB header with room for a full colour table.
struct DibInfo {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
};

// DIB rows are padded to a multiple of four bytes, so rows must be stepped by this value and not
// by width times pixel size.
int DibRowStride(int bits, int width) {
    return static_cast<int>(platform::DibRowBytes(static_cast<uint64_t>(bits), width));
}

// The block starts zeroed, which leaves biCompression at BI_RGB, and the positive height makes the
// DIB bottom-up. biSizeImage has to be right because later memset calls use it as their length.
// The caller owns the block and must release it with DeleteInfo.
BITMAPINFOHEADER* NewInfo(int bits, int width, int height, bool greyRamp) {
    auto* info = new DibInfo{};
    info->header.biSize = sizeof(BITMAPINFOHEADER);
    info->header.biWidth = width;
    info->header.biHeight = height;
    info->header.biPlanes = 1;
    info->header.biBitCount = static_cast<WORD>(bits);
    info->header.biSizeImage = static_cast<DWORD>(DibRowStride(bits, width) * height);
    if (greyRamp) {
        info->header.biClrUsed = 256;
        for (int i = 0; i < 256; ++i) {
            const auto v = static_cast<BYTE>(i);
            info->colours[i] = RGBQUAD{v, v, v, 0};
        }
    }
    return &info->header;
}

// Accepts only headers made by NewInfo, or null, which is a no-op. The caller's pointer is
// cleared, so a second call does no harm.
void DeleteInfo(BITMAPINFOHEADER*& header) {
    delete reinterpret_cast<DibInfo*>(header);  // the header is the block's first member
    header = nullptr;
}

// Computes a * b / c rounded to the nearest integer, halves away from zero; a zero divisor gives
// -1. Example: 12 points at 96 dpi are MulDiv(12, 96, 72) = 16 pixels.
int MulDiv(int a, int b, int c) {
    return c == 0 ? -1 : static_cast<int>(std::lround(static_cast<double>(a) * b / c));
}

// Rounds up for values of zero or more and a positive factor: 17 by 4 gives (17 + 3) / 4 = 5.
int CeilDiv(int value, int factor) { return (value + factor - 1) / factor; }

void TraceLastError() {
    QVDebugMonitor(kEngineErrorChannel, "GdiPdibPicture: Error Code %d", static_cast<int>(GetLastError()));
}

// A grey work section (grey ramp, white) selected into a memory DC for the
// time of one text call.
class WorkSection {
public:
    // Black text on a white ground makes each byte an inverse ink value: 0 is full ink, 255 none,
    // the same sense as the picture's mask. If the section can't be created, m_pBits stays null
    // and the DC is left untouched, so callers must test Valid() before drawing.
    WorkSection(HDC dc, int width, int height) : m_hDC(dc), m_pInfo(NewInfo(8, width, height, true)) {
        void* bits = nullptr;
        m_hBitmap = CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO*>(m_pInfo), DIB_RGB_COLORS, &bits,
                                     nullptr, 0);
        if (m_hBitmap == nullptr) return;
        m_pBits = static_cast<BYTE*>(bits);
        std::memset(m_pBits, 255, m_pInfo->biSizeImage);
        m_hOld = SelectObject(dc, m_hBitmap);
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkColor(dc, RGB(255, 255, 255));
        SetBkMode(dc, TRANSPARENT);
        SetTextAlign(dc, TA_LEFT | TA_TOP);
    }
    // GDI won't delete a bitmap that is still selected, so the old one goes back first. This needs
    // a living DC, hence the object must end before its DC is deleted.
    ~WorkSection() {
        if (m_hBitmap != nullptr) {
            SelectObject(m_hDC, m_hOld);
            DeleteObject(m_hBitmap);
        }
        DeleteInfo(m_pInfo);
    }
    WorkSection(const WorkSection&) = delete;
    WorkSection& operator=(const WorkSection&) = delete;

    bool Valid() const { return m_pBits != nullptr; }
    const BYTE* Bits() const { return m_pBits; }
    int Stride() const { return DibRowStride(8, static_cast<int>(m_pInfo->biWidth)); }

private:
    HDC m_hDC;
    BITMAPINFOHEADER* m_pInfo;
    HBITMAP m_hBitmap = nullptr;
    HGDIOBJ m_hOld = nullptr;
    BYTE* m_pBits = nullptr;
};

}  // namespace

// Remembers what is selected in the DC at this moment, so it has to be made before any own bitmap
// or font is selected.
DCObj::DCObj(HDC dc)
    : m_hDC(dc),
      m_hBitmap(GetCurrentObject(dc, OBJ_BITMAP)),
      m_hFont(GetCurrentObject(dc, OBJ_FONT)),
      m_hPen(GetCurrentObject(dc, OBJ_PEN)),
      m_hBrush(GetCurrentObject(dc, OBJ_BRUSH)) {}

// Selects the remembered objects back, which frees the own ones for deletion. The DC must still
// exist here.
DCObj::~DCObj() {
    for (HGDIOBJ object : {m_hBitmap, m_hFont, m_hPen, m_hBrush}) {
        if (object != nullptr) SelectObject(m_hDC, object);
    }
}

// The first two arguments are ignored; the picture starts with 24 bits. The base begins empty and
// Reinit then builds the sections.
GDIPdibPicture::GDIPdibPicture(int, int width, int height) : PDibPicture(24, 0, 0, 0, 0) {
    Reinit(24, width, height, 0, 0);
}

// One by one is the smallest size Reinit accepts.
GDIPdibPicture::GDIPdibPicture() : GDIPdibPicture(0, 1, 1) {}

// The font goes last, since FreeSections first deselects it from the picture DC.
GDIPdibPicture::~GDIPdibPicture() {
    FreeSections();
    if (m_hFont != nullptr && !DeleteObject(m_hFont)) TraceLastError();
}

// Also cleans up after a Reinit that failed halfway, which is why each handle is tested on its
// own. The font handle is kept for the next Reinit; all other pointers and handles end up null, so
// a repeated call is harmless.
void GDIPdibPicture::FreeSections() {
    // The base picture lets go of the sections' rows first.
    PDibPicture::Reinit(24, nullptr, nullptr, 0, nullptr, nullptr, false);
    m_nXSize = m_nYSize = 0;
    DeleteInfo(m_pPictureInfo);
    DeleteInfo(m_pMaskInfo);
    if (m_hdcPicture != nullptr) {
        if (m_hFont != nullptr) SelectObject(m_hdcPicture, m_hOldFont);
        if (m_hPictureBitmap != nullptr) SelectObject(m_hdcPicture, m_hOldPictureBitmap);
    }
    if (m_hdcMask != nullptr && m_hMaskBitmap != nullptr) SelectObject(m_hdcMask, m_hOldMaskBitmap);
    // The DCObj destructors select into the DCs, so they must run before DeleteDC.
    delete m_pPictureDCObj;
    delete m_pMaskDCObj;
    m_pPictureDCObj = m_pMaskDCObj = nullptr;
    if (m_hdcPicture != nullptr && !DeleteDC(m_hdcPicture)) {
        QVDebugMonitor(kBeepChannel, "GDIPdibPicture::~GDIPdibPicture() - DeleteDC(m_hdcPicture) failed");
    }
    if (m_hdcMask != nullptr && !DeleteDC(m_hdcMask)) {
        QVDebugMonitor(kBeepChannel, "GDIPdibPicture::~GDIPdibPicture() - DeleteDC(m_hdcMask) failed");
    }
    m_hdcPicture = m_hdcMask = nullptr;
    // By now the bitmaps are no longer selected anywhere, so DeleteObject can succeed.
    if (m_hPictureBitmap != nullptr) DeleteObject(m_hPictureBitmap);
    if (m_hMaskBitmap != nullptr) DeleteObject(m_hMaskBitmap);
    m_hPictureBitmap = m_hMaskBitmap = nullptr;
    m_pPictureBits = m_pMaskBits = nullptr;
    delete[] m_ppOwnDataRows;
    delete[] m_ppOwnMaskRows;
    m_ppOwnDataRows = m_ppOwnMaskRows = nullptr;
}

// A size of zero or less leaves the present picture as it is. The same size and depth only clears
// the existing sections, keeping DCs, font and text colour; anything else tears the sections down
// and builds new ones. If that fails, the object is left without DCs and the text calls return 0.
void GDIPdibPicture::Reinit(int bits, int width, int height, int, int) {
    if (width <= 0 || height <= 0) {
        WY_TRACE(0, "***** Critical Error in GDIPdibPicture::Reinit : Allocating a Image with Size < 0");
        return;
    }
    // Compares with the header, which holds the allocated size, and not with m_nXSize, which
    // Shrink may have reduced.
    if (m_pPictureInfo != nullptr && m_pPictureInfo->biWidth == width && m_pPictureInfo->biHeight == height &&
        m_pPictureInfo->biBitCount == bits) {
        m_nXSize = width;  // a Shrink is undone as well
        m_nYSize = height;
        Clear();
        return;
    }
    if (m_hdcPicture != nullptr) FreeSections();

    m_nRed = m_nGreen = m_nBlue = 0;
    m_nDescent = 0;
    QVDebugMonitor(kInfoChannel, "before GetDC");
    QVDebugMonitor(kInfoChannel, "After GetDC Before CreateCompatibleDC");
    m_hdcPicture = CreateCompatibleDC(nullptr);
    m_hdcMask = CreateCompatibleDC(nullptr);
    QVDebugMonitor(kInfoChannel, "%lxl hcdPicture", reinterpret_cast<unsigned long>(m_hdcPicture));
    if (m_hdcPicture == nullptr || m_hdcMask == nullptr) {
        TraceLastError();
        FreeSections();
        return;
    }
    m_pPictureDCObj = new DCObj(m_hdcPicture);
    m_pMaskDCObj = new DCObj(m_hdcMask);

    m_pPictureInfo = NewInfo(bits, width, height, false);
    m_pMaskInfo = NewInfo(8, width, height, true);
    void* pictureBits = nullptr;
    void* maskBits = nullptr;
    m_hPictureBitmap = CreateDIBSection(m_hdcPicture, reinterpret_cast<const BITMAPINFO*>(m_pPictureInfo),
                                        DIB_RGB_COLORS, &pictureBits, nullptr, 0);
    // The mask section is tried only once the picture section exists; if either is missing,
    // everything made so far is released.
    if (m_hPictureBitmap != nullptr) {
        m_hMaskBitmap = CreateDIBSection(m_hdcMask, reinterpret_cast<const BITMAPINFO*>(m_pMaskInfo), DIB_RGB_COLORS,
                                         &maskBits, nullptr, 0);
    }
    if (m_hPictureBitmap == nullptr || m_hMaskBitmap == nullptr) {
        WY_TRACE(0, "***** Critical Error in GDIPdibPicture::Reinit : Allocating a Image Failed");
        FreeSections();
        return;
    }
    m_pPictureBits = static_cast<BYTE*>(pictureBits);
    m_pMaskBits = static_cast<BYTE*>(maskBits);
    // A new picture is black and wholly transparent.
    std::memset(m_pPictureBits, 0, m_pPictureInfo->biSizeImage);
    std::memset(m_pMaskBits, 255, m_pMaskInfo->biSizeImage);
    m_hOldPictureBitmap = SelectObject(m_hdcPicture, m_hPictureBitmap);
    m_hOldMaskBitmap = SelectObject(m_hdcMask, m_hMaskBitmap);

    m_ppOwnDataRows = new unsigned char*[static_cast<size_t>(height)];
    m_ppOwnMaskRows = new unsigned char*[static_cast<size_t>(height)];
    // Both sections are bottom-up, so row 0 is the lowest line of the image and lies at the start
    // of the bits.
    for (int row = 0; row < height; ++row) {
        m_ppOwnDataRows[row] = m_pPictureBits + static_cast<ptrdiff_t>(DibRowStride(bits, width)) * row;
        m_ppOwnMaskRows[row] = m_pMaskBits + static_cast<ptrdiff_t>(DibRowStride(8, width)) * row;
    }
    // The base now works on the headers and rows owned here, so FreeSections must detach it before
    // freeing them.
    PDibPicture::Reinit(bits, m_pPictureInfo, m_pMaskInfo, 0, m_ppOwnDataRows, m_ppOwnMaskRows, false);
    m_nXSize = m_nOrigXSize = width;
    m_nYSize = m_nOrigYSize = height;
    SetChanged();

    if (m_hFont == nullptr) {
        SetFont(nullptr, true);
    } else {
        m_hOldFont = SelectObject(m_hdcPicture, m_hFont);  // the font outlives the DCs of a former size
    }
}

// The base is switched to the given rows before the own row tables are deleted. The sections,
// headers and DCs made here stay until FreeSections.
void GDIPdibPicture::Reinit(int bits, BITMAPINFOHEADER* picture, BITMAPINFOHEADER* mask, int copy,
                            unsigned char** rows, unsigned char** maskRows) {
    PDibPicture::Reinit(bits, picture, mask, copy, rows, maskRows, false);
    delete[] m_ppOwnDataRows;
    delete[] m_ppOwnMaskRows;
    m_ppOwnDataRows = m_ppOwnMaskRows = nullptr;
}

// Wipes the whole allocated sections, including columns cut off by Shrink, but does not restore
// the width.
void GDIPdibPicture::Clear() {
    if (m_pPictureBits != nullptr) std::memset(m_pPictureBits, 0, m_pPictureInfo->biSizeImage);
    if (m_pMaskBits != nullptr) std::memset(m_pMaskBits, 255, m_pMaskInfo->biSizeImage);
    SetChanged();
}

// Affects later text calls only; Composite narrows each value to a byte, so the range is 0 to 255.
void GDIPdibPicture::SetColor(int red, int green, int blue) {
    m_nRed = red;
    m_nGreen = green;
    m_nBlue = blue;
}

// Takes lfHeight as a size in points, not in GDI's logical units, and builds a font enlarged by
// Factor(). A null font means Arial at the height of the font now selected in the DC. Without a
// picture DC nothing happens.
void GDIPdibPicture::SetFont(LOGFONTA* font, bool oversample) {
    if (m_hdcPicture == nullptr) return;
    const int dpiY = std::min(GetDeviceCaps(m_hdcPicture, LOGPIXELSY), 96);
    LOGFONTA description{};
    if (font == nullptr) {
        std::strcpy(description.lfFaceName, "Arial");
        TEXTMETRICA metrics{};
        ::GetTextMetricsA(m_hdcPicture, &metrics);
        // Turns pixels back into points, as the code below expects: a height of 16 at 96 dpi gives
        // 72 * 16 / 96 = 12.
        description.lfHeight = MulDiv(72, metrics.tmHeight, dpiY);
    } else {
        description = *font;
    }
    m_bOversample = oversample ? 1 : 0;
    const int factor = Factor();
    m_nFontPoints = description.lfHeight;
    description.lfQuality = ANTIALIASED_QUALITY;
    m_LogFont = description;
    // A negative lfHeight asks GDI for character height without internal leading. Example: 12
    // points at 96 dpi with a factor of 4 give -(48 * 96 / 72) = -64, which comes out as 16 pixels
    // after averaging.
    m_LogFont.lfHeight = -MulDiv(m_nFontPoints * factor, dpiY, 72);
    m_LogFont.lfWidth = description.lfWidth * factor;

    // The former font must leave the DC before it can be deleted.
    if (m_hFont != nullptr) {
        SelectObject(m_hdcPicture, m_hOldFont);
        if (!DeleteObject(m_hFont)) TraceLastError();
    }
    m_hFont = CreateFontIndirectA(&m_LogFont);
    m_hOldFont = SelectObject(m_hdcPicture, m_hFont);

    TEXTMETRICA metrics{};
    ::GetTextMetricsA(m_hdcPicture, &metrics);
    // The metrics belong to the enlarged font and are brought back to picture pixels, rounded up
    // so that no part of a line is lost.
    m_nDescent = CeilDiv(metrics.tmDescent, factor);
    m_nLineHeight = CeilDiv(metrics.tmHeight, factor);
}

// Scales the seven listed sizes back to picture pixels and leaves the other fields as GDI reports
// them. Each is rounded up separately, so sums may not match: with a factor of 4, ascent 14 and
// descent 5 become 4 and 2, but height 19 becomes 5.
BOOL GDIPdibPicture::GetTextMetricsA(TEXTMETRICA* metrics) {
    if (metrics == nullptr || !::GetTextMetricsA(m_hdcPicture, metrics)) return FALSE;
    const int factor = Factor();
    for (LONG* field : {&metrics->tmHeight, &metrics->tmAscent, &metrics->tmDescent, &metrics->tmInternalLeading,
                        &metrics->tmExternalLeading, &metrics->tmAveCharWidth, &metrics->tmMaxCharWidth}) {
        *field = CeilDiv(*field, factor);
    }
    return TRUE;
}

// The width is measured with the enlarged font and rounded up; the height is the line height
// stored by SetFont, whatever the text.
BOOL GDIPdibPicture::GetTextExtentPoint32A(const char* text, int length, SIZE* size) {
    if (size == nullptr) return FALSE;
    const BOOL result = ::GetTextExtentPoint32A(m_hdcPicture, text, length, size);
    size->cx = CeilDiv(size->cx, Factor());
    size->cy = m_nLineHeight;
    QVDebugMonitor(kInfoChannel, "StringSize: %.*s %d %d", text ? std::max(length, 0) : 0, text ? text : "",
                   static_cast<int>(size->cx), static_cast<int>(size->cy));
    return result;
}

void GDIPdibPicture::DeleteTextDC(HDC dc, const char* failure) {
    if (!DeleteDC(dc)) QVDebugMonitor(kBeepChannel, "%s", failure);
}

// Shrinks the grey work image by averaging blocks of factor x factor bytes and lays the text
// colour over the picture. x and row name the picture position of the work image's lower left
// corner; both images are bottom-up, so j climbs in both.
void GDIPdibPicture::Composite(const BYTE* work, int workStride, int workWidth, int workHeight, int x, int row) {
    const int factor = Factor();
    // Clips at the right and top edges of the current size, so text does not reach columns removed
    // by Shrink. Incomplete blocks at the work image's edge are dropped.
    const int outWidth = std::min(workWidth / factor, m_nXSize - x);
    const int outHeight = std::min(workHeight / factor, m_nYSize - row);
    const int bytes = m_pPictureInfo->biBitCount / 8;
    const BYTE colour[3] = {static_cast<BYTE>(m_nBlue), static_cast<BYTE>(m_nGreen), static_cast<BYTE>(m_nRed)};
    // A negative row or x skips the part outside the picture: row -3 starts at j = 3, which is
    // picture row 0.
    for (int j = std::max(0, -row); j < outHeight; ++j) {
        BYTE* pixels = m_ppDataRows[row + j];
        BYTE* mask = m_ppMaskRows[row + j];
        for (int k = std::max(0, -x); k < outWidth; ++k) {
            int sum = 0;
            for (int r = 0; r < factor; ++r) {
                const BYTE* block = work + static_cast<ptrdiff_t>(workStride) * (j * factor + r) + k * factor;
                for (int c = 0; c < factor; ++c) sum += block[c];
            }
            // Example with a factor of 2: bytes 0, 0, 255, 255 add up to 510 and give 127, about
            // half ink.
            const int m = sum / (factor * factor);  // 0 full ink ... 255 none
            if (m == 255) continue;
            const int t = 255 - m;
            BYTE& o = mask[x + k];
            BYTE* p = pixels + (x + k) * bytes;
            // Full ink hides what was there, and a transparent pixel has no colour worth mixing,
            // so the text colour is stored pure and the mask alone carries the soft edge.
            if (m == 0 || o == 255) {
                if (bytes >= 3) std::memcpy(p, colour, 3);
                o = static_cast<BYTE>(m);
            } else if (o == 0) {
                // Over an opaque pixel the colours mix by ink share and the mask stays 0. Example:
                // colour 200 over 100 with m = 127 gives (200 * 128 + 100 * 127) / 255 = 150.
                if (bytes >= 3) {
                    for (int i = 0; i < 3; ++i) p[i] = static_cast<BYTE>((colour[i] * t + p[i] * m) / 255);
                }
            } else {
                // Both layers are partly transparent, so each colour counts by its visible
                // opacity. Example: m = 127 over o = 100 weighs the ink 255 * 128 = 32640 and the
                // old colour 127 * 155 = 19685; the new mask is 127 * 100 / 255 = 49. The divisor
                // can't be zero because t is at least 1 here.
                const int under = m * (255 - o);
                if (bytes >= 3) {
                    for (int i = 0; i < 3; ++i) {
                        p[i] = static_cast<BYTE>((colour[i] * 255 * t + p[i] * under) / (under + 255 * t));
                    }
                }
                o = static_cast<BYTE>(m * o / 255);
            }
        }
    }
}

// row is the baseline, counted from the bottom of the picture. The text is drawn through a DC of
// its own, so the picture's bitmap stays selected in m_hdcPicture. Returns 0 for null text or when
// no DC is available.
int GDIPdibPicture::TextOutA(int x, int row, const char* text) {
    if (m_hdcPicture == nullptr || text == nullptr) return 0;
    HDC dc = CreateCompatibleDC(m_hdcPicture);
    if (dc == nullptr) return 0;
    const HGDIOBJ oldFont = SelectObject(dc, m_hFont);
    const int length = static_cast<int>(std::strlen(text));
    const int factor = Factor();
    SIZE space{};
    // The width of a space is added to the work image as spare room on the right for glyphs that
    // overhang their advance width.
    if (!::GetTextExtentPoint32A(dc, " ", 1, &space)) space = SIZE{100, 100};
    SIZE extent{};
    ::GetTextExtentPoint32A(dc, text, length, &extent);

    // A first character reaching left of its origin is drawn that far in.
    int offset = 0;
    GLYPHMETRICS glyph{};
    // Each FIXED is written as fraction, then whole part, so {0, 1} means 1.0.
    constexpr MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    if (length > 0 && GetGlyphOutlineA(dc, static_cast<BYTE>(text[0]), GGO_METRICS, &glyph, 0, nullptr, &identity) !=
                          GDI_ERROR && glyph.gmptGlyphOrigin.x < 0) {
        // The offset is in enlarged pixels and x in picture pixels: with a factor of 4, an offset
        // of 8 moves x from 10 to 8. At the left edge x stops at 0.
        offset = -glyph.gmptGlyphOrigin.x;
        x = std::max(0, x - offset / factor);
    }
    {
        // The inner block ends the work section before the DC is deleted. A height of at least 1
        // is needed because a section can't be created with none.
        WorkSection work(dc, space.cx + extent.cx + offset, std::max<LONG>(extent.cy, 1));
        if (work.Valid()) {
            ::TextOutA(dc, offset, 0, text, length);
            // The work image's lowest row is the bottom of the descent, so it is placed m_nDescent
            // rows below the baseline.
            Composite(work.Bits(), work.Stride(), space.cx + extent.cx + offset, extent.cy, x, row - m_nDescent);
        }
    }
    SelectObject(dc, oldFont);
    DeleteTextDC(dc, "GDIPdibPicture::TextOut(...) - DeleteDC(hdcText) failed");
    QVDebugMonitor(kInfoChannel, "CompatibleDC delete");
    SetChanged();
    return 1;
}

// y is the baseline measured from the top: in a picture 100 rows high, y = 20 becomes row 80.
int GDIPdibPicture::WinCoordTextOut(int x, int y, const char* text) { return TextOutA(x, m_nYSize - y, text); }

// The rectangle is in picture pixels with y downwards. With DT_CALCRECT the text is only measured
// and the rectangle updated; otherwise it is drawn, cut off at the rectangle because the work
// section is just that large. Returns 1 in both cases, not the text height that GDI's function
// gives.
int GDIPdibPicture::DrawTextA(const char* text, RECT* rect, unsigned format) {
    if (text == nullptr || *text == '\0' || rect == nullptr || m_hdcPicture == nullptr) return 0;
    HDC dc = CreateCompatibleDC(m_hdcPicture);
    if (dc == nullptr) return 0;
    const HGDIOBJ oldFont = SelectObject(dc, m_hFont);
    const int d = Factor();
    const int width = rect->right - rect->left;
    const int height = rect->bottom - rect->top;
    std::string copy(text);  // DrawTextExA takes a writable text
    DRAWTEXTPARAMS params{sizeof(DRAWTEXTPARAMS), 4, 0, 0, 0};

    if (format & DT_CALCRECT) {
        // Measures at the enlarged scale and rounds outwards, so the text still fits: with a
        // factor of 4, a right edge of 50 becomes 13.
        RECT measured{rect->left * d, rect->top * d, rect->right * d, rect->bottom * d};
        const auto floorDiv = [d](LONG v) { return static_cast<LONG>(std::floor(static_cast<double>(v) / d)); };
        const auto ceilDiv = [d](LONG v) { return static_cast<LONG>(std::ceil(static_cast<double>(v) / d)); };
        if (::DrawTextExA(dc, copy.data(), -1, &measured, format | DT_CALCRECT, &params) != 0) {
            *rect = RECT{floorDiv(measured.left), floorDiv(measured.top), ceilDiv(measured.right),
                         ceilDiv(measured.bottom)};
        } else {
            *rect = RECT{0, 0, width, height};
        }
        SelectObject(dc, oldFont);
        DeleteTextDC(dc, "GDIPdibPicture::DrawText(...).1 - DeleteDC(hdcText) failed");
        return 1;
    }

    if (width > 0 && height > 0) {
        WorkSection work(dc, d * width, d * height);
        if (work.Valid()) {
            RECT box{0, 0, d * width, d * height};
            ::DrawTextExA(dc, copy.data(), -1, &box, format, &params);
            // The rectangle's bottom becomes the lowest row: in a picture 100 rows high, top 10
            // and bottom 30 fill rows 70 to 89.
            Composite(work.Bits(), work.Stride(), d * width, d * height, rect->left, m_nYSize - rect->bottom);
        }
    }
    SelectObject(dc, oldFont);
    DeleteTextDC(dc, "GDIPdibPicture::DrawText(...).2 - DeleteDC(hdcText) failed");
    SetChanged();
    return 1;
}

// Cuts the transparent columns on the right by lowering m_nXSize alone; sections and rows keep
// their size, so Reinit with the old size restores the width. Both arguments are ignored.
void GDIPdibPicture::Shrink(int, bool) {
    if (m_pMaskInfo == nullptr) return;
    int right = -1;
    for (int row = 0; row < m_pMaskInfo->biHeight; ++row) {
        const BYTE* mask = m_ppOwnMaskRows[row];
        // Scans from the right and stops at the best column so far, since only a column further
        // right can change the result.
        for (int col = m_pMaskInfo->biWidth - 1; col > right; --col) {
            if (mask[col] != 255) {
                right = col;
                break;
            }
        }
    }
    // If column 41 is the last one with ink, the width becomes 42; a wholly transparent picture
    // gets width 0.
    m_nXSize = right + 1;
}
