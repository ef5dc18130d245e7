#include "VodororDLL/compiler/SteinbergDither.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "Sources/Dib.h"
#include "VodororDLL/pictures/palettes/StandardPalettes.h"
#include "tests/VodororDLL/compiler/OptimizePaletteTestPictures.h"

namespace {

using optimiser_test::MakePaletteDib;
using optimiser_test::PaletteDib;
using optimiser_test::PaletteRgb;
using optimiser_test::SameColour;

int DitheredAt(BITMAPINFOHEADER* dib, int x, int row) { return *optimiser_test::Pixel(dib, x, row); }

const RGBQUAD* Colours(BITMAPINFOHEADER* dib) { return dib::Colors(dib); }

// A picture given as memory rows of colours.
PaletteDib Rows(const std::vector<std::vector<PaletteRgb>>& rows) {
    return MakePaletteDib(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()),
                          [&](int x, int row) { return rows[row][x]; });
}

// Deterministic noise.
struct Noise {
    std::uint32_t state;
    int Next(int range) {
        state = state * 1664525u + 1013904223u;
        return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(range));
    }
};

// Standard-palette indices of a colour on the cube levels.
int CubeIndex(int r, int g, int b) { return 20 + 36 * (r / 51) + 6 * (b / 51) + g / 51; }

TEST(SteinbergDither, SharesAddUpToTheErrorAndSplitAsSixteenths) {
    struct Case {
        int e, ahead, belowAhead, below, belowBehind;
    };
    for (const Case c : {Case{8, 3, 1, 2, 2}, Case{-1, -1, 0, 0, 0}, Case{255, 111, 16, 80, 48}, Case{0, 0, 0, 0, 0},
                         Case{-255, -112, -16, -80, -47}}) {
        const int i = c.e + 255;
        EXPECT_EQ(SteinWeight0[i], c.ahead) << c.e;
        EXPECT_EQ(SteinWeight1[i], c.belowAhead) << c.e;
        EXPECT_EQ(SteinWeight2[i], c.below) << c.e;
        EXPECT_EQ(SteinWeight3[i], c.belowBehind) << c.e;
    }
    for (int e = -255; e <= 255; ++e) {
        const int i = e + 255;
        EXPECT_EQ(SteinWeight0[i] + SteinWeight1[i] + SteinWeight2[i] + SteinWeight3[i], e);
    }
    EXPECT_EQ(_SteinClip[-255 + 255], -20);
    EXPECT_EQ(_SteinClip[13 + 255], 13);
    EXPECT_EQ(_SteinClip[21 + 255], 20);
    EXPECT_EQ(_ClipByte[-3 + 255], 0);
    EXPECT_EQ(_ClipByte[511 + 255], 255);
    EXPECT_EQ(_ClipByte[77 + 255], 77);
}

TEST(SteinbergDither, UniformCubeColourGivesOneIndexInModeOne) {
    for (const int height : {1, 4, 5}) {
        auto pic = MakePaletteDib(7, height, [](int, int) { return PaletteRgb{51, 102, 204}; });
        PaletteDib out(SteinbergDither(pic.get(), 1, nullptr, nullptr, nullptr));
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->biBitCount, 8);
        EXPECT_EQ(out->biWidth, 7);
        EXPECT_EQ(out->biHeight, height);
        EXPECT_EQ(std::memcmp(Colours(out.get()), CreateStandardPalette(), 1024), 0);
        for (int row = 0; row < height; ++row) {
            for (int x = 0; x < 7; ++x) EXPECT_EQ(DitheredAt(out.get(), x, row), 82) << x << "," << row;
        }
    }
}

// The error of (59, 59, 0) against level 51 is 8 in red and green.  A
// receiving pixel of red 77 - s and green 76 - s reaches (77, 76) exactly
// when it receives s: red crosses to level 102, green stays at 51.
TEST(SteinbergDither, ErrorsReachTheFourNeighboursWithTheirShares) {
    const int hit = CubeIndex(102, 51, 0);
    const PaletteRgb source{59, 59, 0}, zero{0, 0, 0};
    struct Case {
        const char* share;
        std::vector<std::vector<PaletteRgb>> rows;
        int x, row;
    };
    const Case cases[] = {
        // Ahead 3 makes (99, 99, 0) exact (no error of its own); below
        // ahead 1 reaches the second row.
        {"ahead and below ahead", {{source, {99, 99, 0}}, {zero, {76, 75, 0}}}, 1, 1},
        {"below", {{source}, {{75, 74, 0}}}, 0, 1},
        // The second row runs right to left: (100, 100, 0) takes the
        // below share 2 and passes nothing on.
        {"below behind", {{zero, source}, {{75, 74, 0}, {100, 100, 0}}}, 0, 1},
    };
    for (const Case& c : cases) {
        auto pic = Rows(c.rows);
        PaletteDib out(SteinbergDither(pic.get(), 1, nullptr, nullptr, nullptr));
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(DitheredAt(out.get(), c.x, c.row), hit) << c.share;
        EXPECT_EQ(DitheredAt(out.get(), 0, 0), c.rows[0][0].r == 59 ? CubeIndex(51, 51, 0) : CubeIndex(0, 0, 0)) << c.share;
    }
}

TEST(SteinbergDither, AnOddLastRowRunsLeftToRightWithTheErrorsOfTheRowBefore) {
    // Row 1 (right to left) ends at x = 0 with error 8: 2 below, 2 below
    // behind (x = 1).  Row 2 left to right: x = 0 reaches (77, 76) and
    // carries (-12, +10) to x = 1, which then lands at (69, 91).
    auto pic = Rows({{{0, 0, 0}, {0, 0, 0}}, {{59, 59, 0}, {0, 0, 0}}, {{75, 74, 0}, {79, 79, 0}}});
    PaletteDib out(SteinbergDither(pic.get(), 1, nullptr, nullptr, nullptr));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(DitheredAt(out.get(), 0, 2), CubeIndex(102, 51, 0));
    EXPECT_EQ(DitheredAt(out.get(), 1, 2), CubeIndex(51, 102, 0));
}

TEST(SteinbergDither, ModeTwoSamplesFortyPixelsIntoTheOuterEntries) {
    auto pic = MakePaletteDib(16, 10, [](int x, int row) { return PaletteRgb{x * 16, row * 20, 7}; });
    PaletteDib out(SteinbergDither(pic.get(), 2, nullptr, nullptr, nullptr));
    ASSERT_NE(out, nullptr);
    const RGBQUAD* pal = Colours(out.get());
    for (int s = 0; s < 40; ++s) {
        const int row = 2 * (s / 8) + 1, column = 2 * (s % 8) + 1;
        EXPECT_TRUE(SameColour(pal[s < 20 ? s : 216 + s], {column * 16, row * 20, 7})) << s;
    }
    EXPECT_EQ(std::memcmp(pal + 20, CreateStandardPalette() + 20, 216 * sizeof(RGBQUAD)), 0);
}

TEST(SteinbergDither, OtherModesAndImplausibleSourcesGiveNull) {
    auto pic = MakePaletteDib(4, 4, [](int, int) { return PaletteRgb{1, 2, 3}; });
    for (unsigned mode : {0u, 5u, 0xFFFFFFFFu}) EXPECT_EQ(SteinbergDither(pic.get(), mode, nullptr, nullptr, nullptr), nullptr);
    struct Case {
        const char* what;
        void (*spoil)(BITMAPINFOHEADER*);
    };
    const Case cases[] = {
        {"top-down", [](BITMAPINFOHEADER* h) { h->biHeight = -4; }},
        {"no width", [](BITMAPINFOHEADER* h) { h->biWidth = 0; }},
        {"8 bits", [](BITMAPINFOHEADER* h) { h->biBitCount = 8; }},
        {"short header", [](BITMAPINFOHEADER* h) { h->biSize = 12; }},
        {"huge", [](BITMAPINFOHEADER* h) { h->biWidth = 0x7FFFFFFF; }},
    };
    for (const Case& c : cases) {
        auto bad = MakePaletteDib(4, 4, [](int, int) { return PaletteRgb{1, 2, 3}; });
        c.spoil(bad.get());
        for (unsigned mode = 1; mode <= 4; ++mode) {
            EXPECT_EQ(SteinbergDither(bad.get(), mode, nullptr, nullptr, nullptr), nullptr) << c.what << " " << mode;
        }
    }
    EXPECT_EQ(SteinbergDither(nullptr, 1, nullptr, nullptr, nullptr), nullptr);
}

TEST(SteinbergDither, AStopLeavesTheLaterRowsZero) {
    auto pic = MakePaletteDib(5, 7, [](int, int) { return PaletteRgb{255, 255, 255}; });
    std::vector<std::pair<int, int>> calls;
    auto stopAfterFirstPair = [](void* context, int done, int total) {
        static_cast<std::vector<std::pair<int, int>>*>(context)->push_back({done, total});
        return 1;
    };
    PaletteDib out(SteinbergDither(pic.get(), 1, stopAfterFirstPair, &calls, nullptr));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{0, 6}}));
    for (int row = 0; row < 7; ++row) {
        for (int x = 0; x < 5; ++x) EXPECT_EQ(DitheredAt(out.get(), x, row), row < 2 ? 235 : 0) << x << "," << row;
    }
    // Modes 3 and 4 give null when stopped while the palette is built.
    EXPECT_EQ(SteinbergDither(pic.get(), 3, stopAfterFirstPair, &calls, nullptr), nullptr);
}

// A 96 x 96 picture of random reds over only 16 cells (green and blue
// below 16): far more colours than cells.
PaletteDib ScatteredReds(std::uint32_t seed) {
    Noise noise{seed};
    return MakePaletteDib(96, 96, [&](int, int) {
        return PaletteRgb{noise.Next(256), noise.Next(16), noise.Next(16)};
    });
}

TEST(SteinbergDither, ModesThreeAndFourAddColoursUntilTheLimit) {
    for (const unsigned mode : {3u, 4u}) {
        auto pic = ScatteredReds(7);
        std::vector<std::pair<int, int>> calls;
        auto record = [](void* context, int done, int total) {
            static_cast<std::vector<std::pair<int, int>>*>(context)->push_back({done, total});
            return 0;
        };
        PaletteDib out(SteinbergDither(pic.get(), mode, record, &calls, nullptr));
        ASSERT_NE(out, nullptr);
        const RGBQUAD* pal = Colours(out.get());
        const int limit = mode == 3 ? 236 : 235;
        // Every entry from 10 on up to the limit is in use (none is black:
        // the picture has no black cell mean and added colours are pixels
        // that lay far from every entry), none beyond.
        std::set<int> used;
        for (int row = 0; row < 96; ++row) {
            for (int x = 0; x < 96; ++x) used.insert(DitheredAt(out.get(), x, row));
        }
        EXPECT_GE(*used.begin(), 10);
        EXPECT_EQ(*used.rbegin(), 10 + limit - 1) << mode;
        for (int i = 10 + limit; i < 256; ++i) EXPECT_TRUE(SameColour(pal[i], {0, 0, 0})) << mode << " " << i;
        for (int i = 0; i < 10; ++i) EXPECT_TRUE(SameColour(pal[i], {0, 0, 0})) << i;
        // The diffusion reports (P + k, 2P) after each pair.
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back(), std::make_pair(96 + 94, 192));
    }
}

TEST(SteinbergDither, ASecondPictureThroughOneOptimiserKeepsTheAddedColours) {
    auto first = ScatteredReds(1);
    OptimizePalette opt;
    opt.AddPicture(first.get(), 1);
    opt.AddPicture(0, 200, 200, 50);
    PaletteDib one(SteinbergDitherUsingPalette(first.get(), nullptr, nullptr, &opt, nullptr));
    ASSERT_NE(one, nullptr);
    const int added = opt.addedCount;
    ASSERT_GT(added, 0);
    EXPECT_EQ(opt.listCount + added, 236);

    auto second = MakePaletteDib(8, 8, [](int x, int row) { return PaletteRgb{x * 30, 200, row * 30}; });
    PaletteDib two(SteinbergDitherUsingPalette(second.get(), nullptr, nullptr, &opt, nullptr));
    ASSERT_NE(two, nullptr);
    // No room is left: the palette is the first picture's, added colours
    // included, and nothing more is added.
    EXPECT_EQ(opt.addedCount, added);
    EXPECT_EQ(std::memcmp(Colours(one.get()), Colours(two.get()), 1024), 0);
}

}  // namespace
