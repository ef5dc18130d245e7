/*
 * Provides back buffers drawn in memory and copied to a window by GDI. WinGBitmap holds the DIB
 * section, its row pointers, the palette and the window's DC; two of the pictures use its rows
 * directly as their pixels, while WinGPicture16Mon256 keeps 24-bit pixels and dithers them into an
 * 8-bit WinGBitmap just before the copy. A window copy needs Lock first and Unlock afterwards;
 * without a lock it is reported and nothing is copied. Blits with a target picture go to the base
 * class instead. Rows count from the bottom, GDI coordinates from the top, so each copy converts
 * between them.
 */
#include "VodororDLL/pictures/backbuffers/WinGPicture.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Platform/kernel/Error.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/ui/Window.h"
#include "Sources/SystemHelpers.h"
#include "VodororDLL/EngineChannels.h"

namespace {

// A LOGPALETTE with room for all 256 entries.
struct LogPalette256 {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[256];
};
// CreateIdentityPalette casts this struct to LOGPALETTE, which declares a single entry; the cast
// works only while the entries start at the same offset.
static_assert(offsetof(LogPalette256, palPalEntry) == offsetof(LOGPALETTE, palPalEntry));

// Swaps the order as well as the type: RGBQUAD begins with blue, PALETTEENTRY with red.
PALETTEENTRY EntryOf(const RGBQUAD& colour, BYTE flags) {
    return PALETTEENTRY{colour.rgbRed, colour.rgbGreen, colour.rgbBlue, flags};
}

// Back buffers are at least 1 x 1.
int AtLeastOne(int size) { return std::max(size, 1); }

// Fills the outline of a rectangle as a raised or sunken frame: the top and
// left edges in one colour, the right and bottom edges in the other.
void Draw3dRect(HDC dc, const RECT& rect, HBRUSH topLeft, HBRUSH bottomRight) {
    const LONG x = rect.left, y = rect.top, cx = rect.right - rect.left, cy = rect.bottom - rect.top;
    // FillRect leaves out the right and bottom edge of its rectangle. The top and left strips stop
    // one pixel short, so the two shared corners take the bottomRight colour: in a 10 x 10 frame
    // the top strip covers x 0..8 and the right strip the whole of column 9.
    const RECT top{x, y, x + cx - 1, y + 1};
    const RECT left{x, y, x + 1, y + cy - 1};
    const RECT right{x + cx - 1, y, x + cx, y + cy};
    const RECT bottom{x, y + cy - 1, x + cx, y + cy};
    FillRect(dc, &top, topLeft);
    FillRect(dc, &left, topLeft);
    FillRect(dc, &right, bottomRight);
    FillRect(dc, &bottom, bottomRight);
}

}  // namespace

// ---- The shared memory device context ------------------------------------------

WinGDCInit::WinGDCInit() : m_hDC(CreateCompatibleDC(nullptr)) {}

WinGDCInit::~WinGDCInit() {
    if (m_hDC) DeleteDC(m_hDC);
}

// One DC for the whole program, from which each WinGDC derives its own compatible one.
WinGDCInit WinGDC::s_WinGDC;

// A failure is only reported and leaves the handle null, so WinGBitmap::Create tests it before
// use.
WinGDC::WinGDC() : m_hDC(CreateCompatibleDC(s_WinGDC.GetDC())) {
    if (!m_hDC) QVDebugMonitor(kEngineErrorChannel, "WinGDC - can't create memory DC");
}

WinGDC::~WinGDC() {
    if (m_hDC) DeleteDC(m_hDC);
}

// Builds a palette whose indexes match those of the system palette, so that 8-bit pixels can be
// copied without translating colours. The caller owns the handle and must delete it.
HPALETTE WinGDC::CreateIdentityPalette(const RGBQUAD* colours, int count) {
    // A null table counts as no colours, and the clamp keeps the loops within the 256 entries.
    count = colours ? std::clamp(count, 0, 256) : 0;
    LogPalette256 palette{};
    palette.palVersion = 0x300;
    palette.palNumEntries = 256;
    PALETTEENTRY* entries = palette.palPalEntry;

    HDC screen = ::GetDC(nullptr);
    // In this mode the system keeps just black and white for itself, so nearly the whole table is
    // free for the picture.
    if (GetSystemPaletteUse(screen) == SYSPAL_NOSTATIC) {
        for (int i = 0; i < 256; ++i) {
            entries[i] = i < count ? EntryOf(colours[i], PC_RESERVED) : PALETTEENTRY{0, 0, 0, PC_RESERVED};
        }
        // Set after the loop on purpose: whatever colours were given, the two ends must be the
        // black and white that the system holds there.
        entries[255] = PALETTEENTRY{255, 255, 255, 0};
        entries[0] = PALETTEENTRY{0, 0, 0, 0};
    } else {
        // The static colours stay where the system keeps them; the colours
        // between map one to one.
        GetSystemPaletteEntries(screen, 0, 256, entries);
        int i = 0;
        for (; i < 10; ++i) entries[i].peFlags = 0;
        // The first and last ten colours of the table are not used. With count = 256, entries
        // 10..245 are taken over; with 100, entries 10..89, and 90..245 keep the system's colours;
        // with 20 or fewer, none is.
        if (count - 10 > 10) {
            for (; i < count - 10; ++i) entries[i] = EntryOf(colours[i], PC_NOCOLLAPSE);
        }
        // PC_NOCOLLAPSE stops the system from merging an entry with an equal colour elsewhere,
        // which would break the match of indexes. The index i runs on from loop to loop, so their
        // order matters.
        for (; i < 246; ++i) entries[i].peFlags = PC_NOCOLLAPSE;
        for (; i < 256; ++i) entries[i].peFlags = 0;
    }
    ReleaseDC(nullptr, screen);
    return CreatePalette(reinterpret_cast<const LOGPALETTE*>(&palette));
}

// ---- The GDI side of a back buffer -------------------------------------------

bool WinGBitmap::Create(int width, int height, WORD bits, const RGBQUAD* colours) {
    // Lets Create be called again on a live bitmap. It also ends a lock, which the caller must
    // renew.
    Release();
    // A positive height makes the DIB bottom-up, so row 0 is the lowest line of the picture.
    m_info.header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, bits, BI_RGB, 0, 0, 0, 0, 0};
    // A colour table must have 256 entries. With null, the colours already in m_info are used.
    if (bits == 8 && colours) std::copy_n(colours, 256, m_info.colours.begin());

    void* pixels = nullptr;
    const HDC dc = m_dc.GetHDC();
    if (dc) {
        m_hBitmap = CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO*>(&m_info), DIB_RGB_COLORS, &pixels,
                                     nullptr, 0);
    }
    if (!m_hBitmap) {
        // Fetched before anything else is called, as later calls may overwrite the error code.
        const DWORD error = GetLastError();
        m_info.header.biWidth = 0;
        m_info.header.biHeight = 0;
        QVDebugMonitor(kEngineErrorChannel, "WinGBitmap(%d, %d) - can't create WinG Bitmap", width, height);
        if (bits == 24) {
            char text[128];
            std::snprintf(text, sizeof text, "CreateDIBSection(%d, %d) failed. Last error code: %d", width, height,
                          static_cast<int>(error));
            VuzMessageBox(text);
        } else {
            VuzMessageBox("WinGBitmap - can't create WinG Bitmap");
        }
        return false;
    }
    // The replaced bitmap is kept because Release must select it again before the section can be
    // deleted.
    m_hOldBitmap = SelectObject(dc, m_hBitmap);

    // DIB rows are padded to a multiple of four bytes: a width of 5 takes 16 bytes at 24 bits and
    // 8 bytes at 8 bits.
    m_nStride = static_cast<ptrdiff_t>((bits / 8 * width + 3) & ~3);
    m_rows.resize(static_cast<size_t>(height));
    for (int row = 0; row < height; ++row) m_rows[row] = static_cast<unsigned char*>(pixels) + row * m_nStride;

    if (bits == 8) {
        // Without this palette the bitmap still works, so failure is reported but Create goes on
        // to answer true.
        m_hPalette = WinGDC::CreateIdentityPalette(m_info.colours.data(), 256);
        if (!m_hPalette) QVDebugMonitor(kEngineErrorChannel, "WinGBitmap - can't create identity palette");
        m_bFirstLock = true;
    }
    return true;
}

void WinGBitmap::Release() {
    // Comes first because the window's DC may still have m_hPalette selected, and it is deleted
    // below.
    Unlock();
    if (m_hBitmap) {
        // GDI does not delete a bitmap that is selected into a DC, so the old one goes back in
        // first.
        SelectObject(m_dc.GetHDC(), m_hOldBitmap);
        DeleteObject(m_hBitmap);
    }
    if (m_hPalette) DeleteObject(m_hPalette);
    m_hBitmap = nullptr;
    m_hOldBitmap = nullptr;
    m_hPalette = nullptr;
    m_info.header.biWidth = 0;
    m_info.header.biHeight = 0;
    m_nStride = 0;
    m_bFirstLock = false;
    // The row pointers lead into the memory of the section just deleted, so they must go with it.
    m_rows.clear();
}

void WinGBitmap::SetColours(const RGBQUAD* colours) {
    std::copy_n(colours, 256, m_info.colours.begin());
    // SetDIBColorTable acts on the bitmap selected into the DC, which Create has arranged. With no
    // bitmap the colours just wait in m_info for the next Create.
    if (m_hBitmap) SetDIBColorTable(m_dc.GetHDC(), 0, 256, m_info.colours.data());
}

void WinGBitmap::Fill(unsigned char value) {
    // The rows lie one after another from m_rows[0] up, so one memset covers them all, padding
    // included.
    if (!m_rows.empty()) std::memset(m_rows[0], value, static_cast<size_t>(m_nStride) * m_rows.size());
}

void WinGBitmap::Lock(HWND window) {
    // A second Lock gives back the earlier DC first; otherwise its handle would be lost.
    if (m_hWindowDC) Unlock();
    m_hWindow = window;
    m_hWindowDC = ::GetDC(window);
    if (!m_hWindowDC) return;
    // Set by Create for 8-bit bitmaps only: the window is blackened once, over the bitmap's size,
    // before the new palette is realised.
    if (m_bFirstLock) {
        const RECT all{0, 0, GetWidth(), GetHeight()};
        FillRect(m_hWindowDC, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        m_bFirstLock = false;
    }
    // Only 8-bit bitmaps have a palette. The replaced one is kept for Unlock to put back.
    if (m_hPalette) {
        m_hOldPalette = SelectPalette(m_hWindowDC, m_hPalette, FALSE);
        RealizePalette(m_hWindowDC);
    }
}

void WinGBitmap::Unlock() {
    if (m_hWindowDC) {
        // The DC gets its old palette back before it is released. Clearing the members afterwards
        // makes a second Unlock do nothing.
        if (m_hOldPalette) SelectPalette(m_hWindowDC, m_hOldPalette, FALSE);
        ReleaseDC(m_hWindow, m_hWindowDC);
    }
    m_hOldPalette = nullptr;
    m_hWindowDC = nullptr;
    m_hWindow = nullptr;
}

// Clips the block in place and answers whether anything is left to copy. When it answers false,
// the arguments are unchanged.
bool WinGBitmap::PrepareCopy(const char* owner, int& x, int& y, int& width, int& height) const {
    if (!m_hWindowDC) {
        QVDebugMonitor(kEngineErrorChannel, "%s::Blit onto Unlocked resource!", owner);
        return false;
    }
    // A blit with no target is not limited by the caller: keep the block on
    // the bitmap, so that nothing outside its rows is read.
    const long long left = std::max(x, 0);
    const long long bottom = std::max(y, 0);
    // Added in 64 bits so that a huge width cannot overflow, and before x is changed below. On a
    // bitmap 10 wide, x = -5 with width 20 becomes x = 0 with width 10.
    const long long right = std::min<long long>(static_cast<long long>(x) + width, GetWidth());
    const long long top = std::min<long long>(static_cast<long long>(y) + height, GetHeight());
    if (right <= left || top <= bottom) return false;
    x = static_cast<int>(left);
    y = static_cast<int>(bottom);
    width = static_cast<int>(right - left);
    height = static_cast<int>(top - bottom);
    return true;
}

void WinGBitmap::CopyToWindow(int x, int y, int width, int height) {
    // The bottom-up rows y ... y + height - 1 are the DC rows counted from the top.
    const int top = GetHeight() - y - height;
    // Window and buffer share one coordinate system, so the block lands where it came from.
    BitBlt(m_hWindowDC, x, top, width, height, m_dc.GetHDC(), x, top, SRCCOPY);
}

void WinGBitmap::CopyTo(HDC target, const RECT& rect) {
    // Takes a rectangle already counted from the top, as a paint request gives it, so no row
    // conversion is made.
    BitBlt(target, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, m_dc.GetHDC(), rect.left,
           rect.top, SRCCOPY);
}

// Answers whether a dirty rectangle touched the picture, even if nothing was copied because no
// window is locked.
bool WinGBitmap::CopyDirtyToWindow(const char* owner, const Picture& picture, const CRectWithZOrderList& dirty) {
    // The picture's box at (0, 0), as a Blit with no target places it.
    const int64_t boxLeft = std::max<int64_t>(-int64_t{picture.GetHotX()}, 0);
    const int64_t boxBottom = std::max<int64_t>(-int64_t{picture.GetHotY()}, 0);
    const int64_t boxRight = int64_t{picture.GetXSize()} - picture.GetHotX() - 1;
    const int64_t boxTop = int64_t{picture.GetYSize()} - picture.GetHotY() - 1;
    bool reached = false;
    // Blocks of an earlier call must not be copied again; the vector keeps its storage for the
    // next use.
    m_copies.clear();
    for (POSITION pos = dirty.GetHeadPosition(); pos != nullptr;) {
        const CRectWithZOrder& rect = *dirty.GetNext(pos);
        const int64_t left = std::max<int64_t>(boxLeft, rect.left);
        const int64_t bottom = std::max<int64_t>(boxBottom, rect.bottom);
        const int64_t right = std::min<int64_t>(boxRight, rect.right);
        const int64_t top = std::min<int64_t>(boxTop, rect.top);
        if (right < left || top < bottom) continue;
        // Noted before PrepareCopy can refuse the block, so the answer depends on the rectangles
        // alone.
        reached = true;
        auto x = static_cast<int>(left + picture.GetHotX());
        auto y = static_cast<int>(bottom + picture.GetHotY());
        // Both edges belong to the block, hence the + 1: 10..19 is 10 wide.
        auto width = static_cast<int>(right - left + 1);
        auto height = static_cast<int>(top - bottom + 1);
        if (!PrepareCopy(owner, x, y, width, height)) continue;
        // The bottom-up rows y ... y + height - 1 are the DC rows counted from the top.
        const int dcTop = GetHeight() - y - height;
        m_copies.push_back(RECT{x, dcTop, x + width, dcTop + height});
    }
    // The blocks are collected first and handed over in one call.
    if (!m_copies.empty()) platform::CopyBlocks(m_hWindowDC, m_dc.GetHDC(), m_copies.data(), m_copies.size());
    return reached;
}

// ---- WinGPicture16M ------------------------------------------------------------

WinGPicture16M::WinGPicture16M(int width, int height, bool /*ownDC*/) {
    m_nFlags = kNoAlpha | kTrueColour;
    // If the bitmap cannot be made, size and rows stay as the base class set them. On success
    // m_ppDataRows points to rows that m_bitmap owns, so they are gone once it is released.
    if (m_bitmap.Create(AtLeastOne(width), AtLeastOne(height), 24, nullptr)) {
        m_nXSize = m_bitmap.GetWidth();
        m_nYSize = m_bitmap.GetHeight();
        m_ppDataRows = m_bitmap.GetRows();
    }
}

WinGPicture16M::~WinGPicture16M() = default;

void WinGPicture16M::Clear() {
    m_bitmap.Fill(0);
    SetChanged();
}

void WinGPicture16M::Lock(HWND window) { m_bitmap.Lock(window); }

void WinGPicture16M::Unlock() { m_bitmap.Unlock(); }

void WinGPicture16M::Blit_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY,
                           int32_t width, int32_t height, void* context) {
    // With a target this is an ordinary picture blit; without one the block goes to the locked
    // window at its own position, and dstX, dstY and context are not used.
    if (target) {
        BitmapPicture::Blit_(target, dstX, dstY, srcX, srcY, width, height, context);
        return;
    }
    // Marks the picture as shown even when the block is then clipped away; BlitOnDC paints nothing
    // until this is set.
    if (m_bitmap.IsLocked()) m_bShown = true;
    if (m_bitmap.PrepareCopy("WinGPicture16M", srcX, srcY, width, height)) {
        m_bitmap.CopyToWindow(srcX, srcY, width, height);
    }
}

void WinGPicture16M::CopyToWindow(const CRectWithZOrderList& dirty) {
    // The copy stands first in the condition so that it runs, and reports a missing lock, in
    // either case.
    if (m_bitmap.CopyDirtyToWindow("WinGPicture16M", *this, dirty) && m_bitmap.IsLocked()) m_bShown = true;
}

void WinGPicture16M::BlitOnDC(PAINTSTRUCT* paint) {
    // Draws on the DC of the paint request, so no Lock is needed.
    if (m_bShown && paint) m_bitmap.CopyTo(paint->hdc, paint->rcPaint);
}

void WinGPicture16M::DrawMyBorder(HWND window) {
    // The border width is taken from bits 16 to 23 of the window's extra data at offset 12:
    // 0x00030000 gives n = 3, and 0 means no border.
    const int n = (GetWindowLongA(window, 12) >> 16) & 0xFF;
    RECT placed;
    if (n == 0 || !m_bitmap.IsValid() || !GetWindowRect(window, &placed)) return;
    // The window's rectangle is moved to the origin because the frame is drawn into the buffer; it
    // appears with the next copy that covers it.
    RECT rect{0, 0, placed.right - placed.left, placed.bottom - placed.top};
    const HDC dc = m_bitmap.GetMemoryDC();
    const HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
    if (n == 1) {
        Draw3dRect(dc, rect, grey, grey);
    } else {
        const HBRUSH lightGrey = CreateSolidBrush(RGB(192, 192, 192));
        for (int i = 0; i < n; ++i) {
            Draw3dRect(dc, rect, lightGrey, grey);
            // Each round draws one pixel further in, so n rounds make a frame n pixels thick.
            rect = RECT{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
        }
        DeleteObject(lightGrey);
    }
    DeleteObject(grey);
}

// ---- WinGPicture256 ------------------------------------------------------------

WinGPicture256::WinGPicture256(int width, int height, const RGBQUAD* palette) {
    // Unlike the 24-bit class it does not set kTrueColour: its bytes are palette indexes.
    m_nFlags = kNoAlpha;
    if (m_bitmap.Create(AtLeastOne(width), AtLeastOne(height), 8, palette)) {
        m_nXSize = m_bitmap.GetWidth();
        m_nYSize = m_bitmap.GetHeight();
        m_ppDataRows = m_bitmap.GetRows();
    }
}

WinGPicture256::~WinGPicture256() = default;

void WinGPicture256::ReInit(const RGBQUAD* palette) { m_bitmap.SetColours(palette); }

void WinGPicture256::Clear() {
    // Fills with palette index 0, whatever colour stands there.
    m_bitmap.Fill(0);
    SetChanged();
}

void WinGPicture256::Lock(HWND window) { m_bitmap.Lock(window); }

void WinGPicture256::Unlock() { m_bitmap.Unlock(); }

void WinGPicture256::Blit_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY,
                           int32_t width, int32_t height, void* context) {
    if (target) {
        BitmapPicture::Blit_(target, dstX, dstY, srcX, srcY, width, height, context);
        return;
    }
    // Reported under the true-colour class's name, as the drawing screens expect.
    if (m_bitmap.PrepareCopy("WinGPicture16M", srcX, srcY, width, height)) {
        m_bitmap.CopyToWindow(srcX, srcY, width, height);
    }
}

void WinGPicture256::CopyToWindow(const CRectWithZOrderList& dirty) {
    // Reported under the true-colour class's name, as the drawing screens expect.
    m_bitmap.CopyDirtyToWindow("WinGPicture16M", *this, dirty);
}

// ---- WinGPicture16Mon256 ---------------------------------------------------------

namespace {

constexpr std::array<RGBQUAD, 256> MakeHalftoneColours() {
    std::array<RGBQUAD, 256> table{};
    for (int r = 0; r < 6; ++r) {
        for (int g = 0; g < 6; ++g) {
            for (int b = 0; b < 6; ++b) {
                // The cube takes entries 10..225, inside the range 10..245 that
                // CreateIdentityPalette maps one to one. Pure red is 10 + 36 * 5 = 190.
                // HalfToneLine computes the same index, so both must change together; the
                // remaining entries stay black.
                table[10 + g + 6 * b + 36 * r] =
                    RGBQUAD{static_cast<BYTE>(51 * b), static_cast<BYTE>(51 * g), static_cast<BYTE>(51 * r), 0};
            }
        }
    }
    return table;
}

template <typename Step>
constexpr std::array<unsigned char, 256> MakeByteTable(Step step) {
    std::array<unsigned char, 256> table{};
    for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(step(i));
    return table;
}

}  // namespace

const std::array<RGBQUAD, 256> WinGPicture16Mon256::aHalftoneColorTable = MakeHalftoneColours();
// Quotient and remainder split a channel into the cube level below it and the distance to the
// next: 100 is level 1 with 49 left over.
const std::array<unsigned char, 256> WinGPicture16Mon256::aDividedBy51 = MakeByteTable([](int i) { return i / 51; });
const std::array<unsigned char, 256> WinGPicture16Mon256::aModulo51 = MakeByteTable([](int i) { return i % 51; });
const std::array<unsigned char, 6> WinGPicture16Mon256::aTimes6 = {0, 6, 12, 18, 24, 30};
const std::array<unsigned char, 6> WinGPicture16Mon256::aTimes36 = {0, 36, 72, 108, 144, 180};
// Thresholds run from 0 to 50, like the remainders. A remainder of 0 is therefore never raised,
// and larger ones are raised at more of the 64 places.
const std::array<unsigned char, 64> WinGPicture16Mon256::aHalftone8x8 = {
    0,  38, 9,  47, 2,  40, 11, 50,  //
    25, 12, 35, 22, 27, 15, 37, 24,  //
    6,  44, 3,  41, 8,  47, 5,  43,  //
    31, 19, 28, 15, 34, 21, 31, 18,  //
    1,  39, 11, 49, 0,  39, 10, 48,  //
    27, 14, 36, 23, 26, 13, 35, 23,  //
    7,  46, 4,  43, 7,  45, 3,  42,  //
    33, 20, 30, 17, 32, 19, 29, 16,  //
};

WinGPicture16Mon256::WinGPicture16Mon256(int width, int height, bool /*ownDC*/)
    : PDibPicture(24, AtLeastOne(width), AtLeastOne(height), 1, 0) {
    BuildDisplay();
}

WinGPicture16Mon256::~WinGPicture16Mon256() = default;

void WinGPicture16Mon256::Reinit(int /*bits*/, int width, int height, int /*withPicture*/, int /*withMask*/,
                                 int keepBuffer) {
    // The depth and the picture and mask flags are fixed whatever the caller passes, since the
    // dithering reads 24-bit pixels.
    PDibPicture::Reinit(24, AtLeastOne(width), AtLeastOne(height), 1, 0, keepBuffer);
    BuildDisplay();
}

void WinGPicture16Mon256::Reinit(int bits, BITMAPINFOHEADER* picture, BITMAPINFOHEADER* mask, int copy,
                                 unsigned char** rows, unsigned char** maskRows, bool own) {
    // Refused before the base class is called, so the present picture and display stay as they
    // were.
    if (bits != 24 || !picture || picture->biBitCount != 24) {
        QVDebugMonitor(kEngineErrorChannel, "WinGPicture16Mon256::Reinit - not a 24-bit picture");
        return;
    }
    PDibPicture::Reinit(bits, picture, mask, copy, rows, maskRows, own);
    BuildDisplay();
}

void WinGPicture16Mon256::BuildDisplay() {
    // A display made again keeps the window it was locked on.
    const HWND window = m_display.GetLockedWindow();
    m_display.Create(m_nXSize, m_nYSize, 8, aHalftoneColorTable.data());
    if (window) m_display.Lock(window);
}

unsigned char* WinGPicture16Mon256::GetDisplayRow(int row) {
    unsigned char** rows = m_display.GetRows();
    // Null for a row outside the display, and for all rows when the display could not be made;
    // Blit_ skips such rows.
    return rows && row >= 0 && row < m_display.GetHeight() ? rows[row] : nullptr;
}

void WinGPicture16Mon256::Clear() {
    m_display.Fill(0);
    BitmapPicture::Clear(10, 10, 10, 255);  // RGB (10, 10, 10); ends with SetChanged
}

void WinGPicture16Mon256::Lock(HWND window) { m_display.Lock(window); }

void WinGPicture16Mon256::Unlock() { m_display.Unlock(); }

void WinGPicture16Mon256::Blit_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY,
                                int32_t width, int32_t height, void* context) {
    if (target) {
        PDibPicture::Blit_(target, dstX, dstY, srcX, srcY, width, height, context);
        return;
    }
    if (!m_display.PrepareCopy("WinGPicture16Mon256", srcX, srcY, width, height)) return;
    // Only the clipped block is dithered, from the 24-bit rows into the display, and then copied.
    // Display rows outside it keep their earlier contents.
    for (int row = srcY; row < srcY + height; ++row) {
        const unsigned char* source = GetDataRow(row);
        unsigned char* display = GetDisplayRow(row);
        if (source && display) HalfToneLine(source, display, row, srcX, srcX + width);
    }
    m_display.CopyToWindow(srcX, srcY, width, height);
}

void WinGPicture16Mon256::HalfToneLine(const unsigned char* source, unsigned char* display, int y, int first,
                                       int end) {
    // The pattern is tied to the picture's coordinates, not to the block, so blocks drawn
    // separately join without a seam. Here y selects the column of the table and x the row.
    const unsigned char* thresholds = aHalftone8x8.data() + (y & 7);
    for (int x = first; x < end; ++x) {
        const unsigned char t = thresholds[(x & 7) * 8];
        const unsigned char* pixel = source + 3 * x;
        // At x = 1, y = 0 the threshold is 25. Blue 100 has remainder 49 and rises from 1 to 2,
        // green 60 has remainder 9 and stays at 1, and red 255 is 5 with remainder 0. A level
        // never passes 5, which the six-entry tables rely on.
        const int blue = aDividedBy51[pixel[0]] + (aModulo51[pixel[0]] > t ? 1 : 0);
        const int green = aDividedBy51[pixel[1]] + (aModulo51[pixel[1]] > t ? 1 : 0);
        const int red = aDividedBy51[pixel[2]] + (aModulo51[pixel[2]] > t ? 1 : 0);
        // Those levels give 10 + 180 + 12 + 1 = 203.
        display[x] = static_cast<unsigned char>(10 + aTimes36[red] + aTimes6[blue] + green);
    }
}
