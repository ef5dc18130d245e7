// The palette optimiser on a palette device: the device's reserved entries
// decide where the optimised colours go and how many there may be, and the
// searches find the device's entries too.
#include <gtest/gtest.h>

#include "Platform/gdi/Gdi.h"
#include "VodororDLL/compiler/OptimizePalette.h"
#include "tests/VodororDLL/compiler/OptimizePaletteTestPictures.h"

namespace {

using optimiser_test::PaletteRgb;
using optimiser_test::SameColour;

// 300 non-empty cubes spread over the grid, each at its cell's middle.
void AddThreeHundredCubes(OptimizePalette& opt) {
    for (int i = 0; i < 300; ++i) {
        const int cell = (i * 13) % 4096;
        opt.AddPicture(static_cast<unsigned char>((cell >> 8) * 16 + 8),
                       static_cast<unsigned char>(((cell >> 4) & 15) * 16 + 8),
                       static_cast<unsigned char>((cell & 15) * 16 + 8), 1 + i % 7);
    }
}

TEST(OptimizePaletteDevice, TheDevicesReservedEntriesFrameTheOptimisedColours) {
    struct Case {
        const char* what;
        int deviceReserved;  // -1: a desktop DC, which has no palette
        int reserved;        // the caller's
        int first;           // first optimised entry = entries taken from the device at each end
        int written;         // optimised entries
    };
    const Case cases[] = {
        {"palette device of 20 reserved entries", 20, 20, 10, 236},
        {"palette device of 2: its own half, not the caller's", 2, 20, 1, 254},
        {"palette device, caller reserving none", 20, 0, 10, 236},
        {"desktop: the caller's half", -1, 0, 0, 256},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        HDC dc = test.deviceReserved >= 0 ? platform::CreatePaletteDeviceDC(test.deviceReserved)
                                          : CreateCompatibleDC(nullptr);
        ASSERT_NE(dc, nullptr);
        PALETTEENTRY system[256] = {};
        ASSERT_EQ(GetSystemPaletteEntries(dc, 0, 256, system), 256u);

        OptimizePalette opt;
        AddThreeHundredCubes(opt);
        RGBQUAD out[256] = {};
        opt.CreatePalette(out, dc, 256, test.reserved);
        EXPECT_EQ(opt.listCount, test.written);
        EXPECT_EQ(opt.reservedHalf, test.reserved / 2) << "the caller's half is kept";
        EXPECT_EQ(opt.hdc, dc);

        auto fromDevice = [&](int j) { return j < test.first || j >= 256 - test.first; };
        for (int j = 0; j < 256; ++j) {
            SCOPED_TRACE(j);
            if (fromDevice(j)) {
                EXPECT_TRUE(SameColour(out[j], {system[j].peRed, system[j].peGreen, system[j].peBlue}));
            } else {
                // Every cube's mean lies at least 8 above black in each channel.
                EXPECT_GE(out[j].rgbRed, 8);
                EXPECT_GE(out[j].rgbGreen, 8);
                EXPECT_GE(out[j].rgbBlue, 8);
            }
        }
        // The device's entries take part in the searches.
        for (int j = 0; j < 256; ++j) {
            if (!fromDevice(j)) continue;
            int dist = -1;
            EXPECT_EQ(opt.GetNearestColor(system[j].peRed, system[j].peGreen, system[j].peBlue, &dist), j);
            EXPECT_EQ(dist, 0);
        }
        // An optimised colour is found where it was written.
        const RGBQUAD& last = out[test.first + test.written - 1];
        int dist = -1;
        EXPECT_EQ(opt.GetNearestColor(last.rgbRed, last.rgbGreen, last.rgbBlue, &dist), test.first + test.written - 1);
        EXPECT_EQ(dist, 0);
        DeleteDC(dc);
    }
}

TEST(OptimizePaletteDevice, ThePictureConstructorLaysOutAroundThePaletteDevice) {
    HDC dc = platform::CreatePaletteDeviceDC(20);
    ASSERT_NE(dc, nullptr);
    auto pic = optimiser_test::MakePaletteDib(4, 2, [](int x, int row) {
        return PaletteRgb{40 + 64 * x, 100, 60 * row};
    });
    RGBQUAD out[256] = {};
    OptimizePalette opt(pic.get(), out, 236, nullptr, nullptr, dc, 20);
    EXPECT_EQ(opt.listCount, 8);
    int dist = -1;
    // Black is the device's entry 0; the picture's colours lie at 10..17.
    EXPECT_EQ(opt.GetNearestColor(0, 0, 0, &dist), 0);
    EXPECT_EQ(dist, 0);
    for (int x = 0; x < 4; ++x) {
        for (int row = 0; row < 2; ++row) {
            const int index = opt.GetNearestColor(40 + 64 * x, 100, 60 * row, &dist);
            EXPECT_GE(index, 10);
            EXPECT_LT(index, 18);
            EXPECT_EQ(dist, 0);
        }
    }
    DeleteDC(dc);
}

}  // namespace
