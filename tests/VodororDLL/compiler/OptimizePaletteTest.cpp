/*
 * Checks the palette optimiser, which gathers pixels in a 16 x 16 x 16 grid of colour cubes,
 * merges the cheapest pairs until the wanted number is left and writes the cubes' mean colours to
 * a palette. Tests feed colours with AddPicture, call CreatePalette and then search with
 * GetNearestColor; the picture constructor does the first two steps at once. Searches build a
 * candidate list per grid cell on first use, and AddColorHelper later updates the lists that
 * exist. Many tests read the cubes and lists directly, so they depend on the grid layout and on
 * the order of the merges.
 */
#include "VodororDLL/compiler/OptimizePalette.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "Platform/gdi/Gdi.h"
#include "Platform/ole/DataObject.h"
#include "VodororDLL/compiler/GammaAnim.h"
#include "tests/VodororDLL/compiler/OptimizePaletteTestPictures.h"

namespace {

using optimiser_test::MakePaletteDib;
using optimiser_test::PaletteRgb;
using optimiser_test::SameColour;

// Arguments are cell numbers 0..15, that is, channel values divided by 16. The reference stays
// tied to the cube, so later additions and merges show through it.
OptimizePalette::ColorCube& CubeOf(OptimizePalette& opt, int r16, int g16, int b16) {
    return opt.planes[r16][g16 * 16 + b16];
}

int NonEmptyCubes(OptimizePalette& opt) {
    int n = 0;
    for (auto* plane : opt.planes) {
        for (int i = 0; i < 256; ++i) n += plane[i].count != 0;
    }
    return n;
}

// The sum needs 64 bits: 4096 cubes at the cap of 7,680,000 pixels would hold about 31 billion.
std::uint64_t TotalCount(OptimizePalette& opt) {
    std::uint64_t n = 0;
    for (auto* plane : opt.planes) {
        for (int i = 0; i < 256; ++i) n += plane[i].count;
    }
    return n;
}

// The colour in the middle of a cell.
PaletteRgb CellColour(int r16, int g16, int b16) { return {r16 * 16 + 8, g16 * 16 + 8, b16 * 16 + 8}; }

// The context must point to an int. Returning 0 lets the work go on; the cancelling test returns 1
// to stop it.
int CountCalls(void* context, int, int) {
    ++*static_cast<int*>(context);
    return 0;
}

TEST(OptimizePalette, TablesPairEveryOffsetWithItsOpposite) {
    std::set<std::tuple<int, int, int>> seen;
    int lastLength = 0;
    for (int j = 0; j < 124; ++j) {
        // The second table gives the index of the opposite offset, so each pair must add up to
        // zero on all three axes.
        const auto& d = OptimizePalette::deltatab[j];
        const auto& back = OptimizePalette::deltatab[OptimizePalette::invIndexDeltatab[j]];
        EXPECT_EQ(d.r + back.r, 0);
        EXPECT_EQ(d.g + back.g, 0);
        EXPECT_EQ(d.b + back.b, 0);
        const int length = d.r * d.r + d.g * d.g + d.b * d.b;
        // Offsets are sorted by length, with equal lengths allowed side by side, so a walk through
        // the table meets the nearest cells first.
        EXPECT_GE(length, lastLength) << j;
        lastLength = length;
        seen.insert({d.r, d.g, d.b});
    }
    EXPECT_EQ(seen.size(), 124u);
    // The table accepts negative differences. It holds squares, 49 for -7, but limits them: 255
    // squared would be 65025, and the entry is 10000.
    EXPECT_EQ(OptimizePalette::_weights[-255], 10000);
    EXPECT_EQ(OptimizePalette::_weights[-7], 49);
    EXPECT_EQ(OptimizePalette::_weights[100], 10000);
}

TEST(OptimizePalette, OneColourWritesOnlyEntryTen) {
    auto pic = MakePaletteDib(5, 3, [](int, int) { return PaletteRgb{200, 100, 50}; });
    RGBQUAD out[256];
    // The filler shows that the constructor clears the unused entries, the reserved byte included,
    // and does not rely on a zeroed palette.
    std::memset(out, 0xAB, sizeof out);
    OptimizePalette opt(pic.get(), out, 236, nullptr, nullptr, nullptr, 20);
    EXPECT_FALSE(opt.failed);
    EXPECT_EQ(opt.listCount, 1);
    for (int i = 0; i < 256; ++i) {
        EXPECT_TRUE(SameColour(out[i], i == 10 ? PaletteRgb{200, 100, 50} : PaletteRgb{0, 0, 0})) << i;
        EXPECT_EQ(out[i].rgbReserved, 0) << i;
    }
    int dist = -1;
    EXPECT_EQ(opt.GetNearestColor(200, 100, 50, &dist), 10);
    EXPECT_EQ(dist, 0);
    // Distances are squared: 10 levels off in red gives 100. With 20 reserved entries, half of
    // them come first, so the single colour lies at entry 10.
    EXPECT_EQ(opt.GetNearestColor(210, 100, 50, &dist), 10);
    EXPECT_EQ(dist, 100);
}

TEST(OptimizePalette, CubesStopAtTheCapAndTopDownPicturesAddNothing) {
    // Two pixels of one cell and one of another, each counted 4,000,000 times.
    auto pic = MakePaletteDib(3, 1, [](int x, int) {
        return x < 2 ? PaletteRgb{20, 30, 40} : PaletteRgb{200, 30, 40};
    });
    OptimizePalette opt;
    // Two pixels times 4,000,000 would be 8,000,000, above the cap of 7,680,000. The sums stop
    // with the count, so the mean remains 20, 30, 40. Even at 255 per pixel a channel sum at the
    // cap is 1,958,400,000, which fits in 32 bits.
    opt.AddPicture(pic.get(), 4000000);
    const auto& capped = CubeOf(opt, 1, 1, 2);
    EXPECT_EQ(capped.count, 7680000u);
    EXPECT_EQ(capped.sumR, 20u * 7680000u);
    EXPECT_EQ(capped.sumB, 40u * 7680000u);
    EXPECT_EQ(CubeOf(opt, 12, 1, 2).count, 4000000u);
    // A full cube takes no more pixels, through this overload either.
    opt.AddPicture(20, 30, 40, 5);
    EXPECT_EQ(capped.count, 7680000u);
    EXPECT_EQ(opt.rows, 1);

    OptimizePalette topDown;
    auto flipped = MakePaletteDib(2, 2, [](int, int) { return PaletteRgb{1, 2, 3}; });
    // A negative height marks a DIB whose rows run from top to bottom.
    flipped->biHeight = -2;
    topDown.AddPicture(flipped.get(), 1);
    EXPECT_EQ(TotalCount(topDown), 0u);
}

TEST(OptimizePalette, OfTwoEqualNeighboursThePartnerOfTheHeadSurvives) {
    // Both merges cost the same; the lower cell is weighed last and heads the
    // list, so its partner, the upper cell, takes both.
    OptimizePalette opt;
    opt.AddPicture(100, 100, 100, 5);
    opt.AddPicture(120, 100, 100, 5);
    RGBQUAD out[256] = {};
    // Asking for one colour forces a single merge of cells 6 and 7. The survivor holds both sums,
    // so its mean is (5 * 100 + 5 * 120) / 10 = 110 although that value belongs to cell 6.
    opt.CreatePalette(out, nullptr, 1, 20);
    EXPECT_EQ(CubeOf(opt, 6, 6, 6).count, 0u);
    EXPECT_EQ(CubeOf(opt, 7, 6, 6).count, 10u);
    EXPECT_EQ(opt.listCount, 1);
    EXPECT_TRUE(SameColour(out[10], {110, 100, 100}));
    EXPECT_TRUE(SameColour(out[11], {0, 0, 0}));
}

TEST(OptimizePalette, ThreeHundredCubesWantedTwoHundredThirtySixTakeSixtyFourMerges) {
    OptimizePalette opt;
    for (int i = 0; i < 300; ++i) {
        // The largest product is 299 * 13 = 3887, below 4096, so the remainder repeats no cell.
        const int cell = (i * 13) % 4096;  // 300 distinct cells spread over the grid
        const PaletteRgb c = CellColour(cell >> 8, (cell >> 4) & 15, cell & 15);
        opt.AddPicture(c.r, c.g, c.b, 1 + i % 7);
    }
    int calls = 0;
    opt.progress = CountCalls;
    opt.progressContext = &calls;
    RGBQUAD out[256] = {};
    opt.CreatePalette(out, nullptr, 236, 20);
    // One report per red plane while weighing, one per merge.
    EXPECT_EQ(calls, 16 + 64);
    EXPECT_EQ(opt.listCount, 236);
    EXPECT_EQ(NonEmptyCubes(opt), 236);
    for (int i = 0; i < 256; ++i) {
        const bool written = out[i].rgbRed != 0 || out[i].rgbGreen != 0 || out[i].rgbBlue != 0;
        // Cell middles are at least 8 in each channel, so a black entry can only be one that was
        // not written. The 236 colours fill entries 10 to 245.
        EXPECT_EQ(written, i >= 10 && i < 246) << i;
    }
    // A second call with the same number merges nothing more.
    calls = 0;
    // The cubes are already down to 236, so the weighing pass is skipped as well, not just the
    // merges.
    opt.CreatePalette(out, nullptr, 236, 20);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(opt.listCount, 236);
}

TEST(OptimizePalette, MergeCostsAboveTwoToThe32OrderCorrectly) {
    // Cells 0 and 2 of red: 7,430,740 pixels each, 34 apart, cost 2^32 + 424
    // (424 if it wrapped).  Cells 13 and 15: one pixel each, cost 800.
    OptimizePalette opt;
    // The cost is n1 * n2 / (n1 + n2) times the squared distance: 3,715,370 * 34 * 34 =
    // 4,294,967,720 for the dark pair and 1/2 * 40 * 40 = 800 for the bright one. Both counts stay
    // below the cube cap.
    opt.AddPicture(0, 0, 0, 7430740);
    opt.AddPicture(34, 0, 0, 7430740);
    opt.AddPicture(215, 255, 255, 1);
    opt.AddPicture(255, 255, 255, 1);
    RGBQUAD out[256] = {};
    // Four cubes and three wanted leave one merge. A cost cut to 32 bits would be 424, below 800,
    // and the dark pair would be merged instead.
    opt.CreatePalette(out, nullptr, 3, 20);
    EXPECT_EQ(CubeOf(opt, 0, 0, 0).count, 7430740u);
    EXPECT_EQ(CubeOf(opt, 2, 0, 0).count, 7430740u);
    // Either cell of the bright pair may survive, so only their sum is checked.
    EXPECT_EQ(CubeOf(opt, 13, 15, 15).count + CubeOf(opt, 15, 15, 15).count, 2u);
    EXPECT_EQ(CubeOf(opt, 0, 0, 0).weight, std::uint64_t{4294967296u} + 424u);
}

TEST(OptimizePalette, ScatteredCubesWithoutNeighboursMergeWithTheNearest) {
    // 216 cubes three cells apart along every axis: none has a neighbour
    // within reach of the offsets.
    OptimizePalette opt;
    // Cells 0, 3, 6, 9, 12 and 15 on each axis give 6 * 6 * 6 = 216 cubes of 2 pixels.
    for (int r = 0; r < 16; r += 3) {
        for (int g = 0; g < 16; g += 3) {
            for (int b = 0; b < 16; b += 3) {
                const PaletteRgb c = CellColour(r, g, b);
                opt.AddPicture(c.r, c.g, c.b, 2);
            }
        }
    }
    RGBQUAD out[256] = {};
    opt.CreatePalette(out, nullptr, 100, 20);
    EXPECT_EQ(opt.listCount, 100);
    EXPECT_EQ(NonEmptyCubes(opt), 100);
    // Merging moves pixels and loses none: 216 * 2 = 432 before and after 116 merges.
    EXPECT_EQ(TotalCount(opt), 432u);
    for (int i = 10; i < 110; ++i) EXPECT_FALSE(SameColour(out[i], {0, 0, 0})) << i;
    EXPECT_TRUE(SameColour(out[110], {0, 0, 0}));
}

TEST(OptimizePalette, SearchesFindExactColoursAndPreferTheLaterCandidateOnTies) {
    OptimizePalette opt;
    opt.AddPicture(100, 100, 100, 5);
    opt.AddPicture(120, 100, 100, 5);
    RGBQUAD out[256] = {};
    // Two cubes are fewer than the 236 wanted, so nothing is merged and both colours stay exact.
    opt.CreatePalette(out, nullptr, 236, 20);
    // The lower cell heads the list and lands at the higher entry.
    ASSERT_TRUE(SameColour(out[11], {100, 100, 100}));
    ASSERT_TRUE(SameColour(out[10], {120, 100, 100}));
    int dist = -1;
    EXPECT_EQ(opt.GetNearestColor(100, 100, 100, &dist), 11);
    EXPECT_EQ(dist, 0);
    // Equally far from both: the list runs 11, 10 and the later one wins.
    EXPECT_EQ(opt.GetNearestColor(110, 100, 100, &dist), 10);
    EXPECT_EQ(dist, 100);
    // Lists are indexed by 256 * red + 16 * green + blue cell; this one exists because the
    // searches above asked for colours in cell 6, 6, 6.
    const auto* list = opt.colorLists[6 * 256 + 6 * 16 + 6];
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count, 2);
    EXPECT_EQ(list->index[0], 11);
    EXPECT_EQ(list->index[1], 10);
}

TEST(OptimizePalette, AddColorLowersTheBoundAndDropsCandidatesBeyondIt) {
    OptimizePalette opt;
    opt.AddPicture(40, 40, 40, 1);  // cell 2
    opt.AddPicture(72, 72, 72, 1);  // cell 4
    RGBQUAD out[256] = {};
    opt.CreatePalette(out, nullptr, 236, 20);
    ASSERT_EQ(opt.listCount, 2);
    int dist = -1;
    // The answer does not matter here: both colours are 3 * 16^2 = 768 away.
    opt.GetNearestColor(56, 56, 56, &dist);  // builds the list of cell 3
    const auto* list = opt.colorLists[3 * 256 + 3 * 16 + 3];
    ASSERT_NE(list, nullptr);
    // Greatest distances to cell 3 (48..63): 3 * 23^2 for 40, 3 * 24^2 for 72.
    EXPECT_EQ(list->bound, 1587);
    EXPECT_EQ(list->count, 2);

    // (56, 56, 56) is at most 3 * 8^2 away from the cell: 40 stays (least
    // distance 3 * 8^2), 72 goes (3 * 9^2); the new entry comes last.
    int count = 2, index = -1;
    // The new entry goes to 10 + count, here 12, and both count and index are updated by
    // reference. Passing the same palette three times just writes the entry three times.
    AddColorHelper(out, out, out, 56, 56, 56, 0, count, &opt, index);
    EXPECT_EQ(index, 12);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(opt.addedCount, 1);
    EXPECT_TRUE(SameColour(opt.addedColors[12], {56, 56, 56}));
    EXPECT_EQ(list->bound, 192);
    // The test for dropping is strict: 40 has a least distance of exactly 192, equal to the new
    // bound, and stays, while 72 at 243 goes.
    ASSERT_EQ(list->count, 2);
    EXPECT_TRUE(SameColour(out[list->index[0]], {40, 40, 40}));
    EXPECT_EQ(list->index[1], 12);
    EXPECT_EQ(opt.GetNearestColor(56, 56, 56, &dist), 12);
    EXPECT_EQ(dist, 0);
    // Lists built later do not consider added colours.
    EXPECT_EQ(opt.GetNearestColor(52, 52, 44, &dist), 11);
}

TEST(OptimizePalette, ADeviceLendsItsReservedEntriesToPaletteAndSearches) {
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    PALETTEENTRY system[256] = {};
    ASSERT_EQ(GetSystemPaletteEntries(dc, 0, 256, system), 256u);
    OptimizePalette opt;
    opt.AddPicture(100, 150, 200, 3);
    RGBQUAD out[256] = {};
    opt.CreatePalette(out, dc, 236, 20);
    // These are the outer and inner limits of the two device blocks, 0..9 and 246..255, half of
    // the 20 reserved entries at each end.
    for (int j : {0, 9, 246, 255}) {
        EXPECT_TRUE(SameColour(out[j], {system[j].peRed, system[j].peGreen, system[j].peBlue})) << j;
    }
    EXPECT_TRUE(SameColour(out[10], {100, 150, 200}));
    int dist = -1;
    EXPECT_EQ(opt.GetNearestColor(system[255].peRed, system[255].peGreen, system[255].peBlue, &dist), 255);
    EXPECT_EQ(dist, 0);
    EXPECT_EQ(opt.GetNearestColor(system[1].peRed, system[1].peGreen, system[1].peBlue, &dist), 1);
    EXPECT_EQ(opt.GetNearestColor(101, 150, 200, &dist), 10);
    DeleteDC(dc);
}

TEST(OptimizePalette, AddColorHelperFillsThreePalettesAndStopsAtTheTableEnd) {
    OptimizePalette opt;
    opt.AddPicture(1, 2, 3, 1);
    RGBQUAD a[256] = {}, b[256] = {}, c[256] = {};
    opt.CreatePalette(a, nullptr, 236, 20);
    int count = 5, index = -1;
    AddColorHelper(a, b, c, 9, 8, 7, 0, count, &opt, index);
    // The count of 5 puts the colour at entry 10 + 5 = 15 in all three palettes.
    EXPECT_EQ(index, 15);
    for (const RGBQUAD* pal : {a, b, c}) EXPECT_TRUE(SameColour(pal[15], {9, 8, 7}));
    // The highest count that still works is 245, which fills entry 255. When full, the helper
    // leaves count, index and the number of added colours as they were.
    count = 246;  // entry 256 does not exist
    AddColorHelper(a, b, c, 9, 8, 7, 0, count, &opt, index);
    EXPECT_EQ(count, 246);
    EXPECT_EQ(index, 15);
    EXPECT_EQ(opt.addedCount, 1);
}

TEST(OptimizePalette, CancelledPictureWritesNoPalette) {
    auto pic = MakePaletteDib(4, 8, [](int x, int row) { return PaletteRgb{x * 60, row * 30, 0}; });
    RGBQUAD out[256];
    std::memset(out, 0x55, sizeof out);
    // A lambda without captures converts to the plain function pointer the constructor takes; the
    // value 1 asks it to stop.
    auto stop = [](void*, int, int) { return 1; };
    OptimizePalette opt(pic.get(), out, 236, stop, nullptr, nullptr, 20);
    EXPECT_TRUE(opt.cancelled);
    EXPECT_EQ(opt.listCount, -1);
    // The filler byte is still there, so cancelling leaves the caller's palette untouched, without
    // even clearing it.
    EXPECT_EQ(out[10].rgbRed, 0x55);
    // Only the first row was counted.
    EXPECT_EQ(TotalCount(opt), 4u);
}

TEST(OptimizePalette, NearestColorUsingPaletteMapsEveryPixel) {
    HGLOBAL src = CreateDIBTrueColor(3, 2);
    ASSERT_NE(src, nullptr);
    {
        auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(src));
        BYTE* bits = reinterpret_cast<BYTE*>(header) + 40;
        const PaletteRgb colours[2][3] = {{{250, 0, 0}, {0, 250, 0}, {0, 0, 250}},  // memory row 0 (bottom)
                                          {{250, 0, 0}, {245, 5, 0}, {0, 0, 250}}};
        for (int row = 0; row < 2; ++row) {
            for (int x = 0; x < 3; ++x) {
                // The row stride is 12, 9 colour bytes padded to a multiple of 4, and the bytes of
                // a pixel run blue, green, red.
                BYTE* p = bits + row * 12 + x * 3;
                p[0] = static_cast<BYTE>(colours[row][x].b);
                p[1] = static_cast<BYTE>(colours[row][x].g);
                p[2] = static_cast<BYTE>(colours[row][x].r);
            }
        }
        GlobalUnlock(src);
    }
    OptimizePalette opt;
    opt.AddPicture(250, 0, 0, 3);
    opt.AddPicture(0, 250, 0, 1);
    opt.AddPicture(0, 0, 250, 2);
    // CreatePalette is not called here; the function has the optimiser build the palette from the
    // colours gathered so far. It returns a new global block, and the source remains for the
    // caller to free.
    HGLOBAL dst = NearestColorUsingPalette(src, &opt);
    ASSERT_NE(dst, nullptr);
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(dst));
    EXPECT_EQ(header->biBitCount, 8);
    const auto* colours = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<BYTE*>(header) + 40);
    // The pixels follow the 40-byte header and 256 palette entries of 4 bytes.
    const BYTE* bits = reinterpret_cast<BYTE*>(header) + 40 + 1024;
    const PaletteRgb expected[2][3] = {{{250, 0, 0}, {0, 250, 0}, {0, 0, 250}},
                                       {{250, 0, 0}, {250, 0, 0}, {0, 0, 250}}};
    for (int row = 0; row < 2; ++row) {
        for (int x = 0; x < 3; ++x) {
            // Three indices are padded to a row of 4 bytes. The three colours occupy entries 10 to
            // 12, and the pixel 245, 5, 0 goes to 250, 0, 0, at a squared distance of 25 + 25 =
            // 50.
            const int index = bits[row * 4 + x];
            EXPECT_GE(index, 10);
            EXPECT_LT(index, 13);
            EXPECT_TRUE(SameColour(colours[index], expected[row][x])) << row << "," << x;
        }
    }
    EXPECT_TRUE(SameColour(colours[0], {0, 0, 0}));
    GlobalUnlock(dst);
    GlobalFree(dst);
    GlobalFree(src);
}

}  // namespace
