// Colour words and drawing a picture by its corner.
#include <gtest/gtest.h>

#include "VodororDLL/pictures/backbuffers/WinGPicture.h"
#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "VodororDLL/widgets/base/WidgetColors.h"
#include "VodororDLL/widgets/base/WidgetDrawing.h"

namespace {

TEST(WidgetColors, WordsAreAlphaRedGreenBlueFromHighToLow) {
    long colour = RGBA(0x12, 0x34, 0x56, 0x78);
    // The arguments come as red, green, blue, alpha, but alpha lands in the top byte: 0x78, then
    // 0x12, 0x34, 0x56.
    EXPECT_EQ(static_cast<uint32_t>(colour), 0x78123456u);
    EXPECT_EQ(RGBA_R(colour), 0x12);
    EXPECT_EQ(RGBA_G(colour), 0x34);
    EXPECT_EQ(RGBA_B(colour), 0x56);
    EXPECT_EQ(RGBA_A(colour), 0x78);
    *pRGBA_R(colour) = 0xAA;
    *pRGBA_B(colour) = 0xBB;
    // Each pointer writes one byte in place: 0x12 became 0xAA and 0x56 became 0xBB, while alpha
    // and green stayed.
    EXPECT_EQ(static_cast<uint32_t>(colour), 0x78AA34BBu);
    *pRGBA_A(colour) = 0xFF;
    *pRGBA_G(colour) = 0x00;
    EXPECT_EQ(static_cast<uint32_t>(colour), 0xFFAA00BBu);
}

TEST(WidgetDrawing, BlitWithHotspotPlacesTheCornerAndKeepsTheHotSpot) {
    WinGPicture16M target(16, 16, false);
    target.Clear();
    UniPicture red(4, 3, 255, 0, 0, 0);
    red.SetHotspot(2, 1);
    BlitWithHotspot(&target, &red, 5, 6);
    EXPECT_EQ(red.GetHotX(), 2);
    EXPECT_EQ(red.GetHotY(), 1);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const unsigned char* p = target.GetDataRow(y, x);
            // The 4x3 picture covers x 5 to 8 and y 6 to 8. Had the hot spot (2, 1) been applied,
            // it would start at (3, 5).
            const bool inside = x >= 5 && x < 9 && y >= 6 && y < 9;
            // Index 2 is the red byte of the pixel.
            ASSERT_EQ(p[2], inside ? 255 : 0) << x << "," << y;
        }
    }
}

}  // namespace
