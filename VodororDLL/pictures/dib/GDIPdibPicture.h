#pragma once
// A PDibPicture whose colour and mask DIBs are DIB sections selected into
// memory DCs, so that GDI text can be rendered into it.  Text is drawn black
// on white into a grey work section (with oversampling at four times the
// size and reduced by averaging 4 x 4 blocks), then composited into the
// picture in the text colour, the mask taking the text's coverage.
#include "Platform/gdi/TextDraw.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"

// The objects selected in a DC when made; destruction selects them back.
class DCObj {
public:
    explicit DCObj(HDC dc);
    ~DCObj();
    DCObj(const DCObj&) = delete;
    DCObj& operator=(const DCObj&) = delete;

private:
    HDC m_hDC;
    HGDIOBJ m_hBitmap, m_hFont, m_hPen, m_hBrush;
};

class GDIPdibPicture : public PDibPicture {
public:
    GDIPdibPicture(int ignored, int width, int height);
    GDIPdibPicture();
    ~GDIPdibPicture() override;
    GDIPdibPicture(const GDIPdibPicture&) = delete;
    GDIPdibPicture& operator=(const GDIPdibPicture&) = delete;

    // Rebuilds the DIB sections for another size; the same size clears them.
    // The last two arguments are not used (both parts are always made).
    void Reinit(int bits, int width, int height, int, int);
    // Wraps the DIBs (PDibPicture's Reinit) after freeing this picture's row tables.
    void Reinit(int bits, BITMAPINFOHEADER* picture, BITMAPINFOHEADER* mask, int copy, unsigned char** rows,
                unsigned char** maskRows);

    // Colour bytes 0, mask bytes 255.
    void Clear() override;

    HDC GetPicDC() const { return m_hdcPicture; }
    HDC GetMaskDC() const { return m_hdcMask; }
    int GetLineHeight() const { return m_nLineHeight; }
    void SetColor(int red, int green, int blue);
    // A null font selects "Arial" at the DC's default height.
    void SetFont(LOGFONTA* font, bool oversample);

    // The metrics and extents in picture pixels (divided by the oversampling
    // factor, rounded up); the extent's cy is the line height.
    BOOL GetTextMetricsA(TEXTMETRICA* metrics);
    BOOL GetTextExtentPoint32A(const char* text, int length, SIZE* size);
    // One line with its baseline on picture row `row` (rows count up from the
    // bottom).  1, or 0 when no DC could be made.
    int TextOutA(int x, int row, const char* text);
    // TextOutA with y counted from the top.
    int WinCoordTextOut(int x, int y, const char* text);
    // Formatted text in the rectangle (y counted from the top).  With
    // DT_CALCRECT it only measures into rect.  1, or 0 for an empty text or
    // without DC.
    int DrawTextA(const char* text, RECT* rect, unsigned format);
    // Sets the width to 1 + the rightmost column holding a mask byte other than 255.
    void Shrink(int, bool);

private:
    int Factor() const { return m_bOversample ? 4 : 1; }
    void FreeSections();
    // Composites a grey work section (bottom-up rows, 0 ink ... 255 none),
    // reduced by the factor, into the picture from column x and row `row` up.
    void Composite(const BYTE* work, int workStride, int workWidth, int workHeight, int x, int row);
    void DeleteTextDC(HDC dc, const char* failure);

    int m_nDescent = 0;
    HDC m_hdcPicture = nullptr;
    HDC m_hdcMask = nullptr;
    BITMAPINFOHEADER* m_pPictureInfo = nullptr;
    BITMAPINFOHEADER* m_pMaskInfo = nullptr;
    int m_bOversample = 0;
    int m_nRed = 0, m_nGreen = 0, m_nBlue = 0;
    LOGFONTA m_LogFont{};
    HFONT m_hFont = nullptr;
    int m_nFontPoints = 0;
    HBITMAP m_hMaskBitmap = nullptr;
    HBITMAP m_hPictureBitmap = nullptr;
    HGDIOBJ m_hOldPictureBitmap = nullptr, m_hOldMaskBitmap = nullptr, m_hOldFont = nullptr;
    BYTE* m_pPictureBits = nullptr;
    BYTE* m_pMaskBits = nullptr;
    DCObj* m_pPictureDCObj = nullptr;
    DCObj* m_pMaskDCObj = nullptr;
    int m_nLineHeight = 0;
    unsigned char** m_ppOwnDataRows = nullptr;
    unsigned char** m_ppOwnMaskRows = nullptr;
};
