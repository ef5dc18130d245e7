/*
 * Checks the memory block that holds a picture and its mask as packed bitmaps behind a 32-byte
 * header. The row pointers lead into that same block, so what a test writes through them is what
 * Clear and ClearOutside later reset. A cleared pixel is 0 and a cleared mask byte 255. Picture or
 * mask can be left out, and the clearing must then still reach the part that exists.
 */
#include "VeviVevade/color/framework/PDibBlock.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Copies the bytes because an offset into the block need not be aligned for an int32_t.
int32_t IntAt(const PDibBlock& block, std::size_t offset) {
    int32_t value = 0;
    std::memcpy(&value, block.Packed() + offset, 4);
    return value;
}

TEST(PDibBlock, PacksPictureAndMaskWithPaddedRows) {
    // 204 is 32 for the block header, 40 + 64 for the picture, 4 for the mask's size field and 40
    // + 24 for the mask.
    PDibBlock block(10, 2, true, true);
    // Picture rows of 30 bytes pad to 32, mask rows of 10 to 12.
    EXPECT_EQ(block.PackedSize(), 204u);
    EXPECT_EQ(IntAt(block, 4), 204);
    EXPECT_EQ(IntAt(block, 28), 40 + 64);          // picture bitmap size
    EXPECT_EQ(IntAt(block, 32), 40);               // header size
    EXPECT_EQ(IntAt(block, 32 + 4), 10);           // width
    EXPECT_EQ(IntAt(block, 32 + 8), 2);            // height
    EXPECT_EQ(IntAt(block, 32 + 20), 64);          // image size
    EXPECT_EQ(IntAt(block, 32 + 104), 40 + 24);    // mask bitmap size
    int16_t bitCount = 0;
    // The mask's header starts 4 bytes behind its size field and keeps its bit count 14 bytes in.
    std::memcpy(&bitCount, block.Packed() + 32 + 104 + 4 + 14, 2);
    EXPECT_EQ(bitCount, -8);
    EXPECT_EQ(block.PixelRows()[1] - block.PixelRows()[0], 32);
    EXPECT_EQ(block.MaskRows()[1] - block.MaskRows()[0], 12);
    EXPECT_EQ(block.PixelRows()[0], block.Packed() + 32 + 40);
}

TEST(PDibBlock, SmallSizesBecomeOneAndStartAbsent) {
    PDibBlock block(0, 0, true, true);
    EXPECT_EQ(block.Width(), 1);
    EXPECT_EQ(block.Height(), 1);
    EXPECT_EQ(PDibBlock::Stride(1, 3), 4);
    EXPECT_EQ(PDibBlock::Stride(1, 1), 4);
    EXPECT_EQ(block.PixelRows()[0][0], 0);
    EXPECT_EQ(block.MaskRows()[0][0], 255);
}

TEST(PDibBlock, ClearResetsPixelsAndMaskOfEveryRow) {
    PDibBlock block(3, 4, true, true);
    for (int y = 0; y < 4; ++y) {
        // 9 bytes are three pixels of 3 bytes; the padding of the row stays untouched.
        std::memset(block.PixelRows()[y], 7, 9);
        std::memset(block.MaskRows()[y], 0, 3);
    }
    block.Clear();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(block.PixelRows()[y][3 * x], 0);
            EXPECT_EQ(block.MaskRows()[y][x], 255);
        }

    // A mask-only block has no picture rows and 0 x 0 for its picture size,
    // yet its mask is cleared whole.
    PDibBlock maskOnly(2, 3, false, true);
    EXPECT_EQ(maskOnly.PixelRows(), nullptr);
    EXPECT_EQ(maskOnly.Width(), 0);
    maskOnly.MaskRows()[2][1] = 0;
    maskOnly.Clear();
    EXPECT_EQ(maskOnly.MaskRows()[2][1], 255);
}

}  // namespace

namespace {

TEST(PDibBlock, ClearOutsideKeepsOnlyTheWrittenCorner) {
    // kUnset promises no starting content, so the loop fills each row before anything is compared.
    PDibBlock block(5, 4, true, true, PDibBlock::Start::kUnset);
    for (int y = 0; y < 4; ++y) {
        std::memset(block.PixelRows()[y], 7, 15);
        std::memset(block.MaskRows()[y], 3, 5);
    }
    block.ClearOutside(3, 2);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            const bool inside = x < 3 && y < 2;
            EXPECT_EQ(block.PixelRows()[y][3 * x + 2], inside ? 7 : 0) << x << "," << y;
            EXPECT_EQ(block.MaskRows()[y][x], inside ? 3 : 255) << x << "," << y;
        }
    // Sizes beyond the block clear nothing.
    block.ClearOutside(9, 9);
    EXPECT_EQ(block.MaskRows()[0][0], 3);
}

}  // namespace
