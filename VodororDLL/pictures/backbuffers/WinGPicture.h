#pragma once
// Back buffers: the off-screen bitmaps into which a drawing screen composes
// each frame before it copies the changed blocks to its window.
//
// Each back buffer is a DIB section selected into a memory device context of
// its own, and a BitmapPicture whose rows (row 0 the bottom row) the blit
// kernels write directly.  Between Lock (window) and Unlock, a Blit with a
// null target copies a block of the buffer to the same place of the window:
// the bottom-up block (x, y, w, h) lands on window rows H - y - h ... H - y - 1
// of a buffer H rows high.
//
//  - WinGPicture16M: true colour (3 bytes blue, green, red per pixel).
//  - WinGPicture16Mon256: composes in true colour and halftones the copied
//    blocks into an 8-bit DIB section with a fixed 6 x 6 x 6 colour cube.
//  - WinGPicture256: 256 colours, the screen's palette as colour table and
//    identity palette.
//
// A buffer whose device context or DIB section cannot be made reports it on
// "VodororDLL_Error" (and in a message box) and stays empty: size 0 x 0, no
// rows, nothing drawn or copied.  A palette that cannot be made is reported
// and left out.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Platform/win32/GdiTypes.h"
#include "VodororDLL/pictures/base/BitmapPicture.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"

// The process-wide memory device context, made when the library loads and
// deleted at process end.
class WinGDCInit {
public:
    WinGDCInit();
    ~WinGDCInit();
    WinGDCInit(const WinGDCInit&) = delete;
    WinGDCInit& operator=(const WinGDCInit&) = delete;

    HDC GetDC() const { return m_hDC; }

private:
    HDC m_hDC;
};

// One memory device context of a back buffer.  A bitmap can be selected into
// one device context only, so every back buffer gets a context of its own,
// made compatible with the shared one; two buffers alive at once thus each
// copy their own pixels.
class WinGDC {
public:
    static WinGDCInit s_WinGDC;

    // A new memory context; null (reported) when none can be made.
    WinGDC();
    ~WinGDC();
    WinGDC(const WinGDC&) = delete;
    WinGDC& operator=(const WinGDC&) = delete;

    HDC GetHDC() const { return m_hDC; }

    // A 256-entry palette that maps `colours` onto the system palette one to
    // one.  Where the screen keeps its static colours, entries 0-9 and
    // 246-255 are the system's and 10 ... count - 11 the given colours (entry
    // i colour i); without static colours, every given colour is taken and
    // entry 0 is black and 255 white.  Null when no palette can be made.
    static HPALETTE CreateIdentityPalette(const RGBQUAD* colours, int count);

private:
    HDC m_hDC;
};

// The GDI side of a back buffer: its device context, the DIB section selected
// into it with a row table over the section's rows, the window it copies to
// while locked and, for 8 bits, the identity palette.  Used by the three
// back-buffer classes.
class WinGBitmap {
public:
    WinGBitmap() = default;
    ~WinGBitmap() { Release(); }
    WinGBitmap(const WinGBitmap&) = delete;
    WinGBitmap& operator=(const WinGBitmap&) = delete;

    // Makes a bottom-up DIB section of 24 bits, or of 8 bits with the 256
    // `colours` and an identity palette made from them, and selects it
    // (releasing what the bitmap held before).
    // False, reported on "VodororDLL_Error" and in a message box, when the
    // context or the section cannot be made; the bitmap is then empty.
    bool Create(int width, int height, WORD bits, const RGBQUAD* colours);

    bool IsValid() const { return m_hBitmap != nullptr; }
    int GetWidth() const { return static_cast<int>(m_info.header.biWidth); }
    int GetHeight() const { return static_cast<int>(m_info.header.biHeight); }
    // One pointer per row, row 0 (the bottom row) first; null when empty.
    unsigned char** GetRows() { return m_rows.empty() ? nullptr : m_rows.data(); }
    HDC GetMemoryDC() const { return m_dc.GetHDC(); }
    HPALETTE GetPalette() const { return m_hPalette; }
    const RGBQUAD* GetColours() const { return m_info.colours.data(); }

    // Takes 256 new colours into the colour table and the DIB section.  The
    // identity palette stays as it was.
    void SetColours(const RGBQUAD* colours);

    // Gets the window's device context.  An 8-bit bitmap paints the window
    // black at its first lock and selects and realises its palette.  A second
    // Lock first unlocks.
    void Lock(HWND window);
    // Selects the window's previous palette back and releases its context.
    void Unlock();

    bool IsLocked() const { return m_hWindowDC != nullptr; }
    HWND GetLockedWindow() const { return m_hWindow; }

    // Sets every byte of the section's rows, padding included.
    void Fill(unsigned char value);

    // Prepares the copy of the bottom-up block (x, y, w, h) to the locked
    // window: limits it to the bitmap and answers whether anything is to be
    // copied.  Without a locked window it reports "<owner>::Blit onto
    // Unlocked resource!" on "VodororDLL_Error" and answers false.
    bool PrepareCopy(const char* owner, int& x, int& y, int& width, int& height) const;
    // Copies the prepared block to the same place of the locked window.
    void CopyToWindow(int x, int y, int width, int height);
    // Copies the rectangle (top-left origin) to the same place of a DC.
    void CopyTo(HDC target, const RECT& rect);
    // Copies each rectangle of a dirty list to the locked window as the
    // one-rectangle Blit of `picture` (this bitmap's picture) with no target
    // at (0, 0) does: limited to the picture, then prepared (PrepareCopy)
    // and copied; the copies go to the window in one pass.  Answers whether
    // any rectangle reached the picture.
    bool CopyDirtyToWindow(const char* owner, const Picture& picture, const CRectWithZOrderList& dirty);

    // Unlocks, selects the previous bitmap back and deletes bitmap and
    // palette; the bitmap is empty afterwards.
    void Release();

private:
    struct Info {
        BITMAPINFOHEADER header{};
        std::array<RGBQUAD, 256> colours{};
    };

    WinGDC m_dc;
    Info m_info;
    HWND m_hWindow = nullptr;
    HDC m_hWindowDC = nullptr;
    HBITMAP m_hBitmap = nullptr;
    HGDIOBJ m_hOldBitmap = nullptr;
    HPALETTE m_hPalette = nullptr;
    HPALETTE m_hOldPalette = nullptr;
    ptrdiff_t m_nStride = 0;
    bool m_bFirstLock = false;
    std::vector<unsigned char*> m_rows;
    std::vector<RECT> m_copies;  // CopyDirtyToWindow's blocks, kept for their room
};

// A true-colour back buffer.
class WinGPicture16M : public BitmapPicture {
public:
    // Width and height are raised to at least 1.  `ownDC` (the screen belongs
    // to a window page) is accepted for the callers: every back buffer has a
    // device context of its own.
    WinGPicture16M(int width, int height, bool ownDC);
    ~WinGPicture16M() override;

    using BitmapPicture::Clear;
    // Every byte of every row 0 (black).
    void Clear() override;
    void Lock(HWND window) override;
    void Unlock() override;
    void CopyToWindow(const CRectWithZOrderList& dirty) override;
    // Copies the paint rectangle from the buffer to the paint DC; nothing
    // before the buffer was first copied to a window.
    void BlitOnDC(PAINTSTRUCT* paint) override;
    // Draws the window page's border (width in bits 16-23 of the window's
    // long at byte 12) into the buffer: one grey rectangle for width 1, else
    // that many nested rectangles, light grey top-left and grey bottom-right.
    void DrawMyBorder(HWND window) override;

protected:
    // A null target copies the block to the locked window.
    void Blit_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY, int32_t width,
               int32_t height, void* context) override;

private:
    WinGBitmap m_bitmap;
    bool m_bShown = false;  // copied to a window at least once
};

// A 256-colour back buffer with the screen's palette.
class WinGPicture256 : public BitmapPicture {
public:
    // Takes the 256 colours of `palette` as colour table and identity palette.
    WinGPicture256(int width, int height, const RGBQUAD* palette);
    ~WinGPicture256() override;

    // Takes 256 new colours into the colour table; the identity palette is
    // not rebuilt.
    void ReInit(const RGBQUAD* palette);
    const RGBQUAD* GetColours() const { return m_bitmap.GetColours(); }
    HPALETTE GetIdentityPalette() const { return m_bitmap.GetPalette(); }

    using BitmapPicture::Clear;
    // Every index 0.
    void Clear() override;
    void Lock(HWND window) override;
    void Unlock() override;
    void CopyToWindow(const CRectWithZOrderList& dirty) override;

protected:
    // A null target copies the block to the locked window.
    void Blit_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY, int32_t width,
               int32_t height, void* context) override;

private:
    WinGBitmap m_bitmap;
};

// A true-colour back buffer shown through an 8-bit DIB section: the picture's
// own 24-bit rows are the composition buffer, halftoned into the display
// section block by block as they are copied to the window.
class WinGPicture16Mon256 : public PDibPicture {
public:
    // The halftone palette: entries 0-9 and 226-255 black, entry
    // 10 + g + 6b + 36r the colour (51r, 51g, 51b) for r, g, b 0 ... 5.
    static const std::array<RGBQUAD, 256> aHalftoneColorTable;
    // i / 51 and i mod 51.
    static const std::array<unsigned char, 256> aDividedBy51;
    static const std::array<unsigned char, 256> aModulo51;
    // i x 6 and i x 36 for the levels 0 ... 5.
    static const std::array<unsigned char, 6> aTimes6;
    static const std::array<unsigned char, 6> aTimes36;
    // The ordered-dither thresholds: row x mod 8, column y mod 8.
    static const std::array<unsigned char, 64> aHalftone8x8;

    // Width and height are raised to at least 1; the bool is not used.
    WinGPicture16Mon256(int width, int height, bool ownDC);
    ~WinGPicture16Mon256() override;

    // Re-initialisation keeps a composition buffer of 24 bits without mask
    // and rebuilds the display section to the new size (at least 1 x 1).
    void Reinit(int bits, int width, int height, int withPicture, int withMask, int keepBuffer) override;
    // Only a 24-bit colour DIB can be a composition buffer: anything else is
    // reported on "VodororDLL_Error" and changes nothing.
    void Reinit(int bits, BITMAPINFOHEADER* picture, BITMAPINFOHEADER* mask, int copy, unsigned char** rows,
                unsigned char** maskRows, bool own) override;

    // The display section's rows (8-bit indexes into the halftone palette).
    unsigned char* GetDisplayRow(int row);

    using PDibPicture::Clear;
    // Display indexes 0; composition pixels RGB (10, 10, 10).
    void Clear() override;
    void Lock(HWND window) override;
    void Unlock() override;

protected:
    // A null target halftones the block into the display section and copies
    // it to the locked window.
    void Blit_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY, int32_t width,
               int32_t height, void* context) override;

private:
    // Halftones columns first ... end - 1 of the source row `y` into the
    // display row.
    static void HalfToneLine(const unsigned char* source, unsigned char* display, int y, int first, int end);
    void BuildDisplay();

    WinGBitmap m_display;
};
