/*
 * Exercises the parts of a picture that turn coordinates into pixel addresses: row lookup,
 * clearing, hit testing and clipped drawing. Each test builds small in-memory bitmaps, acts on
 * them through the picture's interface and compares whole colour and mask rows byte by byte. Mask
 * values run from 0 for opaque to 255 for transparent, and colours take three bytes per pixel with
 * k16M, otherwise one. The tests share no state.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "VodororDLL/pictures/base/BitmapPicture.h"
#include "tests/VodororDLL/doubles/MemoryBitmap.h"
#include "tests/VodororDLL/support/PictureFlags.h"

namespace {

using doubles::MemoryBitmap;
using ByteBuffer = std::vector<unsigned char>;

using testing_pictures::k16M;

std::unique_ptr<MemoryBitmap> Make(int32_t width, int32_t height, uint32_t flags) {
    return std::make_unique<MemoryBitmap>(width, height, flags);
}

TEST(BitmapPictureTest, RowAccessIsCheckedAgainstTheSizeAndTheTables) {
    auto picture = Make(4, 3, k16M);
    unsigned char** data = picture->DataRows();
    unsigned char** mask = picture->MaskRows();
    // Height is 3 and width 4, so rows 0 to 2 and columns 0 to 3 are valid. Column 3 lies 3 * 3 =
    // 9 bytes into a colour row but 3 bytes into a mask row, which has one byte per pixel.
    EXPECT_EQ(picture->GetDataRow(0), data[0]);
    EXPECT_EQ(picture->GetDataRow(2), data[2]);
    EXPECT_EQ(picture->GetDataRow(1, 3), data[1] + 9);
    EXPECT_EQ(picture->GetMaskRow(1, 3), mask[1] + 3);
    for (int32_t row : {-1, 3}) {
        EXPECT_EQ(picture->GetDataRow(row), nullptr);
        EXPECT_EQ(picture->GetMaskRow(row), nullptr);
        EXPECT_EQ(picture->GetDataRow(row, 0), nullptr);
    }
    for (int32_t column : {-1, 4}) {
        EXPECT_EQ(picture->GetDataRow(0, column), nullptr);
        EXPECT_EQ(picture->GetMaskRow(0, column), nullptr);
    }

    auto palette = Make(4, 3, 0);
    EXPECT_EQ(palette->GetDataRow(1, 3), palette->DataRows()[1] + 3);

    // A table whose first entry is null counts as absent.
    unsigned char* first = mask[0];
    // Row 2 still has its own valid pointer here, yet the lookup gives null, because the first
    // entry stands for the whole table. The entry is put back before the picture is destroyed.
    mask[0] = nullptr;
    EXPECT_EQ(picture->GetMaskRow(2), nullptr);
    mask[0] = first;
    EXPECT_EQ(Make(4, 3, Picture::kNoAlpha)->GetMaskRow(0), nullptr);
}

TEST(BitmapPictureTest, ClearFillsEveryPixelAndCountsAsAChange) {
    auto picture = Make(2, 2, k16M);
    const int32_t before = picture->GetCurrentVersion();
    picture->Clear(1, 2, 3, 40);
    // True-colour bytes are stored in the reverse of the argument order, so 1, 2, 3 reads back as
    // 3, 2, 1.
    EXPECT_EQ(picture->ColourRow(1), (ByteBuffer{3, 2, 1, 3, 2, 1}));
    EXPECT_EQ(picture->MaskRow(0), (ByteBuffer{40, 40}));
    picture->Clear();
    EXPECT_EQ(picture->ColourRow(0), ByteBuffer(6, 0));
    EXPECT_EQ(picture->MaskRow(1), (ByteBuffer{255, 255}));
    // Each whole-picture clear raises the version by one, with or without arguments.
    EXPECT_EQ(picture->GetCurrentVersion(), before + 2);

    auto palette = Make(3, 2, 0);
    // With one byte per pixel the first argument alone is stored, as the palette index; 6 and 7
    // have no effect.
    palette->Clear(5, 6, 7, 255);
    EXPECT_EQ(palette->ColourRow(0), (ByteBuffer{5, 5, 5}));
    EXPECT_EQ(palette->ColourRow(1), (ByteBuffer{5, 5, 5}));
    EXPECT_TRUE(picture->PaddingIntact() && palette->PaddingIntact());
}

TEST(BitmapPictureTest, ClearOfARectangleIsLimitedToThePicture) {
    auto picture = Make(4, 3, k16M);
    const int32_t before = picture->GetCurrentVersion();
    // The edges are left, top, right, bottom, with right and bottom inclusive. Clipping -2..1 by
    // 1..7 to the 4 x 3 picture leaves columns 0 to 1 of rows 1 to 2.
    picture->Clear(9, 9, 9, 0, CRectWithZOrder(-2, 1, 1, 7, 0));
    EXPECT_EQ(picture->ColourRow(0), ByteBuffer(12, 0));
    EXPECT_EQ(picture->ColourRow(2), (ByteBuffer{9, 9, 9, 9, 9, 9, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(picture->MaskRow(1), (ByteBuffer{0, 0, 255, 255}));
    EXPECT_EQ(picture->GetCurrentVersion(), before + 1);

    // Left edge 4 is one past the last column, so nothing is left after clipping and the version
    // must not move.
    picture->Clear(9, 9, 9, 0, CRectWithZOrder(4, 0, 9, 2, 0));
    EXPECT_EQ(picture->GetCurrentVersion(), before + 1);
    EXPECT_TRUE(picture->PaddingIntact());
}

TEST(BitmapPictureTest, ClearOfADirtyListTakesTheLowestZOrderOnlyAndKeepsTheVersion) {
    auto picture = Make(4, 2, 0);
    CRectWithZOrderList dirty;
    // The entry with z-order 3 sits between the two low ones, so the clear has to skip it and
    // carry on to column 3 rather than stop there.
    CRectWithZOrder low(0, 0, 0, 1, -32768), high(1, 0, 1, 1, 3), lowToo(3, 1, 3, 1, -32768);
    dirty.AddTail(&low);
    dirty.AddTail(&high);
    dirty.AddTail(&lowToo);
    const int32_t before = picture->GetCurrentVersion();
    picture->Clear(7, 0, 0, 0, dirty);
    EXPECT_EQ(picture->ColourRow(0), (ByteBuffer{7, 0, 0, 0}));
    EXPECT_EQ(picture->ColourRow(1), (ByteBuffer{7, 0, 0, 7}));
    EXPECT_EQ(picture->MaskRow(1), (ByteBuffer{0, 255, 255, 0}));
    EXPECT_EQ(picture->GetCurrentVersion(), before);
}

TEST(BitmapPictureTest, HitTestReadsTheMaskAndMirrorsTheColumn) {
    auto picture = Make(10, 2, k16M);
    picture->SetHotspot(3, 1);
    ByteBuffer mask(10, 255);
    mask[9] = 200;
    mask[4] = 0;
    picture->SetMaskRow(1, mask);
    // The hotspot is added to the point: (-3, 0) becomes column 0 of row 1. Its mask of 255 is a
    // miss, while any lower value, such as the 200 in column 9, is a hit. Mirroring turns column c
    // into 9 - c.
    EXPECT_EQ(picture->IsPointWithinPixels(-3, 0, 0, nullptr), 0);  // column 0
    EXPECT_EQ(picture->IsPointWithinPixels(-3, 0, 1, nullptr), 1);  // mirrored: column 9
    EXPECT_EQ(picture->IsPointWithinPixels(1, 0, 0, nullptr), 1);   // column 4
    EXPECT_EQ(picture->IsPointWithinPixels(1, 0, 1, nullptr), 0);   // mirrored: column 5
    EXPECT_EQ(picture->IsPointWithinPixels(7, 0, 0, nullptr), 0);   // outside the picture
    // This lands on row 0, whose mask was never set and is still 255, so column 9 misses here
    // although it hits in row 1.
    EXPECT_EQ(picture->IsPointWithinPixels(-3, -1, 1, nullptr), 0);

    // Without alpha the rectangle decides; without mask rows nothing is hit.
    picture->SetFlags(k16M | Picture::kNoAlpha);
    // The same point missed above because of its mask of 255, which is now ignored.
    EXPECT_EQ(picture->IsPointWithinPixels(-3, 0, 0, nullptr), 1);
    auto maskless = std::make_unique<MemoryBitmap>(10, 2, k16M, true, false);
    EXPECT_EQ(maskless->IsPointWithinPixels(0, 0, 0, nullptr), 0);
}

TEST(BitmapPictureTest, DrawingReadsAndWritesWholePixelsAtTheirColumns) {
    // Source column 2 starts at byte 6 of its row; target column 5 at byte 15.
    auto source = Make(4, 2, k16M | Picture::kNoAlpha);
    source->SetColourRow(0, {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4});
    source->SetColourRow(1, {5, 5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8});
    auto target = Make(7, 3, k16M);
    // Four source columns land on target columns 3 to 6, and source row 1 on target row 2. The
    // source has no alpha, so the mask there becomes 0.
    source->Blit(target.get(), 3, 1, nullptr);
    EXPECT_EQ(target->ColourRow(1), (ByteBuffer{0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4}));
    EXPECT_EQ(target->MaskRow(2), (ByteBuffer{255, 255, 255, 0, 0, 0, 0}));

    auto clipped = Make(2, 1, k16M);
    // Two columns fall off the left edge, leaving source columns 2 and 3. Mirrored, source column
    // s lands on -2 + (3 - s), so columns 1 and 0 remain, in that order.
    source->Blit(clipped.get(), -2, 0, nullptr);
    EXPECT_EQ(clipped->ColourRow(0), (ByteBuffer{3, 3, 3, 4, 4, 4}));
    source->BlitInv(clipped.get(), -2, 0, nullptr);
    EXPECT_EQ(clipped->ColourRow(0), (ByteBuffer{2, 2, 2, 1, 1, 1}));
    EXPECT_TRUE(target->PaddingIntact() && clipped->PaddingIntact());
}

TEST(BitmapPictureTest, ColoursOfAnotherDepthAreNotDrawn) {
    auto source = Make(4, 1, k16M | Picture::kNoAlpha);
    source->SetColourRow(0, ByteBuffer(12, 9));
    auto palette = Make(4, 1, Picture::kNoAlpha);
    source->Blit(palette.get(), 0, 0, nullptr);
    EXPECT_EQ(palette->ColourRow(0), ByteBuffer(4, 0));
    EXPECT_TRUE(palette->PaddingIntact());

    // A mask-only target takes coverage from a source of either depth.
    auto coverage = Make(4, 1, Picture::kMaskOnly);
    source->Blit(coverage.get(), 0, 0, nullptr);
    // A source without alpha counts as opaque throughout, hence 0 in every column.
    EXPECT_EQ(coverage->MaskRow(0), ByteBuffer(4, 0));
}

TEST(BitmapPictureTest, ANullTargetIsNotDrawnInto) {
    auto source = Make(4, 1, k16M | Picture::kNoAlpha);
    // There is no result to compare; the test passes when both calls return.
    source->Blit(nullptr, 0, 0, nullptr);
    source->BlitInv(nullptr, 3, 0, nullptr);
}

}  // namespace
