#pragma once
// Anti-aliased dots and lines painted into the 24-bit colour data of a
// BitmapPicture (and its mask, when it has one).
//
// Colours are 32-bit values: blue in the low byte, then green, then red (the
// byte order of a 24-bit pixel), and a transparency in the top byte (0
// opaque, 255 invisible).
#include <cstdint>
#include <memory>

#include "Platform/win32/WinTypes.h"

class BitmapPicture;

// Paints one dot, spread bilinearly over the four pixels around (x, y).
class PDibPen {
public:
    PDibPen() = default;
    virtual ~PDibPen() = default;
    PDibPen(const PDibPen&) = delete;
    PDibPen& operator=(const PDibPen&) = delete;

    // Pixel (floor x, floor y) and its right, upper and upper-right
    // neighbours, each with the share of the dot that falls on it.
    virtual void Plot(BitmapPicture* picture, double x, double y, DWORD colour);

protected:
    // The transparency of two layers over each other:
    // 255 - ((255 - a) x (255 - b)) / 255.
    static unsigned char AddAlpha(unsigned char a, unsigned char b);

private:
    // One pixel covered by `coverage` (0 ... 1) of the dot; nothing outside
    // the picture or when the dot is invisible there.
    void Plot(BitmapPicture* picture, int32_t x, int32_t y, DWORD colour, double coverage);
};

// A pen made of several dots at fixed offsets, each with a transparency of
// its own.
class PDibMatrixPen : public PDibPen {
public:
    struct Dot {
        int32_t x;
        int32_t y;
        uint8_t transparency;
    };

    PDibMatrixPen(int count, const Dot* dots);

    // Replaces the dots by a copy of these.
    void SetDots(int count, const Dot* dots);

    // Every dot, in order, at (x + dot x, y + dot y) with the colour's
    // transparency combined with the dot's.
    void Plot(BitmapPicture* picture, double x, double y, DWORD colour) override;

private:
    int m_nDots = 0;
    std::unique_ptr<Dot[]> m_pDots;
};

// Draws lines as a row of pen dots one pixel apart.
class PDibLine {
public:
    PDibLine() = default;
    virtual ~PDibLine() = default;
    PDibLine(const PDibLine&) = delete;
    PDibLine& operator=(const PDibLine&) = delete;

    // The pen stays the caller's.
    void SetPen(PDibPen* pen) { m_pPen = pen; }
    // One colour for every dot (drops a colour table).
    void SetColor(DWORD colour);
    // A copy of the colours, used by turns: dot i gets colours[i mod count].
    void SetColors(int count, const DWORD* colours);

    // Dots from (x1, y1) towards (x2, y2), as many as the rounded length;
    // with `withEnd` one more, on (x2, y2).  The picture is marked changed
    // even when no dot was drawn.  Without a pen no dot is drawn.
    void Line(BitmapPicture* picture, double x1, double y1, double x2, double y2, bool withEnd);

private:
    PDibPen* m_pPen = nullptr;
    DWORD m_dwColor = 0;
    int m_nColors = 0;
    std::unique_ptr<DWORD[]> m_pColors;
};
