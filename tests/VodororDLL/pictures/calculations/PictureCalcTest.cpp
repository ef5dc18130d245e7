/*
 * Tests the common frame of the picture calculations and three calculations built on it:
 * brightness, quick scaling and shrinking to the visible part. A calculation takes a picture or a
 * pair of DIBs, makes or fits the destination, then runs its pixel step; one helper exposes the
 * plain copy, another breaks off in that step to show what is cleaned up. Destinations are raw
 * pointers that a call may fill, keep or clear, so much of the checking is about ownership.
 * Sources store coordinates as colours, so a byte tells which pixel was read.
 */
#include "VodororDLL/pictures/calculations/PictureCalc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <tuple>
#include <vector>

#include "Platform/mfc/Exceptions.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "tests/VodororDLL/pictures/CoordinatePicture.h"
#include "tests/VodororDLL/support/PDibPtr.h"

namespace {

using PicturePtr = std::unique_ptr<PDibPicture>;

using testing_pictures::PDibPtr;

// Pixel (x, y) is blue x, green y, red 7.
PicturePtr MakePicture(int width, int height, int mask = 0) {
    // The constant red marks a copied pixel, while blue and green say which one it was. A mask of
    // -1 gives a picture without one.
    return testpictures::CoordinatePicture(width, height, mask, [](int, int) { return 7; });
}

// The default steps made callable: a plain copy.
struct CopyCalc : PictureCalc {
    using PictureCalc::Do;
};

// A copy whose calculation runs out of memory.
struct FailingCopy : CopyCalc {
    // Replaces the pixel step, so the exception leaves through Do when destinations may already
    // have been made. No value is returned because the call throws.
    int Calculate(BITMAPINFOHEADER*, unsigned char**, BITMAPINFOHEADER*, unsigned char**, BITMAPINFOHEADER*,
                  unsigned char**, BITMAPINFOHEADER*, unsigned char**) override {
        AfxThrowMemoryException();
    }
};

// A picture whose original size is still to be calculated.
struct PendingOrigSize : PDibPicture {
    using PDibPicture::PDibPicture;
    // Adds the flag and keeps the others. A source marked this way hands its original size on to
    // the destination.
    void MarkPending() { m_nFlags |= kOrigSizeToCalculate; }
};

// The version tells reuse from re-initialising, which the pointer cannot, since both keep the same
// object. One difference in depth, width, height or parts is enough to have the destination
// rebuilt.
TEST(PictureCalcTest, DestinationIsReusedOnlyWhenDepthSizeAndPartsFit) {
    struct Case {
        int bits, width, height, withPicture, withMask;
        bool reused;
    };
    // The source: 24 bits, 5 x 3, colour and mask.
    const Case cases[] = {
        {24, 5, 3, 1, 1, true},  {24, 5, 4, 1, 1, false}, {24, 6, 3, 1, 1, false}, {32, 5, 3, 1, 1, false},
        {24, 5, 3, 1, 0, false}, {24, 5, 3, 0, 1, false},
    };
    const PicturePtr source = MakePicture(5, 3, 40);
    source->SetHotspot(2, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits " << c.width << "x" << c.height << " parts "
                                        << c.withPicture << c.withMask);
        PDibPicture* destination = new PDibPicture(c.bits, c.width, c.height, c.withPicture, c.withMask);
        const PicturePtr owner(destination);
        const int32_t version = destination->GetCurrentVersion();  // re-initialising counts up
        CopyCalc copy;
        ASSERT_EQ(copy.Do(source.get(), &destination), 0);
        ASSERT_EQ(destination, owner.get());
        EXPECT_EQ(destination->GetCurrentVersion() == version, c.reused);
        ASSERT_NE(destination->GetPictureHeader(), nullptr);
        ASSERT_NE(destination->GetMaskHeader(), nullptr);
        EXPECT_EQ(destination->GetXSize(), 5);
        EXPECT_EQ(destination->GetYSize(), 3);
        // The last pixel, column 4 of row 2, so a copy that stops short in either direction shows.
        EXPECT_EQ(destination->GetDataRow(2, 4)[0], 4);
        EXPECT_EQ(*destination->GetMaskRow(2, 4), 40);
        EXPECT_EQ(destination->GetHotX(), 2);
        EXPECT_EQ(destination->GetHotY(), 1);
    }
}

TEST(PictureCalcTest, MaskOnlyDestinationOfAnotherSizeIsReinitialised) {
    // A mask-only source into a mask-only destination of another size: the
    // copy must not run past the destination's rows.
    PDibPicture source(24, 6, 4, 0, 1);
    PDibPicture* destination = new PDibPicture(24, 2, 2, 0, 1);
    const PicturePtr owner(destination);
    CopyCalc copy;
    EXPECT_EQ(copy.Do(&source, &destination), 0);
    EXPECT_EQ(destination->GetXSize(), 6);
    // The mask's own header is checked because its rows are what this copy writes: 6 bytes do not
    // fit a row made for width 2, which holds 4 with padding.
    EXPECT_EQ(destination->GetMaskHeader()->biWidth, 6);
    EXPECT_EQ(destination->GetMaskHeader()->biHeight, 4);
}

TEST(PictureCalcTest, SourceThatWouldBeReinitialisedAsItsOwnDestinationIsRefused) {
    PDibPicture* picture = new PDibPicture(24, 4, 4, 1, 0);
    const PicturePtr owner(picture);
    PicQuickScale scale;
    // 2 x 2 does not fit the 4 x 4 picture, and re-initialising it would destroy the pixels still
    // to be read. Working in place needs a destination that already fits.
    EXPECT_EQ(scale.Scale(picture, &picture, 2, 2), -1);
    EXPECT_EQ(picture->GetXSize(), 4);
}

TEST(PictureCalcTest, OriginalSizeComesFromAPendingSourceElseFromTheDestination) {
    for (const bool pending : {false, true}) {
        PendingOrigSize source(24, 10, 10, 1, 1);
        source.SetOrigSize(30, 20);
        if (pending) source.MarkPending();
        PDibPicture* destination = nullptr;
        PicQuickScale scale;
        ASSERT_EQ(scale.Scale(&source, &destination, 5, 4), 0);
        const PicturePtr owner(destination);
        // Scaling to 5 x 4 normally makes that the original size and drops the source's 30 x 20. A
        // pending source passes 30 x 20 on, unscaled.
        EXPECT_EQ(destination->GetOrigXSize(), pending ? 30 : 5);
        EXPECT_EQ(destination->GetOrigYSize(), pending ? 20 : 4);
    }
}

TEST(PictureCalcTest, DibDestinationsAreMadeKeptOrFreed) {
    const PicturePtr source = MakePicture(4, 3, 9);
    BITMAPINFOHEADER* picture = nullptr;
    BITMAPINFOHEADER* mask = nullptr;
    CopyCalc copy;
    // Null pointers ask for new DIBs, which then belong to the caller.
    ASSERT_EQ(copy.Do(source.get(), &picture, &mask), 0);
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(picture->biBitCount, 24);
    EXPECT_EQ(mask->biBitCount, 8);  // an ordinary 8-bit DIB
    EXPECT_EQ(mask->biWidth, 4);

    // Fitting DIBs are kept, and filled again.
    const BITMAPINFOHEADER* keptPicture = picture;
    const BITMAPINFOHEADER* keptMask = mask;
    ASSERT_EQ(copy.Do(source->GetPictureHeader(), source->GetMaskHeader(), &picture, &mask), 0);
    EXPECT_EQ(picture, keptPicture);
    EXPECT_EQ(mask, keptMask);
    unsigned char** rows = nullptr;
    // CreateRowPointer allocates the table of row pointers, which the caller frees with delete[];
    // the pixels stay with the DIB.
    PDibPicture::CreateRowPointer(8, mask, &rows);
    EXPECT_EQ(rows[2][3], 9);
    delete[] rows;

    // A source without mask: the mask DIB is freed and its pointer cleared.
    const PicturePtr opaque = MakePicture(4, 3, -1);
    // The mask DIB is gone after this call, so only the colour DIB is left to delete.
    ASSERT_EQ(copy.Do(opaque.get(), &picture, &mask), 0);
    EXPECT_EQ(mask, nullptr);
    PDibPicture::DeleteDib(picture);
}

TEST(PictureCalcTest, RefusesSourcesItCannotReadAndMissingDestinationSlots) {
    CopyCalc copy;
    PDibPicture* destination = nullptr;
    // With neither colour nor mask there is no size to work from.
    EXPECT_EQ(copy.Do(nullptr, nullptr, &destination), -1);
    const PDibPtr colour(PDibPicture::CreateDib(24, 4, 4));
    const PDibPtr smallMask(PDibPicture::CreateDib(8, 3, 4));
    EXPECT_EQ(copy.Do(colour.get(), smallMask.get(), &destination), -1);  // parts of different sizes
    EXPECT_EQ(destination, nullptr);
    BITMAPINFOHEADER* picture = nullptr;
    const PicturePtr source = MakePicture(4, 4);
    EXPECT_EQ(copy.Do(source.get(), &picture, nullptr), -1);  // a mask is made, but has nowhere to go
    // The refusal hands out no colour DIB either, so the caller has nothing to release.
    EXPECT_EQ(picture, nullptr);
}

TEST(PictureCalcTest, FailureFreesTheDestinationsItMade) {
    const PicturePtr source = MakePicture(3, 3);
    FailingCopy copy;
    PDibPicture* destination = nullptr;
    // The call made this destination, so it must free it and reset the pointer; the caller would
    // otherwise hold a dangling pointer.
    EXPECT_THROW(copy.Do(source.get(), &destination), CMemoryException);
    EXPECT_EQ(destination, nullptr);

    BITMAPINFOHEADER* picture = nullptr;
    BITMAPINFOHEADER* mask = nullptr;
    EXPECT_THROW(copy.Do(source.get(), &picture, &mask), CMemoryException);
    EXPECT_EQ(picture, nullptr);
    EXPECT_EQ(mask, nullptr);

    // A destination the caller had survives the failure.
    PDibPicture* existing = new PDibPicture(24, 3, 3, 1, 1);
    const PicturePtr owner(existing);
    // This pointer came in filled, so the picture stays the caller's. Were it deleted on failure,
    // the owner would delete it a second time.
    EXPECT_THROW(copy.Do(source.get(), &existing), CMemoryException);
    EXPECT_EQ(existing, owner.get());
}

TEST(PictureCalcTest, DestinationTooLargeToMakeLeavesTheCallersDibs) {
    const PicturePtr source = MakePicture(10, 10);
    BITMAPINFOHEADER* picture = PDibPicture::CreateDib(24, 2, 2);
    BITMAPINFOHEADER* mask = PDibPicture::CreateDib(8, 2, 2);
    PicQuickScale scale;
    // 10 x 10 times 100000 is a million pixels each way, about 3 * 10^12 bytes of colour. The old
    // 2 x 2 DIBs do not fit and would be replaced, so they must not be freed before the new ones
    // exist.
    EXPECT_THROW(scale.Scale(source.get(), &picture, &mask, 100000.0), CMemoryException);
    EXPECT_EQ(picture->biWidth, 2);  // still the caller's valid DIBs
    EXPECT_EQ(mask->biWidth, 2);
    PDibPicture::DeleteDib(picture);
    PDibPicture::DeleteDib(mask);
}

// ---- Brightness -------------------------------------------------------------------------

TEST(PicBrightnessTest, AddsTheOffsetAndReportsBytesAtTheLimits) {
    struct Case {
        int offset;
        unsigned char byte;
        int result;
        unsigned char expected;
    };
    // The sum is held between 0 and 255: 250 + 10 gives 255, 5 - 10 gives 0. The result is 1 when
    // bytes end at a limit, even with offset 0. The offsets of a million check that the sum is not
    // cut to a byte before it is limited.
    const Case cases[] = {
        {0, 0, 1, 0},         // already at a limit counts as clipped
        {0, 100, 0, 100},     {10, 100, 0, 110}, {-10, 100, 0, 90},
        {10, 250, 1, 255},    {-10, 5, 1, 0},    {1000000, 1, 1, 255},
        {-1000000, 254, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " byte " << int{c.byte});
        // 4 pixels wide: rows without padding.
        PDibPicture source(24, 4, 2, 1, 1);
        for (int y = 0; y < 2; ++y) {
            // 4 pixels of 3 bytes make 12, already a multiple of the 4 bytes DIB rows are aligned
            // to, so the fill covers the whole row.
            std::fill_n(source.GetDataRow(y), 12, c.byte);
            std::fill_n(source.GetMaskRow(y), 4, 33);
        }
        PDibPicture* destination = nullptr;
        PicBrightness brightness;
        EXPECT_EQ(brightness.Brightness(&source, &destination, c.offset), c.result);
        const PicturePtr owner(destination);
        EXPECT_EQ(destination->GetDataRow(1, 3)[2], c.expected);
        EXPECT_EQ(*destination->GetMaskRow(1, 3), 33);
        // The destination is a separate picture, so the source must keep its bytes.
        EXPECT_EQ(source.GetDataRow(1, 3)[2], c.byte);
    }
}

TEST(PicBrightnessTest, WorksInPlaceAndOnRowPadding) {
    // 1 pixel wide: each row has one padding byte, which is brightened too.
    PDibPicture* picture = new PDibPicture(24, 1, 2, 1, 0);
    const PicturePtr owner(picture);
    // Fills 4 bytes, not 3, so that the padding byte has a known value before it is checked below.
    std::fill_n(picture->GetDataRow(0), 4, 100);
    std::fill_n(picture->GetDataRow(1), 4, 100);
    PicBrightness brightness;
    // Source and destination are the same picture, which works because size, depth and parts fit
    // and nothing is re-initialised.
    EXPECT_EQ(brightness.Brightness(picture, &picture, 20), 0);
    EXPECT_EQ(picture, owner.get());
    EXPECT_EQ(picture->GetDataRow(0)[0], 120);
    EXPECT_EQ(picture->GetDataRow(1)[3], 120);
}

// ---- Quick scaling -------------------------------------------------------------------------

struct QuickScaleProbe : PicQuickScale {
    double Factor() const { return m_dScale; }
};

TEST(PicQuickScaleTest, TenToFourTakesColumnsAndRowsOneThreeSixEight) {
    const PicturePtr source = MakePicture(10, 10, 0);
    for (int y = 0; y < 10; ++y) *source->GetMaskRow(y, 3) = static_cast<unsigned char>(100 + y);
    PDibPicture* destination = nullptr;
    QuickScaleProbe scale;
    ASSERT_EQ(scale.Scale(source.get(), &destination, 4, 4), 0);
    const PicturePtr owner(destination);
    ASSERT_EQ(destination->GetXSize(), 4);
    // These are the middles of the destination pixels: with a step of 10 / 4 = 2.5, (x + 0.5) *
    // 2.5 is 1.25, 3.75, 6.25 and 8.75, cut to whole columns.
    const int taken[] = {1, 3, 6, 8};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(destination->GetDataRow(y, x)[0], taken[x]);
            EXPECT_EQ(destination->GetDataRow(y, x)[1], taken[y]);
        }
        // Destination column 1 comes from source column 3, the one filled with 100 + row, so the
        // values are 101, 103, 106 and 108.
        EXPECT_EQ(*destination->GetMaskRow(y, 1), 100 + taken[y]);
    }
    EXPECT_DOUBLE_EQ(scale.Factor(), 0.4);
}

TEST(PicQuickScaleTest, SizesFromTheFactorOrTheWantedSize) {
    struct Case {
        int srcW, srcH, width, height;
        double factor;  // used when width and height are both 0
        int dstW, dstH;
        double scale;   // m_dScale afterwards
    };
    // Sizes round to the nearest, halves up, and are at least 1: 3 * 0.5 = 1.5 gives 2, 20 * 0.01
    // = 0.2 gives 1. With both sizes wanted the smaller factor is stored: 5 / 10 and 8 / 20 leave
    // 0.4. A height of 0 follows the width's factor, while a width of 0 keeps the source's 10
    // columns. A negative factor gives 1 x 1 and is stored as it is.
    const Case cases[] = {
        {20, 20, 0, 0, 0.01, 1, 1, 0.01},   {20, 10, 0, 0, 0.5, 10, 5, 0.5},  {3, 3, 0, 0, 0.5, 2, 2, 0.5},
        {10, 20, 5, 8, 0.0, 5, 8, 0.4},     {10, 20, 5, 0, 0.0, 5, 10, 0.5},  {10, 20, 0, 5, 0.0, 10, 5, 0.25},
        {4, 4, 0, 0, -2.0, 1, 1, -2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.srcW << "x" << c.srcH << " to " << c.width << "x" << c.height
                                        << " factor " << c.factor);
        const PicturePtr source = MakePicture(c.srcW, c.srcH);
        PDibPicture* destination = nullptr;
        QuickScaleProbe scale;
        const int result = c.width || c.height ? scale.Scale(source.get(), &destination, c.width, c.height)
                                               : scale.Scale(source.get(), &destination, c.factor);
        const PicturePtr owner(destination);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(destination->GetXSize(), c.dstW);
        EXPECT_EQ(destination->GetYSize(), c.dstH);
        EXPECT_DOUBLE_EQ(scale.Factor(), c.scale);
    }
}

TEST(PicQuickScaleTest, EverySizePairSamplesInsideTheSource) {
    // Blue holds the source column, green the source row: every sample must
    // come from inside the source, in order, and the sanitizers watch the reads.
    for (int srcW = 1; srcW <= 13; ++srcW) {
        // Sizes 1 to 13 on both sides cover shrinking, copying and growing. The height is dstW as
        // well, so the 3 source rows are also stretched and thinned.
        for (int dstW = 1; dstW <= 13; ++dstW) {
            const PicturePtr source = MakePicture(srcW, 3);
            BITMAPINFOHEADER* picture = nullptr;
            BITMAPINFOHEADER* mask = nullptr;
            PicQuickScale scale;
            ASSERT_EQ(scale.Scale(source->GetPictureHeader(), source->GetMaskHeader(), &picture, &mask, dstW, dstW),
                      0);
            const PDibPtr ownPicture(picture), ownMask(mask);
            unsigned char** rows = nullptr;
            PDibPicture::CreateRowPointer(24, picture, &rows);
            const std::unique_ptr<unsigned char*[]> table(rows);
            // Starts below column 0, so the first sample may be 0. Equal neighbours are allowed,
            // because growing repeats columns.
            int previous = -1;
            for (int x = 0; x < dstW; ++x) {
                const int column = rows[0][3 * x];
                EXPECT_LT(column, srcW) << srcW << " to " << dstW;
                EXPECT_GE(column, previous) << srcW << " to " << dstW;
                previous = column;
            }
            for (int y = 0; y < dstW; ++y) EXPECT_LT(rows[y][1], 3) << srcW << " to " << dstW;
        }
    }
}

TEST(PicQuickScaleTest, HotspotRoundsHalvesDown) {
    // Halves go towards minus infinity, not towards zero: 3 * 10 / 20 = 1.5 gives 1, but -1.5
    // gives -2. 7 * 30 / 20 = 10.5 gives 10, so growing follows the same rule.
    const std::tuple<int, int, int> cases[] = {{3, 10, 1}, {5, 10, 2}, {-3, 10, -2}, {4, 10, 2}, {7, 30, 10}};
    for (const auto& [hotspot, width, expected] : cases) {
        const PicturePtr source = MakePicture(20, 20);
        source->SetHotspot(hotspot, hotspot);
        PDibPicture* destination = nullptr;
        PicQuickScale scale;
        ASSERT_EQ(scale.Scale(source.get(), &destination, width, width), 0);
        const PicturePtr owner(destination);
        EXPECT_EQ(destination->GetHotX(), expected) << hotspot << " at " << width << "/20";
        EXPECT_EQ(destination->GetHotY(), expected) << hotspot << " at " << width << "/20";
    }
}

TEST(PicQuickScaleTest, KeepsTheSourcesPartsAndRefusesOtherDepths) {
    PDibPicture maskOnly(24, 6, 6, 0, 1);
    PDibPicture* destination = nullptr;
    PicQuickScale scale;
    ASSERT_EQ(scale.Scale(&maskOnly, &destination, 0.5), 0);
    PicturePtr owner(destination);
    EXPECT_EQ(destination->GetPictureHeader(), nullptr);
    EXPECT_EQ(destination->GetMaskHeader()->biWidth, 3);

    PDibPicture eightBit(8, 6, 6, 1, 1);
    // The refusal leaves the destination alone: it is still the 3 x 3 picture of the first
    // scaling.
    EXPECT_EQ(scale.Scale(&eightBit, &destination, 0.5), -1);
    EXPECT_EQ(destination, owner.get());
    EXPECT_EQ(destination->GetXSize(), 3);

    // There is no pixel to sample, so an empty source is refused instead of being raised to the
    // minimum of 1 x 1.
    PDibPicture empty(24, 0, 0, 1, 1);
    EXPECT_EQ(scale.Scale(&empty, &destination, 2.0), -1);
}

// ---- Shrinking -------------------------------------------------------------------------------

TEST(PicShrinkTest, CropsToThePixelsBelowTheThreshold) {
    const PicturePtr source = MakePicture(8, 6, 255);
    *source->GetMaskRow(1, 2) = 127;  // visible at threshold 128
    *source->GetMaskRow(4, 5) = 0;
    *source->GetMaskRow(5, 6) = 128;  // not visible
    source->SetHotspot(3, 3);
    PDibPicture* destination = nullptr;
    PicShrink shrink;
    // The comparison is strict: 127 at column 2, row 1 and 0 at column 5, row 4 span the box,
    // while 128 at column 6, row 5 does not widen it.
    EXPECT_EQ(shrink.Shrink(source.get(), &destination, 128), 0);
    const PicturePtr owner(destination);
    int left = 0, top = 0, right = 0, bottom = 0;
    shrink.GetOffsets(left, top, right, bottom);
    // The bounds are source coordinates and inclusive, so the width is 5 - 2 + 1 = 4 and the
    // height 4 - 1 + 1 = 4. The hotspot moves by left and top, from (3, 3) to (1, 2).
    EXPECT_EQ(std::tie(left, top, right, bottom), std::make_tuple(2, 1, 5, 4));
    ASSERT_EQ(destination->GetXSize(), 4);
    ASSERT_EQ(destination->GetYSize(), 4);
    EXPECT_EQ(*destination->GetMaskRow(0, 0), 127);
    EXPECT_EQ(*destination->GetMaskRow(3, 3), 0);
    EXPECT_EQ(destination->GetDataRow(3, 3)[0], 5);  // source column 5
    EXPECT_EQ(destination->GetDataRow(3, 3)[1], 4);  // source row 4
    EXPECT_EQ(destination->GetHotX(), 1);
    EXPECT_EQ(destination->GetHotY(), 2);
}

TEST(PicShrinkTest, FullyTransparentSourceGivesOneUntouchedPixel) {
    const PicturePtr source = MakePicture(5, 4, 255);
    PDibPicture* destination = nullptr;
    PicShrink shrink;
    // Even at threshold 255 a mask byte of 255 is not below it, so no pixel counts as visible.
    EXPECT_EQ(shrink.Shrink(source.get(), &destination, 255), 0);
    const PicturePtr owner(destination);
    ASSERT_EQ(destination->GetXSize(), 1);
    ASSERT_EQ(destination->GetYSize(), 1);
    EXPECT_EQ(*destination->GetMaskRow(0, 0), 255);
    EXPECT_EQ(destination->GetDataRow(0, 0)[2], 0);  // red 7 was not copied
    int left = 0, top = 0, right = 0, bottom = 0;
    shrink.GetOffsets(left, top, right, bottom);
    // With nothing visible the box comes back inverted, left 5 beyond right 0 and top 4 beyond
    // bottom 3. A caller must not compute a size from it: 0 - 5 + 1 would be -4.
    EXPECT_EQ(std::tie(left, top, right, bottom), std::make_tuple(5, 4, 0, 3));
}

TEST(PicShrinkTest, SourceWithoutMaskOrColourIsRefused) {
    const PicturePtr opaque = MakePicture(5, 4, -1);
    PDibPicture maskOnly(24, 5, 4, 0, 1);
    for (PDibPicture* source : {opaque.get(), &maskOnly}) {
        PDibPicture* destination = new PDibPicture(24, 2, 3, 1, 1);
        const PicturePtr owner(destination);
        const int32_t version = destination->GetCurrentVersion();
        PicShrink shrink;
        // The result is 0, as after a crop, so it does not tell the two apart; the unchanged
        // version and size show that the destination was left alone.
        EXPECT_EQ(shrink.Shrink(source, &destination, 128), 0);
        EXPECT_EQ(destination, owner.get());
        EXPECT_EQ(destination->GetCurrentVersion(), version);
        EXPECT_EQ(destination->GetXSize(), 2);

        BITMAPINFOHEADER* picture = nullptr;
        BITMAPINFOHEADER* mask = nullptr;
        // The DIB form makes nothing either: the pointers stay null and there is nothing to free.
        EXPECT_EQ(shrink.Shrink(source, &picture, &mask, 128), 0);
        EXPECT_EQ(picture, nullptr);
        EXPECT_EQ(mask, nullptr);
    }
}

}  // namespace
