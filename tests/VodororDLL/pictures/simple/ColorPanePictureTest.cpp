/*
 * Draws panes with edges, corners, bars and fills into in-memory bitmaps and compares the pixels,
 * packed into one colour word each. Most tests go through Render, which starts from a transparent
 * black target, so that the pane's own colours and transparencies can be read back unblended. The
 * compositing tests prepare their own targets and call Blit directly, since there the outcome
 * depends on what the target held before. Rows count from the bottom: y = 0 is the bottom row of a
 * pane.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "VodororDLL/pictures/simple/ColorPanePicture.h"
#include "tests/VodororDLL/doubles/MemoryBitmap.h"
#include "tests/VodororDLL/support/PictureFlags.h"

namespace {

using doubles::MemoryBitmap;

using testing_pictures::k16M;
// The top byte of a colour word is transparency, not opacity: 0 is opaque and 255 invisible.
// Opaque black is therefore plain zero.
constexpr uint32_t kPaneBlack = 0x00000000;
constexpr uint32_t kPaneWhite = 0x00FFFFFF;
constexpr uint32_t kClear = 0xFF000000;

// The pixel as a colour word: blue, green, red and the mask as transparency.
uint32_t PanePixelAt(const MemoryBitmap& target, int x, int y) {
    const std::vector<unsigned char> colours = target.ColourRow(y);
    const unsigned char* p = colours.data() + 3 * x;
    // A target without a mask row reads as transparency 0, so its pixels compare as opaque colour
    // words.
    const uint32_t mask = target.GetMaskRow(y) ? target.MaskRow(y)[static_cast<size_t>(x)] : 0;
    return p[0] | (p[1] << 8) | (p[2] << 16) | (mask << 24);
}

// Draws the pane onto a fully transparent black target of its size, which
// then holds the pane's own colours (with their transparency as the mask).
std::unique_ptr<MemoryBitmap> Render(ColorPanePicture& pane, bool mirrored = false) {
    auto target = std::make_unique<MemoryBitmap>(pane.GetXSize(), pane.GetYSize(), k16M);
    if (mirrored) {
        pane.BlitInv(target.get(), 0, 0, nullptr);
    } else {
        pane.Blit(target.get(), 0, 0, nullptr);
    }
    // Checked here so that each test drawing through Render also covers the row padding. It is not
    // fatal: the target is still returned and compared.
    EXPECT_TRUE(target->PaddingIntact());
    return target;
}

// Lets the tests pass Render's result as it is.
uint32_t PanePixelAt(const std::unique_ptr<MemoryBitmap>& target, int x, int y) { return PanePixelAt(*target, x, y); }

TEST(ColorPanePictureTest, AllEdgesGiveABlackBorderAroundAWhiteInside) {
    ColorPanePicture pane(12, 10);
    pane.SetEdges(true, true, true, true);
    const auto target = Render(pane);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 12; ++x) {
            const bool border = x == 0 || x == 11 || y == 0 || y == 9;
            EXPECT_EQ(PanePixelAt(target, x, y), border ? kPaneBlack : kPaneWhite) << x << "," << y;
        }
    }
}

TEST(ColorPanePictureTest, TopEdgeOnlyDrawsTheTopRow) {
    ColorPanePicture pane(6, 4);
    pane.SetEdges(true, false, false, false);
    const auto target = Render(pane);
    for (int y = 0; y < 4; ++y) {
        // The top row of a pane 4 high is y = 3, not y = 0.
        for (int x = 0; x < 6; ++x) EXPECT_EQ(PanePixelAt(target, x, y), y == 3 ? kPaneBlack : kPaneWhite) << x << "," << y;
    }
}

TEST(ColorPanePictureTest, RoundedCornerWithTopLineHasTheArcsTransparencies) {
    ColorPanePicture pane(9, 7);
    pane.SetEdges(true, false, false, false);
    pane.SetCorners(true, false, false, false);
    // The radius of 3 makes columns 0 to 2 of the top row part of the arc; from column 3 on the
    // line is solid again.
    pane.SetRadius(3);
    const auto target = Render(pane);
    EXPECT_EQ(PanePixelAt(target, 0, 6), 0xE0000000u);  // black at transparency 224
    EXPECT_EQ(PanePixelAt(target, 1, 6), 0x70000000u);  // 112
    EXPECT_EQ(PanePixelAt(target, 2, 6), 0x23000000u);  // 35
    for (int x = 3; x < 9; ++x) EXPECT_EQ(PanePixelAt(target, x, 6), kPaneBlack) << x;
    // Below the line the fill meets the arc in grey mixes of black and white.
    bool mixed = false;
    for (int y = 3; y < 6; ++y) {
        for (int x = 0; x < 3; ++x) {
            const uint32_t c = PanePixelAt(target, x, y);
            const uint32_t blue = c & 0xFF;
            // All conditions must hold for the same pixel: a channel strictly between black and
            // white, and not fully transparent. Blue stands for the grey level, as black and white
            // mix equally in the three channels.
            mixed |= blue > 0 && blue < 255 && (c >> 24) < 255;
        }
    }
    EXPECT_TRUE(mixed);
    EXPECT_EQ(PanePixelAt(target, 0, 0), kPaneWhite);  // the other corners stay square
    EXPECT_EQ(PanePixelAt(target, 8, 6), kPaneBlack);
}

TEST(ColorPanePictureTest, RoundedCornerWithAllEdgesFollowsAQuarterCircle) {
    ColorPanePicture pane(12, 10);
    pane.SetEdges(true, true, true, true);
    pane.SetCorners(true, false, false, false);
    pane.SetRadius(4);
    const auto target = Render(pane);
    EXPECT_EQ(PanePixelAt(target, 0, 9), kClear);
    // Along the arc: partly transparent line pixels, and grey mixes where the
    // fill meets the line; far from the corner the pane is square.
    int partial = 0;
    int grey = 0;
    // With radius 4 the arc lies in rows 6 to 9 and columns 0 to 3; the window takes one more row
    // and column, to include where the arc runs into the straight edges.
    for (int y = 5; y < 10; ++y) {
        for (int x = 0; x < 5; ++x) {
            const uint32_t c = PanePixelAt(target, x, y);
            const uint32_t t = c >> 24;
            const uint32_t blue = c & 0xFF;
            partial += t > 0 && t < 255;
            grey += blue > 0 && blue < 255;
        }
    }
    // Lower bounds only, so the exact antialiasing values may change without breaking the test.
    EXPECT_GT(partial, 2);
    EXPECT_GT(grey, 2);
    EXPECT_EQ(PanePixelAt(target, 0, 0), kPaneBlack);
    EXPECT_EQ(PanePixelAt(target, 11, 9), kPaneBlack);
    EXPECT_EQ(PanePixelAt(target, 5, 5), kPaneWhite);
}

TEST(ColorPanePictureTest, FourRoundedCornersAreSymmetric) {
    ColorPanePicture pane(7, 5);
    pane.SetEdges(true, true, true, true);
    pane.SetCorners(true, true, true, true);
    // Two radii of 3 need 6 rows but the pane has 5, so the middle row 2 is within reach of both
    // the upper and the lower arcs. The symmetry must hold there too.
    pane.SetRadius(3);
    const auto target = Render(pane);
    for (auto [x, y] : {std::pair{0, 0}, {6, 0}, {0, 4}, {6, 4}}) {
        EXPECT_EQ(PanePixelAt(target, x, y), kClear) << x << "," << y;
    }
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            EXPECT_EQ(PanePixelAt(target, x, y), PanePixelAt(target, 6 - x, y)) << x << "," << y;
            EXPECT_EQ(PanePixelAt(target, x, y), PanePixelAt(target, x, 4 - y)) << x << "," << y;
        }
    }
}

TEST(ColorPanePictureTest, SquareCornerClearsWhereItsLinesMeet) {
    ColorPanePicture pane(8, 6);
    pane.SetEdges(true, true, true, true);
    pane.SetLine(2, 0x000000FF);
    // The fourth corner is the bottom right one. The radius is left at its default of 0, so
    // instead of an arc the 2 x 2 block shared by the right and bottom lines is cleared.
    pane.SetCorners(false, false, false, true);
    const auto target = Render(pane);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool cleared = x >= 6 && y < 2;
            const bool line = x < 2 || x >= 6 || y < 2 || y >= 4;
            // The cleared block is tested first because it also satisfies the line condition.
            EXPECT_EQ(PanePixelAt(target, x, y), cleared ? kClear : line ? 0x000000FFu : kPaneWhite) << x << "," << y;
        }
    }
}

TEST(ColorPanePictureTest, BarsColourTheirRowsInsideTheEdges) {
    ColorPanePicture pane(5, 10);
    pane.SetEdges(true, true, true, true);
    pane.SetTopBar(2, 0x00112233);
    pane.SetBottomBar(3, 0x00445566);
    const auto target = Render(pane);
    // Bars start inside the edge lines and do not cover them. From the bottom: 1 edge row, 3 bar
    // rows, 3 fill rows, 2 bar rows and 1 edge row make the 10.
    const uint32_t rows[10] = {kPaneBlack, 0x00445566, 0x00445566, 0x00445566, kPaneWhite,
                               kPaneWhite, kPaneWhite, 0x00112233, 0x00112233, kPaneBlack};
    // Column 2 is clear of the one-pixel side edges at columns 0 and 4.
    for (int y = 0; y < 10; ++y) EXPECT_EQ(PanePixelAt(target, 2, y), rows[y]) << y;
}

TEST(ColorPanePictureTest, WithoutFillTheInsideIsTransparent) {
    ColorPanePicture pane(5, 4);
    pane.SetEdges(true, true, true, true);
    pane.SetFill(false, kPaneWhite);
    const auto target = Render(pane);
    EXPECT_EQ(PanePixelAt(target, 0, 0), kPaneBlack);
    EXPECT_EQ(PanePixelAt(target, 2, 2), kClear);

    // Nothing visible at all: the target is left alone, also where it is opaque.
    pane.SetLine(1, 0xFF000000);
    MemoryBitmap opaque(5, 4, k16M);
    opaque.Clear(9, 9, 9, 0);
    pane.Blit(&opaque, 0, 0, nullptr);
    EXPECT_EQ(PanePixelAt(opaque, 0, 0), 0x00090909u);
}

// A fill-only pane goes through the simple kernels; a bar of the fill's own
// colour forces the per-pixel path.  Both must composite alike, onto targets
// with and without mask and on every kind of target mask.
TEST(ColorPanePictureTest, SimpleKernelsCompositeLikeThePerPixelPath) {
    // Opaque grey, opaque colour, colour and grey at transparency 100, and a fully transparent
    // fill. Grey and coloured fills are both listed because equal channel bytes can be written in
    // a simpler way than three different ones.
    const uint32_t fills[] = {0x00404040, 0x00C80A00, 0x64C80A00, 0x64505050, 0xFF123456};
    for (const uint32_t fill : fills) {
        for (const bool withMask : {true, false}) {
            MemoryBitmap targets[2] = {MemoryBitmap(4, 3, k16M, true, withMask),
                                       MemoryBitmap(4, 3, k16M, true, withMask)};
            for (MemoryBitmap& target : targets) {
                for (int y = 0; y < 3; ++y) {
                    // Rows hold 100, 110 and 120, so a result taken from the wrong row shows up.
                    // The mask columns below run through opaque, half transparent, fully
                    // transparent and nearly opaque.
                    target.SetColourRow(y, std::vector<unsigned char>(12, static_cast<unsigned char>(100 + 10 * y)));
                    if (withMask) target.SetMaskRow(y, {0, 128, 255, 7});
                }
            }
            ColorPanePicture simple(4, 3);
            simple.SetFill(true, fill);
            ColorPanePicture general(4, 3);
            general.SetFill(true, fill);
            // The bar repeats the fill's colour, so both panes look the same and only the drawing
            // path differs.
            general.SetTopBar(1, fill);
            simple.Blit(&targets[0], 0, 0, nullptr);
            general.Blit(&targets[1], 0, 0, nullptr);
            for (int y = 0; y < 3; ++y) {
                EXPECT_EQ(targets[0].ColourRow(y), targets[1].ColourRow(y)) << std::hex << fill << " " << withMask;
                if (withMask) {
                    EXPECT_EQ(targets[0].MaskRow(y), targets[1].MaskRow(y)) << std::hex << fill;
                }
            }
        }
    }
}

TEST(ColorPanePictureTest, CompositingFollowsTheTargetMask) {
    // Colour blue 200, green 10, red 0 at transparency 100 onto pixel bytes 100.
    struct Case {
        bool withMask;
        unsigned char mask;
        uint32_t expected;  // colour word with the resulting mask on top
    };
    // First two rows: blue is (200 x 155 + 100 x 100) / 255 = 160, green 45 and red 39, rounded
    // down. Last row: the mask becomes 128 x 100 / 255 = 50, and the target counts only by its
    // opaque part 127, so blue is (200 x 155 x 255 + 100 x 100 x 127) / (255 x 255 - 128 x 100) =
    // 175.
    const Case cases[] = {
        {false, 0, 0x00272DA0},    // (c x 155 + 100 x 100) / 255
        {true, 0, 0x00272DA0},     // opaque mask: the same blend
        {true, 255, 0x64000AC8},   // transparent mask: the colour, mask = t
        {true, 128, 0x32181FAF},   // partly transparent: weighted, mask = m x t / 255
    };
    for (const Case& c : cases) {
        MemoryBitmap target(1, 1, k16M, true, c.withMask);
        target.SetColourRow(0, {100, 100, 100});
        if (c.withMask) target.SetMaskRow(0, {c.mask});
        ColorPanePicture pane(1, 1);
        pane.SetFill(true, 0x64000AC8);
        pane.Blit(&target, 0, 0, nullptr);
        EXPECT_EQ(PanePixelAt(target, 0, 0), c.expected) << int{c.mask};
    }
}

TEST(ColorPanePictureTest, OpaqueGreyFillWritesOneValueAndMirroringKeepsThePane) {
    ColorPanePicture pane(3, 2);
    pane.SetFill(true, 0x00404040);
    const auto target = Render(pane);
    // Equal channels make the row 9 equal bytes for its 3 pixels.
    EXPECT_EQ(target->ColourRow(1), std::vector<unsigned char>(9, 0x40));
    EXPECT_EQ(target->MaskRow(1), std::vector<unsigned char>(3, 0));

    ColorPanePicture corner(9, 7);
    corner.SetEdges(true, false, false, false);
    corner.SetCorners(true, false, false, false);
    corner.SetRadius(3);
    const auto forward = Render(corner);
    // Only the top left corner is round, so a pane that really mirrored would differ here. BlitInv
    // has to give the same rows as Blit.
    const auto mirrored = Render(corner, true);
    for (int y = 0; y < 7; ++y) {
        EXPECT_EQ(forward->ColourRow(y), mirrored->ColourRow(y)) << y;
        EXPECT_EQ(forward->MaskRow(y), mirrored->MaskRow(y)) << y;
    }
}

TEST(ColorPanePictureTest, OnlyTrueColourTargetsAreDrawnInto) {
    ColorPanePicture pane(2, 2);
    pane.SetFill(true, 0x00123456);
    MemoryBitmap palette(2, 2, 0);
    pane.Blit(&palette, 0, 0, nullptr);
    // The row is one byte a pixel here and keeps its zeros.
    EXPECT_EQ(palette.ColourRow(0), (std::vector<unsigned char>{0, 0}));
    EXPECT_TRUE(palette.PaddingIntact());
}

TEST(ColorPanePictureTest, ChangesAndResizing) {
    ColorPanePicture pane(4, 4);
    int32_t version = pane.GetCurrentVersion();
    // These are the values a new pane already has; a setter given the current value must leave the
    // version alone.
    pane.SetRadius(0);
    pane.SetFill(true, kPaneWhite);
    EXPECT_EQ(pane.GetCurrentVersion(), version);  // nothing changed
    pane.SetLine(2, kPaneBlack);
    EXPECT_NE(pane.GetCurrentVersion(), version);

    EXPECT_TRUE(pane.ParametricResize(6, 3));
    EXPECT_EQ(pane.GetXSize(), 6);
    EXPECT_EQ(pane.GetOrigYSize(), 3);
    pane.SetEdges(true, false, false, false);
    const auto target = Render(pane);
    // In a pane 3 high a line of 2 covers rows 2 and 1, leaving row 0 to the fill.
    EXPECT_EQ(PanePixelAt(target, 5, 1), kPaneBlack);  // the top edge is two rows deep now
    EXPECT_EQ(PanePixelAt(target, 5, 0), kPaneWhite);
    // Columns run from 0 to 5 after the resize, so 6 is the first one outside.
    EXPECT_TRUE(pane.IsPointWithinPixels(5, 2, 0, nullptr));
    EXPECT_FALSE(pane.IsPointWithinPixels(6, 2, 0, nullptr));
}

}  // namespace
