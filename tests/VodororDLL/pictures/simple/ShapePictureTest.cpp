/*
 * Tests run-length coded shapes, whose values go from 0 for the foreground to 255 for the
 * background, and the shadowed pane. Shapes are built from masks, bitmaps or glyph data; the tests
 * decode their stored rows or draw them with a colour context and compare the bytes. The pane
 * tests check its size, its blending and how its shadow fades, drawn whole and in parts. Rows
 * count from the bottom in both.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Platform/gdi/Text.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/pictures/simple/ShapePicture.h"
#include "tests/VodororDLL/doubles/MemoryBitmap.h"
#include "tests/VodororDLL/support/PictureFlags.h"

namespace {

using doubles::MemoryBitmap;
using ByteBuffer = std::vector<unsigned char>;

using testing_pictures::k16M;
using testing_pictures::k16MOpaque;

// The codes of a shape row, read up to its width.
ByteBuffer Codes(const ShapePicture& shape, int32_t row) {
    const unsigned char* codes = shape.GetMaskRow(row);
    ByteBuffer out;
    // A row has no end mark, so the width is what stops the reading. Codes below 0x40 are followed
    // by code + 1 literal values, 0x40 to 0x7F are foreground runs of up to 64, and 0x80 and above
    // are background runs of up to 128.
    for (int32_t pixels = 0; pixels < shape.GetXSize();) {
        const unsigned char code = *codes++;
        out.push_back(code);
        if (code < 0x40) {
            out.insert(out.end(), codes, codes + code + 1);
            codes += code + 1;
            pixels += code + 1;
        } else {
            // Run lengths are stored less one: 0x41 is 2 foreground pixels and 0xC7 is 0x47 + 1 =
            // 72 background pixels.
            pixels += (code & (code < 0x80 ? 0x3F : 0x7F)) + 1;
        }
    }
    return out;
}

ByteBuffer Repeat(size_t count, unsigned char value) { return ByteBuffer(count, value); }

// A one-row shape of exactly these values (no trimming).
std::unique_ptr<ShapePicture> RowShape(const ByteBuffer& values) {
    PDibPicture mask(24, static_cast<int>(values.size()), 1, 1, 1);
    std::copy(values.begin(), values.end(), mask.GetMaskRow(0));
    // The mask is gone once this returns, so the shape has to keep its codes itself.
    return std::make_unique<ShapePicture>(&mask);
}

TEST(ShapePictureTest, RowsEncodeAsRunsAndLiterals) {
    struct Case {
        ByteBuffer values;
        ByteBuffer codes;
    };
    ByteBuffer longLiteral = Repeat(70, 5);
    // 70 literals become 0x3F with 64 values, then 0x05 with the remaining 6.
    ByteBuffer literalCodes{0x3F};
    literalCodes.insert(literalCodes.end(), 64, 5);
    literalCodes.push_back(0x05);
    literalCodes.insert(literalCodes.end(), 6, 5);
    // In the first row two zeros give 0x41, three mixed values 0x02 and themselves, and two 255s
    // 0x81. The longer runs add up the same way: 64 + 6 = 70 and 128 + 72 = 200. A single pixel
    // still takes a run code, as the last row shows.
    const Case cases[] = {
        {{0, 0, 0x10, 0x20, 0x30, 255, 255}, {0x41, 0x02, 0x10, 0x20, 0x30, 0x81}},
        {Repeat(70, 0), {0x7F, 0x45}},           // foreground cut at 64
        {Repeat(200, 255), {0xFF, 0xC7}},        // background cut at 128
        {longLiteral, literalCodes},             // literal cut at 64
        {{7, 255, 8, 0}, {0x00, 7, 0x80, 0x00, 8, 0x40}},
    };
    for (const Case& c : cases) {
        ByteBuffer codes;
        ShapePicture::EncodeRow(c.values.data(), static_cast<int32_t>(c.values.size()), codes);
        EXPECT_EQ(codes, c.codes);
    }
    EXPECT_EQ(Codes(*RowShape(cases[0].values), 0), cases[0].codes);
}

// Foreground opaque black, background opaque white: a mixed value e draws
// grey e, so the drawn row shows the shape values themselves.
constexpr ShapePicture::BlitContext kBlackOnWhite{0, 0, 0, 0, 255, 255, 255, 0};

TEST(ShapePictureTest, DrawingFromAnOffsetStartsInsideARunOrLiteral) {
    auto shape = RowShape({0, 0, 0x10, 0x20, 0x30, 255, 255});
    // A copy, because Blit takes its context as a pointer to non-const data.
    ShapePicture::BlitContext colours = kBlackOnWhite;
    MemoryBitmap target(4, 1, k16MOpaque);
    // Column 3 is the second of the three literals, so drawing has to skip the run of two and one
    // literal byte before its first pixel.
    shape->Blit(&target, -3, 0, &colours);  // picture columns 3 ... 6
    EXPECT_EQ(target.ColourRow(0), (ByteBuffer{0x20, 0x20, 0x20, 0x30, 0x30, 0x30, 255, 255, 255, 255, 255, 255}));

    MemoryBitmap mirrored(7, 1, k16MOpaque);
    shape->BlitInv(&mirrored, 0, 0, &colours);
    // The row is read back to front: 255 twice, 0x30, 0x20, 0x10, then 0 twice, three bytes a
    // pixel.
    EXPECT_EQ(mirrored.ColourRow(0), (ByteBuffer{255, 255, 255, 255, 255, 255, 0x30, 0x30, 0x30, 0x20, 0x20, 0x20, 0x10,
                                            0x10, 0x10, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(mirrored.PaddingIntact());

    MemoryBitmap untouched(7, 1, k16MOpaque);
    shape->Blit(&untouched, 0, 0, nullptr);  // no colours: nothing drawn
    EXPECT_EQ(untouched.ColourRow(0), ByteBuffer(21, 0));
}

TEST(ShapePictureTest, TransparenciesFollowTheTrueColourPixelRules) {
    auto shape = RowShape({0, 0x40, 255});
    // Red foreground, invisible background.
    ShapePicture::BlitContext colours{0, 0, 200, 0, 9, 9, 9, 255};
    MemoryBitmap clear(3, 1, k16M);  // masks 255
    shape->Blit(&clear, 0, 0, &colours);
    EXPECT_EQ(clear.ColourRow(0), (ByteBuffer{0, 0, 200, 0, 0, 200, 0, 0, 0}));
    EXPECT_EQ(clear.MaskRow(0), (ByteBuffer{0, 0x40, 255}));  // the edge pixel has T = e

    MemoryBitmap opaque(3, 1, k16MOpaque);
    opaque.SetColourRow(0, ByteBuffer(9, 100));
    shape->Blit(&opaque, 0, 0, &colours);
    // (200 (255 - 64) + 100 x 64) / 255 = 174, (100 x 64) / 255 = 25.
    EXPECT_EQ(opaque.ColourRow(0), (ByteBuffer{0, 0, 200, 25, 25, 174, 100, 100, 100}));

    MemoryBitmap mask(3, 1, Picture::kMaskOnly);
    mask.SetMaskRow(0, ByteBuffer{255, 128, 128});
    shape->Blit(&mask, 0, 0, &colours);
    // A mask-only target has its values scaled by the pixel's transparency: 255 x 0 gives 0, and
    // 128 x 255 / 255 leaves 128.
    EXPECT_EQ(mask.MaskRow(0), (ByteBuffer{0, 32, 128}));  // 128 x 64 / 255
}

TEST(ShapePictureTest, BitmapShapesAreTrimmedToTheirCoveredPixels) {
    BITMAPINFOHEADER header{};
    header.biWidth = 6;
    header.biHeight = 6;
    ByteBuffer values(8 * 6, 255);  // rows padded to 8 bytes
    values[2 * 8 + 4] = 0x20;
    // Trimming moves the hot spot by what is cut off: the one covered pixel is at column 4, row 2,
    // so (1, 1) becomes (1 - 4, 1 - 2) = (-3, -1). The original size stays 6.
    ShapePicture single(&header, values.data(), 1, 1, 6, 6);
    EXPECT_EQ(single.GetXSize(), 1);
    EXPECT_EQ(single.GetYSize(), 1);
    EXPECT_EQ(single.GetHotX(), -3);
    EXPECT_EQ(single.GetHotY(), -1);
    EXPECT_EQ(single.GetOrigXSize(), 6);
    EXPECT_EQ(Codes(single, 0), (ByteBuffer{0x00, 0x20}));

    // With nothing covered, one background pixel is kept and the hot spot given as (3, 3) is
    // reset. The buffer lives only until the end of this statement, so the constructor must be
    // finished with it.
    ShapePicture none(&header, ByteBuffer(8 * 6, 255).data(), 3, 3, 6, 6);
    EXPECT_EQ(none.GetXSize(), 1);
    EXPECT_EQ(none.GetHotX(), 0);
    EXPECT_EQ(none.GetHotY(), 0);
    EXPECT_EQ(Codes(none, 0), (ByteBuffer{0x80}));

    // 4 x 4 supersampling: each value is the rounded mean of its block.
    BITMAPINFOHEADER big{};
    // Unlike the 8-byte rows above, these are not padded to a multiple of 4. The used width of 8
    // is passed as the last argument, and the ninth column must not enter the means.
    big.biWidth = 9;  // rows of 9 bytes, 8 of them used
    big.biHeight = 4;
    ByteBuffer samples(9 * 4, 255);
    for (int row = 0; row < 4; ++row) {
        for (int x = 0; x < 4; ++x) samples[static_cast<size_t>(row * 9 + x)] = 0;
    }
    samples[4] = 0;  // one 0 in the second block: (15 x 255 + 8) / 16 = 239
    ShapePicture sampled(&big, samples.data(), 0, 0, 2, 1, 8);
    EXPECT_EQ(sampled.GetXSize(), 2);
    EXPECT_EQ(Codes(sampled, 0), (ByteBuffer{0x40, 0x00, 239}));
}

TEST(ShapePictureTest, GlyphsAreReadBottomUpWithGreyLevelsMapped) {
    // The levels run from 0 to 64 and are turned round, since 0 is the foreground in a shape. The
    // checked values fit 255 minus the rounded g x 255 / 64: level 33 gives 131.5 by that product,
    // counted as 131, so 124.
    EXPECT_EQ(ShapePicture::GreyToShape(0), 255);
    EXPECT_EQ(ShapePicture::GreyToShape(31), 131);
    EXPECT_EQ(ShapePicture::GreyToShape(32), 127);
    EXPECT_EQ(ShapePicture::GreyToShape(33), 124);
    EXPECT_EQ(ShapePicture::GreyToShape(64), 0);

    GLYPHMETRICS glyph{};
    glyph.gmBlackBoxX = 2;
    glyph.gmBlackBoxY = 2;
    glyph.gmptGlyphOrigin.x = -1;
    glyph.gmptGlyphOrigin.y = 1;
    glyph.gmCellIncX = 5;
    // The second data row, 0 and 33, becomes shape row 0 with one background pixel and the literal
    // 124. The first, 64 and 32, becomes row 1.
    const char grey[] = {64, 32, 0, 0, 0, 33, 0, 0};  // top row first, padded to 4
    ShapePicture greyShape(&glyph, grey, true);
    EXPECT_EQ(greyShape.GetHotX(), 1);
    EXPECT_EQ(greyShape.GetHotY(), 0);
    EXPECT_EQ(greyShape.GetOrigXSize(), 5);
    EXPECT_EQ(Codes(greyShape, 0), (ByteBuffer{0x80, 0x00, 124}));
    EXPECT_EQ(Codes(greyShape, 1), (ByteBuffer{0x40, 0x00, 127}));

    // One bit a pixel with the highest bit leftmost: 0x80 sets the left pixel of the top row, 0x40
    // the right pixel of the bottom row. The rows are again 4 bytes apart.
    const char mono[] = {'\x80', 0, 0, 0, 0x40, 0, 0, 0};
    ShapePicture monoShape(&glyph, mono, false);
    EXPECT_EQ(Codes(monoShape, 0), (ByteBuffer{0x80, 0x40}));
    EXPECT_EQ(Codes(monoShape, 1), (ByteBuffer{0x40, 0x80}));
}

TEST(ShapePictureTest, ClearSharesOneBackgroundRow) {
    PDibPicture mask(24, 200, 3, 1, 1);
    ShapePicture shape(&mask);
    shape.Clear();
    for (int32_t row = 0; row < 3; ++row) EXPECT_EQ(Codes(shape, row), (ByteBuffer{0xFF, 0xC7}));
    // Compares addresses, not contents: the cleared rows are the same memory.
    EXPECT_EQ(shape.GetMaskRow(0), shape.GetMaskRow(2));

    // A width of exactly 2 x 128 must split into two full runs.
    PDibPicture wide(24, 256, 1, 1, 1);
    ShapePicture exact(&wide);
    exact.Clear();
    EXPECT_EQ(Codes(exact, 0), (ByteBuffer{0xFF, 0xFF}));
}

// ---- ShadowedPanePic -------------------------------------------------------

TEST(ShadowedPanePicTest, DefaultPaneWithShadowOntoATargetWithMask) {
    // The default shadow of 4 widens the picture to the right and downwards, so the pane starts at
    // row 4, which is also the vertical hot spot. Blitting at y = 4 therefore puts the shadow's
    // lowest row on target row 0.
    ShadowedPanePic pane(10, 10, 30, 60, 90);
    EXPECT_EQ(pane.GetXSize(), 14);
    EXPECT_EQ(pane.GetYSize(), 14);
    EXPECT_EQ(pane.GetHotX(), 0);
    EXPECT_EQ(pane.GetHotY(), 4);
    EXPECT_EQ(pane.GetTransparency(), 100);

    MemoryBitmap target(14, 14, k16M);  // transparent
    pane.Blit(&target, 0, 4, nullptr);
    struct Expect {
        int32_t x, y;
        unsigned char mask;
        ByteBuffer colour;
    };
    // Both shadow points have the same 192 although they lie at different depths: on a target with
    // a mask the shadow is flat. The fade checked in the next test would give 244 and 212 at these
    // two points.
    const Expect expects[] = {
        {2, 1, 255, {0, 0, 0}},       // left of the bottom shadow: alone
        {5, 1, 192, {0, 0, 0}},       // bottom shadow
        {11, 6, 192, {0, 0, 0}},      // right shadow
        {11, 12, 255, {0, 0, 0}},     // above the right shadow: alone
        {3, 8, 100, {90, 60, 30}},    // the pane
    };
    for (const Expect& e : expects) {
        EXPECT_EQ(target.MaskRow(e.y)[static_cast<size_t>(e.x)], e.mask) << e.x << "," << e.y;
        const ByteBuffer row = target.ColourRow(e.y);
        EXPECT_EQ(ByteBuffer(row.begin() + 3 * e.x, row.begin() + 3 * e.x + 3), e.colour) << e.x << "," << e.y;
    }
}

TEST(ShadowedPanePicTest, ShadowFadesOntoAnOpaqueTargetAlikeInPartsAndWhole) {
    ShadowedPanePic pane(10, 10, 30, 60, 90);
    MemoryBitmap whole(14, 14, k16MOpaque);
    for (int32_t y = 0; y < 14; ++y) whole.SetColourRow(y, ByteBuffer(42, 200));
    MemoryBitmap parts(14, 14, k16MOpaque);
    for (int32_t y = 0; y < 14; ++y) parts.SetColourRow(y, ByteBuffer(42, 200));

    pane.Blit(&whole, 0, 4, nullptr);
    CRectWithZOrderList dirty;
    // The two rectangles meet at columns 11 and 12, inside the right shadow at columns 10 to 13.
    // The fade must go by the distance from the pane, not from the rectangle's left side, or the
    // parts would differ from the whole.
    dirty.AddTail(new CRectWithZOrder(0, 0, 11, 13, 0));
    dirty.AddTail(new CRectWithZOrder(12, 0, 13, 13, 0));
    pane.Blit(&parts, 0, 4, nullptr, 0, dirty, nullptr);
    // The list holds only pointers, so the rectangles are released by hand.
    for (POSITION pos = dirty.GetHeadPosition(); pos;) CRectWithZOrder::Kill(dirty.GetNext(pos));

    for (int32_t y = 0; y < 14; ++y) EXPECT_EQ(parts.ColourRow(y), whole.ColourRow(y)) << "row " << y;
    // s = 130 / 4 = 32.  Pane: (c 155 + 200 x 100) / 255.
    EXPECT_EQ(whole.ColourRow(8)[0], (90 * 155 + 200 * 100) / 255);
    // Right shadow at k = 1 and 2: T = 180 + 32 and 180 + 64.
    EXPECT_EQ(whole.ColourRow(8)[3 * 11], 200 * 212 / 255);
    EXPECT_EQ(whole.ColourRow(8)[3 * 12], 200 * 244 / 255);
    // Bottom row 0: T = 180 + 3 x 32 = 276, capped: left as it was; left of sx alone.
    EXPECT_EQ(whole.ColourRow(3)[3 * 5], 200 * 180 / 255);
    EXPECT_EQ(whole.ColourRow(0)[3 * 5], 200);
    EXPECT_EQ(whole.ColourRow(3)[3 * 2], 200);
}

TEST(ShadowedPanePicTest, MirroredPaneStaysInsideItsBlock) {
    ShadowedPanePic pane(10, 10, 30, 60, 90);
    MemoryBitmap target(14, 14, k16M);
    pane.BlitInv(&target, 0, 4, nullptr);
    EXPECT_TRUE(target.PaddingIntact());
    // The right shadow appears on the left.
    EXPECT_EQ(target.MaskRow(6)[2], 192);
    EXPECT_EQ(target.MaskRow(6)[13], 100);
}

TEST(ShadowedPanePicTest, ShadowSizeClearAndReinit) {
    ShadowedPanePic pane(10, 10, 30, 60, 90);
    pane.SetShadowSize(3, 2);
    EXPECT_EQ(pane.GetXSize(), 6);
    EXPECT_EQ(pane.GetYSize(), 4);
    EXPECT_EQ(pane.GetHotY(), 2);
    EXPECT_EQ(pane.GetOrigHotY(), 2);
    // Only the low byte is kept.
    pane.SetTrancparency(0x150);
    EXPECT_EQ(pane.GetTransparency(), 0x50);
    // The shadow of 3 and 2 is then added to the new pane again, 6 + 3 = 9 and 4 + 2 = 6, and the
    // transparency returns to its default.
    pane.Clear();  // the picture size becomes the pane
    EXPECT_EQ(pane.GetOrigXSize(), 6);
    EXPECT_EQ(pane.GetXSize(), 9);
    EXPECT_EQ(pane.GetYSize(), 6);
    EXPECT_EQ(pane.GetTransparency(), 100);

    const int32_t version = pane.GetCurrentVersion();
    EXPECT_TRUE(pane.ParametricResize(20, 5));
    EXPECT_EQ(pane.GetCurrentVersion(), version);
    EXPECT_EQ(pane.GetXSize(), 23);
    // The shadow size survives: 8 + 3 = 11 and 8 + 2 = 10. Unlike the resize above, this counts as
    // a change of the picture's version.
    pane.Reinit(8, 8, 1, 2, 3);
    EXPECT_EQ(pane.GetXSize(), 11);
    EXPECT_EQ(pane.GetYSize(), 10);
    EXPECT_GT(pane.GetCurrentVersion(), version);
}

}  // namespace
