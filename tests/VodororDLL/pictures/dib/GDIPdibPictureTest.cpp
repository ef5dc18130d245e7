/*
 * Draws and measures text on an off-screen GDI picture and checks the result through its mask rows
 * and through the real GDI device context. Each test builds a fresh picture, selects a font first,
 * then measures or draws, and scans the mask for ink. Fonts are tried with and without
 * oversampling, since both ways must give nearly the same size. Row 0 is the bottom row, while
 * rectangles passed to DrawTextA count from the top, so the expected values convert between the
 * two.
 */
#include "VodororDLL/pictures/dib/GDIPdibPicture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Mask columns and rows holding ink: [left, right) x [bottom row, top row].
struct Box {
    // The start values are inverted so that the first ink pixel replaces all four. A picture
    // without ink keeps right at -1, which a caller can test for.
    int left = 1 << 20, right = -1, bottom = 1 << 20, top = -1;
};

// Scans the whole picture, counting a pixel as ink as soon as its mask differs from 255, so faint
// antialiased edges widen the box too. Hence the small tolerances where boxes are compared.
Box InkOf(const GDIPdibPicture& p) {
    Box b;
    for (int row = 0; row < p.GetYSize(); ++row)
        for (int x = 0; x < p.GetXSize(); ++x)
            if (p.GetMaskRowTable()[row][x] != 255) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x + 1);
                b.bottom = std::min(b.bottom, row);
                b.top = std::max(b.top, row);
            }
    return b;
}

// The zeroed structure leaves weight, width and character set at their defaults; only height and
// face are chosen.
LOGFONTA Points(int points) {
    LOGFONTA lf{};
    lf.lfHeight = points;
    std::strcpy(lf.lfFaceName, "Arial");
    return lf;
}

TEST(GDIPdibPictureTest, ReinitSameSizeClearsAndNewSizeRebuilds) {
    GDIPdibPicture p(0, 20, 10);
    ASSERT_NE(p.GetPicDC(), nullptr);
    EXPECT_EQ(p.GetMaskRowTable()[0][0], 255);
    // Both bytes get values that differ from a cleared picture's, otherwise the checks after the
    // same-size Reinit would pass without any clearing.
    p.GetMaskRowTable()[3][4] = 0;
    p.GetDataRowTable()[3][4] = 9;
    const HDC dc = p.GetPicDC();
    p.Reinit(24, 20, 10, 0, 0);
    EXPECT_EQ(p.GetPicDC(), dc);
    EXPECT_EQ(p.GetMaskRowTable()[3][4], 255);
    EXPECT_EQ(p.GetDataRowTable()[3][4], 0);
    p.Reinit(24, 30, 12, 0, 0);
    EXPECT_EQ(p.GetXSize(), 30);
    EXPECT_EQ(p.GetYSize(), 12);
    EXPECT_GT(p.GetLineHeight(), 0);  // the font follows into the new DC
    p.Reinit(24, 0, 5, 0, 0);         // refused, picture kept
    EXPECT_EQ(p.GetXSize(), 30);
}

TEST(GDIPdibPictureTest, ExtentIsDividedByFactorAndCyIsLineHeight) {
    GDIPdibPicture p(0, 200, 60);
    LOGFONTA lf = Points(12);
    p.SetFont(&lf, true);
    SIZE big{};
    ASSERT_TRUE(::GetTextExtentPoint32A(p.GetPicDC(), "Hello", 5, &big));
    SIZE size{};
    ASSERT_TRUE(p.GetTextExtentPoint32A("Hello", 5, &size));
    // With oversampling the font in the DC is four times as large, so its extent is divided by 4
    // and rounded up: 41 units give (41 + 3) / 4 = 11 pixels.
    EXPECT_EQ(size.cx, (big.cx + 3) / 4);
    EXPECT_EQ(size.cy, p.GetLineHeight());
    SIZE plain{};
    p.SetFont(&lf, false);
    p.GetTextExtentPoint32A("Hello", 5, &plain);
    EXPECT_NEAR(plain.cx, size.cx, 2);
}

TEST(GDIPdibPictureTest, CalcRectMeasuresAndDrawsNothing) {
    GDIPdibPicture p(0, 200, 60);
    for (bool oversample : {true, false}) {
        LOGFONTA lf = Points(12);
        p.SetFont(&lf, oversample);
        // The rectangle starts 148 wide and 47 high, far more than the text needs, so right and
        // bottom must be rewritten while left and top stay put.
        RECT r{2, 3, 150, 50};
        EXPECT_EQ(p.DrawTextA("Hello", &r, DT_CALCRECT), 1);
        SIZE size{};
        p.GetTextExtentPoint32A("Hello", 5, &size);
        EXPECT_EQ(r.left, 2);
        EXPECT_EQ(r.top, 3);
        EXPECT_NEAR(r.right - r.left, size.cx, 1);
        EXPECT_NEAR(r.bottom - r.top, p.GetLineHeight(), 1);
        EXPECT_EQ(InkOf(p).right, -1);
    }
    RECT r{0, 0, 10, 10};
    EXPECT_EQ(p.DrawTextA("", &r, 0), 0);
}

TEST(GDIPdibPictureTest, TextHasSameSizeWithAndWithoutOversampling) {
    Box boxes[2];
    for (int i = 0; i < 2; ++i) {
        GDIPdibPicture p(0, 200, 60);
        LOGFONTA lf = Points(14);
        p.SetFont(&lf, i == 0);
        p.SetColor(255, 0, 0);
        ASSERT_EQ(p.TextOutA(10, 20, "Hxg"), 1);
        boxes[i] = InkOf(p);
        // Baseline on row 20: 'H' stands on it, 'g' hangs below.
        EXPECT_LT(boxes[i].bottom, 20);
        EXPECT_GE(boxes[i].top, 28);
        // Full ink takes the text colour with an opaque mask.
        bool solid = false;
        for (int x = boxes[i].left; x < boxes[i].right; ++x) {
            // Row 22 lies just above the baseline and cuts the stems of 'H'. Pixels are three
            // bytes with blue first, so px[2] is red and px[0] blue.
            const unsigned char* px = p.GetDataRowTable()[22] + 3 * x;
            if (p.GetMaskRowTable()[22][x] == 0) solid = solid || (px[2] == 255 && px[0] == 0);
        }
        EXPECT_TRUE(solid);
    }
    EXPECT_NEAR(boxes[0].left, boxes[1].left, 1);
    EXPECT_NEAR(boxes[0].right, boxes[1].right, 2);
    EXPECT_NEAR(boxes[0].top, boxes[1].top, 1);
    EXPECT_NEAR(boxes[0].bottom, boxes[1].bottom, 1);
}

TEST(GDIPdibPictureTest, DrawTextLandsInsideRectFromTop) {
    for (bool oversample : {true, false}) {
        GDIPdibPicture p(0, 120, 60);
        LOGFONTA lf = Points(10);
        p.SetFont(&lf, oversample);
        RECT r{20, 10, 100, 40};
        ASSERT_EQ(p.DrawTextA("Ab", &r, DT_LEFT), 1);
        const Box b = InkOf(p);
        EXPECT_GE(b.left, 20);
        EXPECT_LE(b.right, 100);
        EXPECT_GE(b.bottom, 60 - 40);
        EXPECT_LE(b.top, 60 - 10 - 1);
        EXPECT_GT(b.top, 60 - 10 - 1 - p.GetLineHeight());  // first line at the rect's top
    }
}

TEST(GDIPdibPictureTest, ShrinkToRightmostVisibleColumn) {
    GDIPdibPicture p(0, 20, 6);
    // A new picture has mask 255 everywhere, so no column is visible and the width drops to 0.
    p.Shrink(0, false);
    EXPECT_EQ(p.GetXSize(), 0);
    p.Reinit(24, 20, 6, 0, 0);
    p.GetMaskRowTable()[5][9] = 10;
    // This pixel lies left of column 9 and must not matter: the width becomes 9 + 1 = 10, and the
    // height is not cropped.
    p.GetMaskRowTable()[0][3] = 0;
    p.Shrink(0, false);
    EXPECT_EQ(p.GetXSize(), 10);
    EXPECT_EQ(p.GetYSize(), 6);
}

}  // namespace
