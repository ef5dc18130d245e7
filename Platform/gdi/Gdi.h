#pragma once
// GDI over plain memory: device contexts, DIB sections, palettes and the
// block copies between them.
//
// A memory device context draws into the bitmap selected into it; a window
// device context (GetDC, BeginPaint in Platform/ui/Window.h) draws into the
// window's client pixels, which the window layer presents.  Every device
// reports the desktop (24 bits per pixel, no palette) but the palette
// devices of platform::CreatePaletteDeviceDC.  DC coordinates have
// their origin at the top-left pixel, also over bottom-up DIBs.
//
// Handles that are not live objects of the right kind fail as on Windows
// (FALSE, null, 0 or GDI_ERROR) and never crash.
#include <cstddef>
#include <memory>

#include "Platform/win32/GdiTypes.h"

// ---- Device contexts and objects -------------------------------------------
// A memory DC (a null dc or any DC as model) with the stock 1 x 1 monochrome
// bitmap selected.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);

// A DIB section of 1, 4, 8, 16, 24 or 32 bits (BI_RGB; BI_BITFIELDS for 16
// and 32), bottom-up for a positive biHeight and top-down for a negative one.
// The colour table of up to 256 entries (biClrUsed, or 2^bits when 0) is kept;
// with DIB_PAL_COLORS it holds indexes into the palette selected in dc.  The
// pixels are zero; *bits receives them.  section and offset must be null/0.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);
// A device-dependent bitmap; it is a top-down DIB of the given depth
// (1, 4, 8, 16, 24 or 32) with the rows copied from bits when given (rows
// padded to 2 bytes, as for CreateBitmap).
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits);
// A bitmap compatible with the device: 24 bits for a window or the screen, the
// depth of the selected bitmap for a memory DC (monochrome for the stock one).
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);

// Bitmaps (into memory DCs only; a bitmap is selected into one DC at a time),
// brushes, pens and fonts.  Answers the previous object of that kind, null on
// failure.  Palettes go through SelectPalette.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// FALSE for stock objects' null handles, unknown handles and objects selected
// into a DC; stock objects are never deleted (TRUE, nothing happens).
BOOL DeleteObject(HGDIOBJ object);
// Bitmaps: BITMAP (or DIBSECTION for a DIB section when size allows it);
// palettes: the entry count as a WORD; brushes: LOGBRUSH; pens: LOGPEN; fonts made by
// CreateFontIndirectA: LOGFONTA (stock fonts answer 0).  With a null buffer
// the size needed.  0 on failure.
int GetObjectA(HGDIOBJ object, int size, LPVOID buffer);
#define GetObject GetObjectA
DWORD GetObjectType(HGDIOBJ object);
HGDIOBJ GetStockObject(int index);
// The selected object of a kind (OBJ_BITMAP, OBJ_PAL, OBJ_BRUSH, OBJ_PEN, OBJ_FONT).
HGDIOBJ GetCurrentObject(HDC dc, UINT type);

// ---- Brushes -------------------------------------------------------------
#define BS_SOLID 0
#define BS_NULL 1
struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;
};
HBRUSH CreateSolidBrush(COLORREF colour);
// Fills the rectangle (right and bottom excluded) with the brush's colour.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);

// ---- Pens ----------------------------------------------------------------
// Lines, polylines and rectangle outlines are drawn with the selected pen
// (Platform/gdi/LineDraw.h).  A DC starts with the black stock pen.
#define PS_SOLID 0
#define PS_DOT 2
#define PS_NULL 5
struct LOGPEN {
    UINT lopnStyle;
    POINT lopnWidth;  // x: the width in pixels
    COLORREF lopnColor;
};
// A cosmetic pen of that style (PS_SOLID, PS_DOT or PS_NULL; null for any
// other), width (at least 1; lines are drawn one pixel wide) and colour.
HPEN CreatePen(int style, int width, COLORREF colour);

// ---- Block copies ------------------------------------------------------------
// Copies a width x height block between any two DCs, converting pixel
// formats: indexed sources through their colour tables, indexed targets by
// the nearest entry of their colour table.  SRCCOPY, BLACKNESS and WHITENESS;
// other raster operations fail.  The block is clipped to both devices.
BOOL BitBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            DWORD rop);
// Draws a packed DIB's rectangle (origin bottom-left for bottom-up DIBs) to
// the DC's rectangle, stretched by nearest neighbour; a negative width or
// height of one rectangle mirrors.  Answers the number of source rows, 0 on
// failure.  BI_RGB (and BI_BITFIELDS at 16/32 bits) only.
int StretchDIBits(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                  int sourceHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
// Draws rows startScan..startScan+lines-1 of a DIB (given in bits) 1:1; the
// source rectangle's origin is bottom-left for bottom-up DIBs.  Answers the
// number of rows given, 0 on failure.
int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int sourceX, int sourceY,
                      UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);

// The colour table of the DIB section selected into a memory DC.  Answers the
// number of entries set or read.
UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colours);
UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colours);

// ---- Palettes ----------------------------------------------------------------
// palVersion must be 0x300 and 1..1024 entries.
HPALETTE CreatePalette(const LOGPALETTE* palette);
// With a null buffer, GetPaletteEntries answers the entry count.
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, LPPALETTEENTRY entries);
UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
// The entry closest to the colour (squared distance in RGB; the first of
// equals); CLR_INVALID for a handle that is not a palette.
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF colour);
// Answers the palette selected before (DEFAULT_PALETTE at first), null on
// failure.  The desktop has no hardware palette: realising maps nothing and
// answers 0.
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
UINT RealizePalette(HDC dc);
// The emulated 256-entry system palette: the 20 static colours at 0-9 and
// 246-255, black between.  With a null buffer the size (256).
UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, LPPALETTEENTRY entries);
UINT GetSystemPaletteUse(HDC dc);

// ---- Device -------------------------------------------------------------------
// The desktop's capabilities for every DC: 24 bits per pixel, 1 plane, no
// palette (NUMRESERVED 0), the screen size of GetSystemMetrics, 96 dots per
// inch.  A palette device (platform::CreatePaletteDeviceDC) answers instead
// BITSPIXEL 8, RC_PALETTE among its RASTERCAPS, SIZEPALETTE 256, its
// reserved entries as NUMRESERVED and NUMCOLORS, and COLORRES 18.
int GetDeviceCaps(HDC dc, int index);
BOOL GdiFlush();

namespace platform {

// A 24-bit area that a device context draws into: blue, green, red bytes,
// rows top-down.  `bits` addresses the top-left pixel of the area.
struct DeviceView {
    BYTE* bits = nullptr;
    int width = 0;
    int height = 0;
    ptrdiff_t stride = 0;
};

// What a window device context draws into; the window layer implements it.
class DeviceSurface {
public:
    virtual ~DeviceSurface() = default;
    // Fills view with the drawable area; false when there is none (the window
    // is gone).  The area stays valid until EndDraw.
    virtual bool BeginDraw(DeviceView& view) = 0;
    // Ends a BeginDraw that answered true.  changed is the block written (in
    // view coordinates), or null when nothing was written.
    virtual void EndDraw(const RECT* changed) = 0;
    // Makes what was drawn visible (called by ReleaseDC, EndPaint, GdiFlush).
    virtual void Flush() = 0;
};

// What the text layer (Platform/gdi/Text.h) keeps behind an HFONT.
class FontObject {
public:
    virtual ~FontObject() = default;
    // GetObject's answer for the font (its LOGFONTA): the bytes written, the
    // size needed with a null buffer, 0 when size is too small.
    virtual int Describe(int size, void* buffer) const = 0;
};

// A new font handle for the object; SelectObject, DeleteObject, GetObject and
// GetObjectType treat it like any GDI object.
HFONT AddFontObject(std::shared_ptr<FontObject> font);
// The object behind a font handle; null for stock fonts and other handles.
std::shared_ptr<FontObject> FontObjectOf(HGDIOBJ font);

// Copies each block (left, top, right, bottom; right and bottom excluded) of
// source onto the same place of target, as BitBlt with SRCCOPY does one
// block, with both devices looked up and held once for all of them.  Empty
// blocks are left out.  FALSE when a device is not a live one.
BOOL CopyBlocks(HDC target, HDC source, const RECT* blocks, size_t count);
// A memory DC (as CreateCompatibleDC(nullptr)) that reports a palette
// device with reservedEntries (0..256) reserved system palette entries, for
// code that lays out palettes around a device's static colours.  The
// system palette it answers is the emulated one (the 20 static colours at
// 0-9 and 246-255).  Null for a count outside 0..256.
HDC CreatePaletteDeviceDC(int reservedEntries);

// A device context over a surface (owned by the DC).
HDC CreateSurfaceDC(std::shared_ptr<DeviceSurface> surface);
// The surface of a DC made by CreateSurfaceDC (null for other DCs).
std::shared_ptr<DeviceSurface> SurfaceOfDC(HDC dc);

}  // namespace platform
