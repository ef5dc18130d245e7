/*
 * Draws text with a pinned font into a white in-memory bitmap and measures where ink appears. Each
 * test builds a TextCanvas, sets colour, background mode, alignment or spacing on its DC, draws,
 * and then checks Ink(), the bounding box of the non-white pixels, or single bytes. Tests that
 * draw more than once refill the bitmap with 255 where old ink would disturb the next measurement.
 * Most positions are checked against the font's own metrics instead of fixed numbers.
 */
#include "Platform/gdi/TextDraw.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Platform/testing/FontFileOverride.h"

namespace {

constexpr const char* kFace = "TextDraw Sans";
constexpr const char* kFile = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

// A white 24-bit bottom-up section in a memory DC with a 16-pixel font.
struct TextCanvas {
    TextCanvas(int w, int h) : width(w), height(h) {
        // The face name is tied to the file before the font is created from that name, so
        // measurements do not depend on which font the system would pick.
        platform::SetFontFileOverride(kFace, kFile);
        BITMAPINFO info{};
        // The positive height stores the bottom row first. At() therefore flips y: with a height
        // of 8, row 0 is found at stored row 7.
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, 24, 0, 0, 0, 0, 0, 0};
        void* p = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<BYTE*>(p);
        std::memset(bits, 255, static_cast<size_t>(Stride() * h));
        old = SelectObject(dc, bitmap);
        LOGFONTA lf{};
        // A negative height asks for the character height, without internal leading, rather than
        // the cell height.
        lf.lfHeight = -16;
        std::strcpy(lf.lfFaceName, kFace);
        font = CreateFontIndirectA(&lf);
        oldFont = SelectObject(dc, font);
    }
    ~TextCanvas() {
        SelectObject(dc, oldFont);
        SelectObject(dc, old);
        DeleteObject(font);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    int Stride() const { return (width * 3 + 3) & ~3; }
    // Pixel at DC coordinates (top-left origin): its blue byte.
    BYTE At(int x, int y) const { return bits[(height - 1 - y) * Stride() + x * 3]; }
    // Rows [top, bottom) and columns holding any non-white pixel.
    RECT Ink() const {
        // Starts inside out so that the first inked pixel sets all four edges. With no ink at all,
        // right and bottom stay -1, which a caller can test for.
        RECT r{width, height, -1, -1};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (At(x, y) != 255) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    // The 1 makes the edge exclusive: ink whose last column is 7 gives a right of
                    // 8.
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        return r;
    }
    int width, height;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap;
    HGDIOBJ old, oldFont;
    HFONT font;
    BYTE* bits;
};

TEST(TextDrawTest, StatePerDcAndDeadDcs) {
    TextCanvas c(8, 8);
    // The setters return the previous value, so these first calls also check the defaults of a new
    // DC.
    EXPECT_EQ(SetTextColor(c.dc, RGB(1, 2, 3)), RGB(0, 0, 0));
    EXPECT_EQ(GetTextColor(c.dc), RGB(1, 2, 3));
    EXPECT_EQ(SetBkMode(c.dc, TRANSPARENT), OPAQUE);
    EXPECT_EQ(SetTextAlign(c.dc, TA_BASELINE), static_cast<UINT>(TA_TOP));
    EXPECT_EQ(SetTextColor(nullptr, 0), CLR_INVALID);
    // An unknown mode is refused with 0, which is neither TRANSPARENT nor OPAQUE.
    EXPECT_EQ(SetBkMode(c.dc, 7), 0);
    EXPECT_FALSE(TextOutA(nullptr, 0, 0, "a", 1));
}

TEST(TextDrawTest, TextOutAlignsTopAndBaseline) {
    TextCanvas c(80, 60);
    TEXTMETRICA tm{};
    ASSERT_TRUE(GetTextMetricsA(c.dc, &tm));
    SetBkMode(c.dc, TRANSPARENT);
    ASSERT_TRUE(TextOutA(c.dc, 5, 10, "H", 1));
    const RECT top = c.Ink();
    EXPECT_EQ(top.bottom, 10 + tm.tmAscent);  // 'H' sits on the baseline
    std::memset(c.bits, 255, static_cast<size_t>(c.Stride() * c.height));
    SetTextAlign(c.dc, TA_BASELINE);
    TextOutA(c.dc, 5, 40, "H", 1);
    // Now y names the baseline itself: the last inked row is 39, so the exclusive bottom is 40.
    // The left edge is the same as before, since only the vertical alignment changed.
    EXPECT_EQ(c.Ink().bottom, 40);
    EXPECT_EQ(c.Ink().left, top.left);
}

TEST(TextDrawTest, CharacterExtraSpreadsTextOutAndDrawText) {
    TextCanvas c(200, 30);
    SetBkMode(c.dc, TRANSPARENT);
    EXPECT_EQ(GetTextCharacterExtra(c.dc), 0);
    TextOutA(c.dc, 0, 0, "IIII", 4);
    const LONG plain = c.Ink().right;
    std::memset(c.bits, 255, static_cast<size_t>(c.Stride() * c.height));
    EXPECT_EQ(SetTextCharacterExtra(c.dc, 10), 0);
    TextOutA(c.dc, 0, 0, "IIII", 4);
    EXPECT_EQ(c.Ink().right, plain + 30);  // three gaps of 10 before the last letter
    // Centred text is laid out with the spread width.
    std::memset(c.bits, 255, static_cast<size_t>(c.Stride() * c.height));
    RECT box{0, 0, 200, 30};
    DrawTextA(c.dc, "II", 2, &box, DT_CENTER | DT_SINGLELINE);
    const RECT spread = c.Ink();
    SetTextCharacterExtra(c.dc, 0);
    std::memset(c.bits, 255, static_cast<size_t>(c.Stride() * c.height));
    DrawTextA(c.dc, "II", 2, &box, DT_CENTER | DT_SINGLELINE);
    // Both letters count their extra, so the text is 20 wider and starts 10 further left. Counting
    // only the gap between them would move it by 5.
    EXPECT_EQ(spread.left, c.Ink().left - 10);
    EXPECT_EQ(SetTextCharacterExtra(nullptr, 1), static_cast<int>(0x80000000u));
}

TEST(TextDrawTest, OpaqueFillsCellWithBackground) {
    TextCanvas c(60, 30);
    SetBkColor(c.dc, RGB(0, 0, 200));
    // A space has no ink, so the blue found at (0, 0) can only come from the background fill.
    TextOutA(c.dc, 0, 0, " ", 1);
    EXPECT_EQ(c.At(0, 0), 200);
    SetTextColor(c.dc, RGB(255, 0, 0));  // red: blue byte 0 where the ink is full
    SetBkMode(c.dc, TRANSPARENT);
    TextOutA(c.dc, 20, 0, "l", 1);
    bool full = false;  // the stem of 'l' is mostly covered: red over white keeps its red byte
    // Both bytes are needed: a low blue byte alone would also match black ink, and a red byte of
    // 255 alone would match the white background.
    for (int y = 0; y < c.height; ++y)
        for (int x = 20; x < c.width; ++x) full |= c.At(x, y) < 64 && c.bits[(c.height - 1 - y) * c.Stride() + x * 3 + 2] == 255;
    EXPECT_TRUE(full);
}

TEST(TextDrawTest, DrawTextCalcRectMeasuresWithoutDrawing) {
    TextCanvas c(200, 100);
    TEXTMETRICA tm{};
    GetTextMetricsA(c.dc, &tm);
    SIZE word{};
    GetTextExtentPoint32A(c.dc, "alpha", 5, &word);

    struct Case {
        const char* text;
        UINT format;
        LONG right;  // 0: wider than one word
        int lines;
    } cases[] = {
        {"alpha", 0, word.cx, 1},
        {"alpha\r\nalpha", 0, word.cx, 2},
        {"alpha alpha alpha", DT_WORDBREAK, 0, 3},  // rect is only 1.5 words wide
        {"alpha\nalpha", DT_SINGLELINE, 0, 1},
    };
    for (const Case& k : cases) {
        // The width allows one word and a half: for a word 40 wide it is 60, so word breaking puts
        // each word on its own line.
        RECT r{0, 0, word.cx * 3 / 2, 100};
        // The length of -1 means the text ends at its zero byte. The return value is the text
        // height, one tmHeight for each line.
        EXPECT_EQ(DrawTextA(c.dc, k.text, -1, &r, k.format | DT_CALCRECT), tm.tmHeight * k.lines) << k.text;
        EXPECT_EQ(r.bottom, tm.tmHeight * k.lines) << k.text;
        if (k.right) {
            EXPECT_EQ(r.right, k.right) << k.text;
        }
    }
    // The untouched starting value of Ink() shows that none of the cases drew a pixel.
    EXPECT_EQ(c.Ink().right, -1);
}

TEST(TextDrawTest, DrawTextExpandsTabsAndClips) {
    TextCanvas c(300, 40);
    SetBkMode(c.dc, TRANSPARENT);
    TEXTMETRICA tm{};
    GetTextMetricsA(c.dc, &tm);
    RECT r{0, 0, 300, 40};
    DrawTextA(c.dc, "\tH", -1, &r, DT_EXPANDTABS);
    // Default tab stops are eight average characters apart. The ink may start a little later
    // because of the blank space left of the letter.
    EXPECT_GE(c.Ink().left, 8 * tm.tmAveCharWidth);
    std::memset(c.bits, 255, static_cast<size_t>(c.Stride() * c.height));
    RECT clip{0, 0, 4, 40};
    DrawTextA(c.dc, "HHHH", -1, &clip, 0);
    EXPECT_LE(c.Ink().right, 4);
    // The lower bound keeps the clipping check from passing when nothing was drawn.
    EXPECT_GT(c.Ink().right, 0);
}

}  // namespace
