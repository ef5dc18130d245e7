/*
 * Pins down static helpers of CVeviVevade: colour conversion between RGB and HSL, merging of
 * masked pixels, and the making of nested folders. The two conversions are first checked apart
 * against known values, then chained, where the result may fall short by one step per channel but
 * never exceed the input. In the merge a mask of 0 means a fully present pixel and 255 none. The
 * folder test works on disk inside a temporary folder and also checks that the current directory
 * stays put.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "VeviVevade/color/framework/CVeviVevade.h"
#include "tests/support/TempFolder.h"

namespace {

// Hue is in degrees, the other two run from 0 to 1. For {255, 0, 128} the hue is 60 x (0 - 128) /
// 255 = -30.118, which wraps to 329.882. The last row's saturation works out as 127 / 127 = 1.
TEST(PixelFunctions, RgbToHslOfPrimariesAndGrey) {
    struct Case {
        unsigned char r, g, b;
        double hue, lightness, saturation;
    } cases[] = {
        {255, 0, 0, 0, 0.5, 1},
        {0, 255, 0, 120, 0.5, 1},
        {0, 0, 255, 240, 0.5, 1},
        {255, 0, 128, 330 - 0.11764705882352, 0.5, 1},  // red maximum, hue below 0 wraps
        {128, 128, 128, 0, 128 / 255.0, 0},
        {255, 128, 128, 0, (255 + 128) / 510.0, (127 / 255.0) / (2 - 1 - 128 / 255.0)},  // lightness above 0.5
    };
    for (const Case& c : cases) {
        // No expected value is -1, so an output left unwritten fails, also for grey, where hue and
        // saturation must be set to 0.
        double hue = -1, lightness = -1, saturation = -1;
        CVeviVevade::RgbToHsl(c.r, c.g, c.b, &hue, &lightness, &saturation);
        EXPECT_NEAR(hue, c.hue, 1e-3) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_NEAR(lightness, c.lightness, 1e-9);
        EXPECT_NEAR(saturation, c.saturation, 1e-9);
    }
}

TEST(PixelFunctions, HslToRgbSectorsGreyAndHue360) {
    unsigned char r, g, b;
    CVeviVevade::HslToRgb(120, 0.5, 1, &r, &g, &b);
    EXPECT_EQ((std::array{r, g, b}), (std::array<unsigned char, 3>{0, 255, 0}));
    unsigned char r0, g0, b0;
    CVeviVevade::HslToRgb(0, 0.4, 0.7, &r0, &g0, &b0);
    CVeviVevade::HslToRgb(360, 0.4, 0.7, &r, &g, &b);
    EXPECT_EQ((std::array{r, g, b}), (std::array{r0, g0, b0}));
    // 0.3 x 255 is 76.5, and the fraction is dropped, not rounded up.
    CVeviVevade::HslToRgb(200, 0.3, 1e-7, &r, &g, &b);  // saturation at most 1e-6: grey
    EXPECT_EQ((std::array{r, g, b}), (std::array<unsigned char, 3>{76, 76, 76}));
}

TEST(PixelFunctions, RoundTripLosesAtMostOneStepPerChannel) {
    double h, l, s;
    unsigned char r, g, b;
    CVeviVevade::RgbToHsl(200, 100, 50, &h, &l, &s);
    CVeviVevade::HslToRgb(h, l, s, &r, &g, &b);
    EXPECT_EQ((std::array{r, g, b}), (std::array<unsigned char, 3>{200, 99, 49}));
    // Every sector, every channel: never more than one step lost, never gained.
    for (int i = 0; i < 4096; ++i) {
        // The casts wrap at 256, and as the factors are odd each channel runs through all 256
        // values.
        const unsigned char R = static_cast<unsigned char>(i * 37), G = static_cast<unsigned char>(i * 91 + 7),
                            B = static_cast<unsigned char>(i * 13 + 100);
        CVeviVevade::RgbToHsl(R, G, B, &h, &l, &s);
        CVeviVevade::HslToRgb(h, l, s, &r, &g, &b);
        // The differences are computed as int, so a gained step would show as -1 instead of
        // wrapping to 255.
        for (int loss : {R - r, G - g, B - b}) {
            EXPECT_GE(loss, 0);
            EXPECT_LE(loss, 1);
        }
    }
}

TEST(PixelFunctions, MergeMaskedRowsCases) {
    struct Case {
        unsigned char src, srcMask, dest, destMask;
        unsigned char color, mask;
    } cases[] = {
        {200, 0, 10, 128, 200, 0},      // source fully present: copied
        {200, 255, 10, 128, 10, 128},   // no source pixel: nothing changes
        {200, 51, 100, 0, 180, 0},      // over a present pixel: (100 x 51 + 200 x 204) / 255
        {200, 128, 10, 255, 200, 128},  // over no pixel: source colour, source mask
        // both partly present: mask 128 x 51 / 255; c = 65025 - 255 x 51, d = 51 x 127
        {200, 51, 100, 128, (52020 * 200 + 6477 * 100) / (52020 + 6477), 25},
    };
    for (const Case& c : cases) {
        unsigned char dest[3] = {c.dest, c.dest, c.dest};
        unsigned char destMask = c.destMask;
        const unsigned char src[3] = {c.src, c.src, c.src};
        CVeviVevade::MergeMaskedRows(dest, &destMask, src, &c.srcMask, 1);
        EXPECT_EQ(dest[0], c.color) << int(c.srcMask) << " over " << int(c.destMask);
        EXPECT_EQ(dest[2], c.color);
        EXPECT_EQ(destMask, c.mask);
    }
}

TEST(PixelFunctions, MakeDirectoryPathMakesLevelsAndRefusesAStrayColon) {
    testsupport::TempFolder folder;
    EXPECT_EQ(CVeviVevade::MakeDirectoryPath(folder.SystemName("a\\b\\c").c_str()), 0);
    EXPECT_TRUE(std::filesystem::is_directory(folder / "a/b/c"));
    EXPECT_EQ(CVeviVevade::MakeDirectoryPath(folder.SystemName("a\\b").c_str()), 0);  // exists
    const std::filesystem::path before = std::filesystem::current_path();
    // The colon sits in the second level, yet the first one must not be left behind either.
    EXPECT_EQ(CVeviVevade::MakeDirectoryPath(folder.SystemName("x\\y:z").c_str()), 1);
    EXPECT_FALSE(std::filesystem::exists(folder / "x"));
    EXPECT_EQ(std::filesystem::current_path(), before);
    testsupport::WriteFile(folder / "file", "x");
    // A plain file standing where a folder is needed gives 1 as well.
    EXPECT_EQ(CVeviVevade::MakeDirectoryPath(folder.SystemName("file\\sub").c_str()), 1);
}

}  // namespace
