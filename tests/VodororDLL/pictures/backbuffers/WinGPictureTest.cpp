/*
 * Tests three kinds of back buffer (24-bit, palette, and 24-bit with an 8-bit halftone display) by
 * painting their pixels, copying them to headless windows and reading the windows back. Buffers
 * count rows from the bottom and windows from the top, so expected values turn y into height - 1 -
 * y. A copy runs as Lock, Blit or CopyToWindow, Unlock; outside a lock it must be reported and
 * leave the window alone. Kinds supplies the buffers for tests that hold for all three, and
 * CubeColour the colours that none of them alters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/testing/DebugMonitorCapture.h"
#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/ui/MessageBox.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "Platform/ui/Window.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/pictures/backbuffers/WinGPicture.h"

namespace {

// Fields follow the byte order of window pixels and 24-bit rows, so colours can be compared with
// either directly.
struct WindowBgr {
    BYTE b, g, r;
    bool operator==(const WindowBgr&) const = default;
};

// The widening to int makes failure messages show numbers; a BYTE would be streamed as a
// character.
std::ostream& operator<<(std::ostream& out, const WindowBgr& c) {
    return out << "(b " << int{c.b} << ", g " << int{c.g} << ", r " << int{c.r} << ")";
}

WindowBgr WindowPixel(const platform::WindowPixels& pixels, int x, int y) {
    const BYTE* p = pixels.At(x, y);
    return WindowBgr{p[0], p[1], p[2]};
}

// A headless top-level window, destroyed with the object.
class TestWindow {
public:
    TestWindow(int width, int height) : window_(platform::CreateWindowRecord(nullptr, width, height)) {}
    // Takes over a window made elsewhere; the destructor destroys it, so the caller must not.
    explicit TestWindow(HWND window) : window_(window) {}
    ~TestWindow() { DestroyWindow(window_); }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND get() const { return window_; }
    platform::WindowPixels Pixels() const { return platform::HeadlessWindowPixels(window_); }

    void Fill(COLORREF colour) const {
        HDC dc = GetDC(window_);
        RECT all;
        GetClientRect(window_, &all);
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        ReleaseDC(window_, dc);
    }

private:
    HWND window_;
};

// The whole back buffer copied to the window it is locked on.
void Present(BitmapPicture& buffer, HWND window) {
    buffer.Lock(window);
    // A null target means the locked window, so this call has to stand between Lock and Unlock.
    buffer.Blit(nullptr, 0, 0, nullptr);
    buffer.Unlock();
}

// Colours that every kind shows exactly: channel levels that are multiples
// of 51 pass the halftone unchanged and are entries of its palette.
WindowBgr CubeColour(int level) {
    // The level is read in base 6: the low digit is green, the next red, and blue stays 0. Level 8
    // gives green 102 and red 51; level 30 gives red 255 alone. Level 0 is black like a fresh
    // window, so the tests start from 1.
    return WindowBgr{0, static_cast<BYTE>(51 * (level % 6)), static_cast<BYTE>(51 * (level / 6 % 6))};
}

// Paints one pixel of any back buffer with a cube colour.
void PaintCube(BitmapPicture& buffer, int x, int y, int level) {
    const WindowBgr c = CubeColour(level);
    unsigned char* p = buffer.GetDataRow(y, x);
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_NE(p, nullptr);
    if (buffer.GetFlags() & Picture::kTrueColour) {
        p[0] = c.b, p[1] = c.g, p[2] = c.r;
    } else {
        // The colour cube starts at palette entry 10, with green stepping by 1, blue by 6 and red
        // by 36. Level 8 (green 102, red 51) becomes 10 + 2 + 36 = 48.
        p[0] = static_cast<unsigned char>(10 + c.g / 51 + 6 * (c.b / 51) + 36 * (c.r / 51));
    }
}

// One sort of back buffer: how to make it from a width and height, and the text it must report for
// a copy without a lock. The palette kind reports with the 16M kind's text.
struct Kind {
    const char* name;
    std::function<std::unique_ptr<BitmapPicture>(int, int)> make;
    const char* unlockedText;
};

const std::vector<Kind>& Kinds() {
    static const std::vector<Kind> kinds = {
        {"16M", [](int w, int h) { return std::make_unique<WinGPicture16M>(w, h, false); },
         "WinGPicture16M::Blit onto Unlocked resource!"},
        {"256",
         [](int w, int h) {
             return std::make_unique<WinGPicture256>(w, h, WinGPicture16Mon256::aHalftoneColorTable.data());
         },
         "WinGPicture16M::Blit onto Unlocked resource!"},
        {"16Mon256", [](int w, int h) { return std::make_unique<WinGPicture16Mon256>(w, h, false); },
         "WinGPicture16Mon256::Blit onto Unlocked resource!"},
    };
    return kinds;
}

// ---- Copies to the window ---------------------------------------------------------

TEST(WinGPictureTest, BlockOfTheBottomRowsLandsOnTheLastWindowRows) {
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        auto buffer = kind.make(20, 100);
        for (int y = 0; y < 100; ++y) {
            // Levels 1 to 30 run along y + x, so neighbouring pixels differ and a block shifted by
            // one row or column is noticed.
            for (int x = 0; x < 20; ++x) PaintCube(*buffer, x, y, 1 + (y + x) % 30);
        }
        TestWindow window(20, 100);
        // A fresh window is black, so the black that an 8-bit buffer's first lock paints does not
        // upset the comparison outside the block.
        const auto before = window.Pixels();

        buffer->Lock(window.get());
        // Edges are inclusive: 0 to 9 is ten columns and 0 to 4 five rows. Counted from the
        // bottom, those are window rows 95 to 99.
        const CRectWithZOrder block(0, 0, 9, 4, 0);  // x 0, y 0, w 10, h 5
        buffer->Blit(nullptr, 0, 0, nullptr, block);
        buffer->Unlock();

        const auto after = window.Pixels();
        for (int row = 0; row < 100; ++row) {
            for (int x = 0; x < 20; ++x) {
                const bool inBlock = row >= 95 && x < 10;
                // Window row 95 shows buffer row 99 - 95 = 4, so at x = 2 the level is 1 + 4 + 2 =
                // 7.
                const WindowBgr expected = inBlock ? CubeColour(1 + (99 - row + x) % 30) : WindowPixel(before, x, row);
                ASSERT_EQ(WindowPixel(after, x, row), expected) << "column " << x << ", window row " << row;
            }
        }
    }
}

TEST(WinGPictureTest, DirtyListCopiesEachRectangleToItsPlaceInTheWindow) {
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        auto buffer = kind.make(12, 10);
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 12; ++x) PaintCube(*buffer, x, y, 1 + (3 * y + x) % 30);
        }
        TestWindow window(12, 10);
        buffer->Lock(window.get());  // an 8-bit buffer's first lock paints the window black
        buffer->Unlock();
        window.Fill(RGB(1, 2, 3));
        const auto before = window.Pixels();
        // Inclusive rectangles, rows from the bottom: one reaching past the
        // buffer as a whole-screen area does, one inside, one off the buffer.
        CRectWithZOrderList dirty;
        // Must be clipped to columns 8 to 11 and buffer rows 6 to 9, which are window rows 0 to 3.
        dirty.AddTail(new CRectWithZOrder(8, 6, 13, 11, -32768));
        dirty.AddTail(new CRectWithZOrder(1, 0, 3, 2, 5));
        dirty.AddTail(new CRectWithZOrder(20, 0, 30, 4, -32768));

        buffer->Lock(window.get());
        buffer->CopyToWindow(dirty);
        buffer->Unlock();

        const auto after = window.Pixels();
        for (int row = 0; row < 10; ++row) {
            const int y = 9 - row;
            for (int x = 0; x < 12; ++x) {
                // The first rectangle needs no upper bounds here, since the loops end at the
                // buffer's edge.
                const bool copied = (x >= 8 && y >= 6) || (x >= 1 && x <= 3 && y <= 2);
                const WindowBgr expected = copied ? CubeColour(1 + (3 * y + x) % 30) : WindowPixel(before, x, row);
                ASSERT_EQ(WindowPixel(after, x, row), expected) << "column " << x << ", window row " << row;
            }
        }

        // Unlocked: each rectangle on the buffer is reported, none copied.
        platform::DebugMonitorCapture capture;
        buffer->CopyToWindow(dirty);
        // Two entries for three rectangles: the one from x 20 misses the buffer, 12 wide, and
        // raises no report.
        const std::vector<platform::DebugMonitorCapture::Entry> expected(2, {"VodororDLL_Error", kind.unlockedText});
        EXPECT_EQ(capture.Entries(), expected);
        while (!dirty.IsEmpty()) delete dirty.RemoveHead();
    }
}

TEST(WinGPictureTest, CopyWithoutLockedWindowIsReportedAndCopiesNothing) {
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        auto buffer = kind.make(4, 4);
        TestWindow window(4, 4);
        window.Fill(RGB(1, 2, 3));
        platform::DebugMonitorCapture capture;

        buffer->Blit(nullptr, 0, 0, nullptr);  // never locked
        buffer->Lock(window.get());
        buffer->Unlock();
        window.Fill(RGB(1, 2, 3));             // over the first lock's black
        buffer->Blit(nullptr, 0, 0, nullptr);  // unlocked again

        // One entry for each Blit outside a lock; the Lock and Unlock between them add none.
        const std::vector<platform::DebugMonitorCapture::Entry> expected(
            2, {"VodororDLL_Error", kind.unlockedText});
        EXPECT_EQ(capture.Entries(), expected);
        // RGB(1, 2, 3) has red 1 and blue 3, so it reads back as {3, 2, 1}: the fill is untouched.
        EXPECT_EQ(WindowPixel(window.Pixels(), 0, 3), (WindowBgr{3, 2, 1}));
    }
}

TEST(WinGPictureTest, TwoBuffersAliveAtOnceEachPresentTheirOwnPixels) {
    WinGPicture16M first(3, 2, false);
    WinGPicture16M second(3, 2, true);
    WinGPicture256 third(3, 2, WinGPicture16Mon256::aHalftoneColorTable.data());
    for (int x = 0; x < 3; ++x) {
        for (int y = 0; y < 2; ++y) {
            // One flat colour for each buffer, so pixels or colours shared between buffers would
            // show up as the wrong colour in some window.
            PaintCube(first, x, y, 5);
            PaintCube(second, x, y, 12);
            PaintCube(third, x, y, 30);
        }
    }
    TestWindow a(3, 2), b(3, 2), c(3, 2);
    Present(first, a.get());
    Present(second, b.get());
    Present(third, c.get());
    Present(first, a.get());  // after the others were made and used

    EXPECT_EQ(WindowPixel(a.Pixels(), 2, 1), CubeColour(5));
    EXPECT_EQ(WindowPixel(b.Pixels(), 2, 1), CubeColour(12));
    EXPECT_EQ(WindowPixel(c.Pixels(), 2, 1), CubeColour(30));
}

TEST(WinGPictureTest, PicturesDrawnIntoTheBufferReachTheWindow) {
    PDibPicture sprite(24, 2, 2, 1, 1);
    const std::array<WindowBgr, 4> colours = {WindowBgr{10, 20, 30}, WindowBgr{40, 50, 60}, WindowBgr{70, 80, 90},
                                              WindowBgr{1, 2, 3}};
    // i / 2 is the row from the bottom and i % 2 the column, so colours 0 and 1 form the sprite's
    // lower row.
    for (int i = 0; i < 4; ++i) {
        unsigned char* p = sprite.GetDataRow(i / 2, i % 2);
        p[0] = colours[i].b, p[1] = colours[i].g, p[2] = colours[i].r;
        *sprite.GetMaskRow(i / 2, i % 2) = i == 3 ? 255 : 0;  // the last pixel is transparent
    }
    WinGPicture16M buffer(8, 6, false);
    buffer.Clear();
    // The sprite starts at buffer column 5, row 3, so its lower row lands on window row 2 and its
    // upper row on window row 1.
    sprite.Blit(&buffer, 5, 3, nullptr);
    TestWindow window(8, 6);
    Present(buffer, window.get());

    const auto pixels = window.Pixels();
    // Buffer row y is window row 5 - y.
    EXPECT_EQ(WindowPixel(pixels, 5, 2), colours[0]);
    EXPECT_EQ(WindowPixel(pixels, 6, 2), colours[1]);
    EXPECT_EQ(WindowPixel(pixels, 5, 1), colours[2]);
    // The transparent pixel lets the cleared black through; the next check is the column just left
    // of the sprite.
    EXPECT_EQ(WindowPixel(pixels, 6, 1), (WindowBgr{0, 0, 0}));
    EXPECT_EQ(WindowPixel(pixels, 4, 2), (WindowBgr{0, 0, 0}));
}

TEST(WinGPictureTest, PaintRequestsCopyOnlyAfterTheFirstCopyToTheWindow) {
    // The first copy by a one-rectangle blit, or by the dirty-list copy.
    for (const bool byDirtyList : {false, true}) {
        SCOPED_TRACE(byDirtyList ? "dirty list" : "blit");
        WinGPicture16M buffer(4, 4, false);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) PaintCube(buffer, x, y, 7);
        }
        TestWindow window(4, 4);
        // Plays the part of a paint request, with no lock held. A RECT leaves out its right and
        // bottom edges, so {1, 1, 3, 2} covers columns 1 and 2 of row 1.
        const auto paint = [&] {
            PAINTSTRUCT ps{};
            ps.hdc = GetDC(window.get());
            ps.rcPaint = RECT{1, 1, 3, 2};
            buffer.BlitOnDC(&ps);
            ReleaseDC(window.get(), ps.hdc);
        };

        paint();
        // Nothing has been copied to this window yet, so the request must draw nothing.
        EXPECT_EQ(WindowPixel(window.Pixels(), 1, 1), (WindowBgr{0, 0, 0}));

        buffer.Lock(window.get());
        // A single pixel is enough to count as the first copy.
        CRectWithZOrder onePixel(0, 0, 0, 0, 0);
        if (byDirtyList) {
            CRectWithZOrderList dirty;
            // The list gets a pointer to a local object, so it is emptied with RemoveAll and
            // nothing is deleted, unlike the heap rectangles of the dirty-list test.
            dirty.AddTail(&onePixel);
            buffer.CopyToWindow(dirty);
            dirty.RemoveAll();
        } else {
            buffer.Blit(nullptr, 0, 0, nullptr, onePixel);
        }
        buffer.Unlock();
        // Wipes what the first copy drew, so the colours found below come from the paint request
        // alone.
        window.Fill(RGB(0, 0, 0));
        paint();
        const auto pixels = window.Pixels();
        EXPECT_EQ(WindowPixel(pixels, 1, 1), CubeColour(7));
        EXPECT_EQ(WindowPixel(pixels, 2, 1), CubeColour(7));
        // This pixel is just right of the painted area, and the next one just below it.
        EXPECT_EQ(WindowPixel(pixels, 3, 1), (WindowBgr{0, 0, 0}));
        EXPECT_EQ(WindowPixel(pixels, 1, 2), (WindowBgr{0, 0, 0}));
    }
}

// ---- Halftone --------------------------------------------------------------------

// The dither thresholds, eight rows of eight; pixel (x, y) reads row x mod 8,
// column y mod 8.
constexpr unsigned char kDither[8][8] = {
    {0, 38, 9, 47, 2, 40, 11, 50},  {25, 12, 35, 22, 27, 15, 37, 24}, {6, 44, 3, 41, 8, 47, 5, 43},
    {31, 19, 28, 15, 34, 21, 31, 18}, {1, 39, 11, 49, 0, 39, 10, 48},  {27, 14, 36, 23, 26, 13, 35, 23},
    {7, 46, 4, 43, 7, 45, 3, 42},   {33, 20, 30, 17, 32, 19, 29, 16},
};

TEST(WinGPictureTest, GreyHalftonesByTheDitherTable) {
    WinGPicture16Mon256 buffer(16, 16, false);
    for (int y = 0; y < 16; ++y) std::fill_n(buffer.GetDataRow(y), 3 * 16, 128);
    TestWindow window(16, 16);
    Present(buffer, window.get());

    const auto pixels = window.Pixels();
    // Sixteen pixels each way cover the table twice, so its repeat is checked too.
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // 128 = 2 x 51 + 26: level 3 where the threshold is below 26.
            const bool up = kDither[x % 8][y % 8] < 26;
            // With equal levels in all channels the index is 10 + level * (1 + 6 + 36): level 3
            // gives 139 and level 2 gives 96. They show as 3 * 51 = 153 and 2 * 51 = 102.
            ASSERT_EQ(buffer.GetDisplayRow(y)[x], up ? 139 : 96) << x << ", " << y;
            const BYTE shown = up ? 153 : 102;
            ASSERT_EQ(WindowPixel(pixels, x, 15 - y), (WindowBgr{shown, shown, shown})) << x << ", " << y;
        }
    }
}

TEST(WinGPictureTest, HalftoneReadsBlueGreenRedAndTheTableByColumnRow) {
    struct Case {
        int x, y;
        WindowBgr colour;
        int index;
    };
    // Pixels (1, 0) and (0, 1) get the same colour, as do (4, 3) and (3, 4) between them, so
    // swapping the table's row and column would swap their results. A full channel is 5 * 51 with
    // nothing left over, so it stays at level 5.
    const Case cases[] = {
        {0, 0, {255, 0, 0}, 10 + 6 * 5},  // blue
        {0, 0, {0, 255, 0}, 10 + 5},      // green
        {0, 0, {0, 0, 255}, 10 + 36 * 5}, // red
        {1, 0, {0, 0, 81}, 10 + 36 * 2},  // 81 = 51 + 30; threshold 25: up
        {0, 1, {0, 0, 81}, 10 + 36 * 1},  // threshold 38: not up
        {9, 8, {0, 0, 81}, 10 + 36 * 2},  // as (1, 0)
        {4, 3, {40, 40, 40}, 10},              // threshold 49: not up
        {3, 4, {40, 40, 40}, 10 + 36 + 6 + 1}, // threshold 34: up
    };
    WinGPicture16Mon256 buffer(10, 10, false);
    TestWindow window(10, 10);
    for (const Case& c : cases) {
        // Cases share one buffer; each writes all three bytes of its pixel, so nothing remains of
        // an earlier case at the same place.
        unsigned char* p = buffer.GetDataRow(c.y, c.x);
        p[0] = c.colour.b, p[1] = c.colour.g, p[2] = c.colour.r;
        Present(buffer, window.get());
        EXPECT_EQ(buffer.GetDisplayRow(c.y)[c.x], c.index) << c.x << ", " << c.y << " " << c.colour;
    }
}

// ---- Palettes ----------------------------------------------------------------------

TEST(WinGPictureTest, PaletteBufferPresentsItsColoursAndTakesNewOnes) {
    std::array<RGBQUAD, 256> palette{}, next{};
    for (int i = 0; i < 256; ++i) {
        // RGBQUAD runs blue, green, red. The two palettes differ at each index used below, so
        // colours left over from the first cannot pass for the second.
        palette[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), 7, 0};
        next[i] = RGBQUAD{9, static_cast<BYTE>(i), static_cast<BYTE>(i / 2), 0};
    }
    WinGPicture256 buffer(4, 1, palette.data());
    // 0 and 255 lie where the identity palette holds system colours, so these pixels show that the
    // window gets the buffer's own colour at each index.
    const unsigned char indexes[4] = {0, 17, 200, 255};
    std::copy_n(indexes, 4, buffer.GetDataRow(0));
    TestWindow window(4, 1);

    Present(buffer, window.get());
    auto pixels = window.Pixels();
    for (int x = 0; x < 4; ++x) {
        const RGBQUAD& c = palette[indexes[x]];
        EXPECT_EQ(WindowPixel(pixels, x, 0), (WindowBgr{c.rgbBlue, c.rgbGreen, c.rgbRed})) << x;
    }

    // Only the colours are replaced: the second round expects the same four pixel indexes to be in
    // place.
    buffer.ReInit(next.data());
    Present(buffer, window.get());
    pixels = window.Pixels();
    for (int x = 0; x < 4; ++x) {
        const RGBQUAD& c = next[indexes[x]];
        EXPECT_EQ(WindowPixel(pixels, x, 0), (WindowBgr{c.rgbBlue, c.rgbGreen, c.rgbRed})) << x;
    }

    // The identity palette keeps the system's static colours at both ends and
    // the buffer's first colours between; ReInit does not rebuild it.
    std::array<PALETTEENTRY, 256> identity{}, system{};
    ASSERT_EQ(GetPaletteEntries(buffer.GetIdentityPalette(), 0, 256, identity.data()), 256u);
    HDC screen = GetDC(nullptr);
    GetSystemPaletteEntries(screen, 0, 256, system.data());
    ReleaseDC(nullptr, screen);
    for (int i = 0; i < 256; ++i) {
        // Entries 10 to 245 are the buffer's own, 236 of them. They are compared with `palette`
        // and not `next`, although ReInit has run by now.
        const bool own = i >= 10 && i < 246;
        const PALETTEENTRY expected =
            own ? PALETTEENTRY{palette[i].rgbRed, palette[i].rgbGreen, palette[i].rgbBlue, PC_NOCOLLAPSE}
                : PALETTEENTRY{system[i].peRed, system[i].peGreen, system[i].peBlue, 0};
        // A PALETTEENTRY is four bytes without padding, so this compares the flags as well as the
        // colours.
        ASSERT_EQ(std::memcmp(&identity[i], &expected, sizeof expected), 0) << i;
    }
}

TEST(WinGPictureTest, FirstLockOfAPaletteBufferPaintsTheWindowBlackOnce) {
    WinGPicture256 buffer(3, 2, WinGPicture16Mon256::aHalftoneColorTable.data());
    // Two columns wider than the buffer, to show how far the black reaches.
    TestWindow window(5, 2);
    window.Fill(RGB(255, 255, 255));

    buffer.Lock(window.get());
    buffer.Unlock();
    auto pixels = window.Pixels();
    EXPECT_EQ(WindowPixel(pixels, 2, 1), (WindowBgr{0, 0, 0}));
    EXPECT_EQ(WindowPixel(pixels, 3, 1), (WindowBgr{255, 255, 255}));  // beyond the buffer

    // White again, so a second lock that painted would be seen.
    window.Fill(RGB(255, 255, 255));
    buffer.Lock(window.get());
    buffer.Unlock();
    EXPECT_EQ(WindowPixel(window.Pixels(), 0, 0), (WindowBgr{255, 255, 255}));
}

// ---- Sizes, re-initialisation and failures ---------------------------------------------

TEST(WinGPictureTest, EmptySizesMakeOnePixel) {
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        // A zero width and a negative height are both raised to 1.
        auto buffer = kind.make(0, -3);
        EXPECT_EQ(buffer->GetXSize(), 1);
        EXPECT_EQ(buffer->GetYSize(), 1);
        EXPECT_NE(buffer->GetDataRow(0, 0), nullptr);
    }
}

TEST(WinGPictureTest, HalftoneBufferReinitialisedToANewSizePresentsThatSize) {
    WinGPicture16Mon256 buffer(4, 4, false);
    TestWindow window(30, 20);
    buffer.Lock(window.get());  // stays locked across the re-initialisation
    buffer.Reinit(8, 30, 20, 0, 1, 0);
    EXPECT_EQ(buffer.GetXSize(), 30);
    EXPECT_EQ(buffer.GetYSize(), 20);
    // Still a true-colour buffer, although 8 is passed first.
    EXPECT_TRUE(buffer.GetFlags() & Picture::kTrueColour);
    EXPECT_TRUE(buffer.IsNoAlpha());
    // Row 19 exists only at the new height, so a display surface left at four rows is caught here.
    ASSERT_NE(buffer.GetDisplayRow(19), nullptr);

    buffer.Clear();
    // The red byte of the last pixel of the new size: Clear must reach it, and leaves 10 there for
    // this kind.
    EXPECT_EQ(buffer.GetDataRow(19, 29)[2], 10);
    // 102 is 2 * 51 with nothing left over, so the halftone returns it exactly at each pixel.
    for (int y = 0; y < 20; ++y) std::fill_n(buffer.GetDataRow(y), 3 * 30, 102);
    // Relies on the lock taken before Reinit, so the locked window must have survived it.
    buffer.Blit(nullptr, 0, 0, nullptr);
    buffer.Unlock();
    const auto pixels = window.Pixels();
    EXPECT_EQ(WindowPixel(pixels, 0, 0), (WindowBgr{102, 102, 102}));
    EXPECT_EQ(WindowPixel(pixels, 29, 19), (WindowBgr{102, 102, 102}));
}

TEST(WinGPictureTest, BufferThatCannotBeMadeIsReportedAndStaysEmpty) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<BitmapPicture>()> make;
        std::string box;
    };
    // Even at one byte a pixel this size needs 10,000,000,000 bytes, more than a 32-bit image size
    // can hold, so creation must fail.
    const std::vector<Case> cases = {
        {"16M", [] { return std::make_unique<WinGPicture16M>(100000, 100000, false); },
         "CreateDIBSection(100000, 100000) failed. Last error code: "},
        {"256",
         [] {
             return std::make_unique<WinGPicture256>(100000, 100000,
                                                     WinGPicture16Mon256::aHalftoneColorTable.data());
         },
         "WinGBitmap - can't create WinG Bitmap"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The box recorder and the capture have to be in place before c.make(), because the
        // failure is reported from within construction.
        platform::RecordingMessageBoxes boxes;
        platform::ScopedMessageBoxBackend scoped(&boxes);
        platform::DebugMonitorCapture capture;

        auto buffer = c.make();
        EXPECT_EQ(buffer->GetXSize(), 0);
        EXPECT_EQ(buffer->GetYSize(), 0);
        EXPECT_EQ(buffer->GetDataRow(0), nullptr);
        ASSERT_FALSE(capture.Entries().empty());
        // The first monitor entry has the same text for both kinds; only the message boxes differ.
        EXPECT_EQ(capture.Entries()[0], (platform::DebugMonitorCapture::Entry{
                                            "VodororDLL_Error", "WinGBitmap(100000, 100000) - can't create WinG Bitmap"}));
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].caption, "Alert");
        // rfind from position 0 matches only at the start, so whatever follows the prefix, such as
        // the error code, is left open.
        EXPECT_EQ(boxes.Shown()[0].text.rfind(c.box, 0), 0u) << boxes.Shown()[0].text;

        // Everything stays harmless on the empty buffer.
        TestWindow window(2, 2);
        window.Fill(RGB(4, 5, 6));
        WinGPicture16M source(2, 2, false);
        source.Blit(buffer.get(), 0, 0, nullptr);
        buffer->Clear();
        Present(*buffer, window.get());
        // The fill is still there, so even the first lock of the empty palette buffer painted no
        // black.
        EXPECT_EQ(WindowPixel(window.Pixels(), 0, 0), (WindowBgr{6, 5, 4}));
    }
}

// ---- Window page border -------------------------------------------------------------

LRESULT BorderWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST(WinGPictureTest, BorderOfAWindowPageIsDrawnIntoTheBuffer) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = BorderWindowProc;
    // Sixteen bytes make room for four LONGs, at offsets 0, 4, 8 and 12; the border width goes
    // into the last.
    windowClass.cbWndExtra = 16;
    windowClass.lpszClassName = "WinGPictureTestBorder";
    RegisterClassA(&windowClass);

    constexpr WindowBgr kNone{0, 0, 0}, kGrey{128, 128, 128}, kLight{192, 192, 192};
    struct Case {
        int width;
        // Window coordinates (top-left origin) and their colours.
        std::vector<std::pair<POINT, WindowBgr>> expected;
    };
    // Width 1 is a plain grey frame. Width 2 is two nested rings, 7 by 5 outside and 5 by 3
    // inside, each light at the top and left and grey at the right and bottom, with grey in the
    // corners where the two meet.
    const Case cases[] = {
        {0, {{{0, 0}, kNone}, {{6, 4}, kNone}}},
        {1, {{{0, 0}, kGrey}, {{6, 0}, kGrey}, {{0, 4}, kGrey}, {{6, 4}, kGrey}, {{1, 1}, kNone}}},
        {2,
         {{{0, 0}, kLight},
          {{5, 0}, kLight},
          {{6, 0}, kGrey},
          {{0, 3}, kLight},
          {{0, 4}, kGrey},
          {{1, 1}, kLight},
          {{4, 1}, kLight},
          {{5, 1}, kGrey},
          {{1, 2}, kLight},
          {{1, 3}, kGrey},
          {{5, 3}, kGrey},
          {{2, 2}, kNone},
          {{4, 2}, kNone}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        TestWindow window(CreateWindowExA(0, "WinGPictureTestBorder", "", WS_VISIBLE, 0, 0, 7, 5, nullptr, nullptr,
                                          nullptr, nullptr));
        // Only bits 16-23 hold the width.
        SetWindowLongA(window.get(), 12, 0x3F001234 | c.width << 16);
        WinGPicture16M buffer(7, 5, true);
        buffer.Clear();
        // The border goes into the buffer's pixels, so no lock or copy is needed and the checks
        // read the buffer itself.
        buffer.DrawMyBorder(window.get());
        for (const auto& [at, colour] : c.expected) {
            // The cases count rows from the top; in a buffer 5 high, y 0 is row 4.
            const unsigned char* p = buffer.GetDataRow(4 - at.y, at.x);
            EXPECT_EQ((WindowBgr{p[0], p[1], p[2]}), colour) << at.x << ", " << at.y;
        }
    }
    // Each window is destroyed at the end of its loop turn; a class with windows still open could
    // not be unregistered.
    UnregisterClassA("WinGPictureTestBorder", nullptr);
}

}  // namespace
