/*
 * These tests wrap bitmaps held in global memory blocks in a cacheDDB and check its pixel access,
 * colour table edits and nearest-colour searches. GlobalDib gives direct access to the header,
 * table and rows, so what is written through the cache can be checked in the raw memory and the
 * other way round. A cacheDDB keeps the block locked and may alter the header's colour count until
 * its destructor runs, so it matters where each one goes out of scope. Usage marks, the permission
 * to grow and the search memo carry over from call to call, which makes the order of calls within
 * a test significant.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/gdi/Gdi.h"
#include "VodororDLL/pictures/palettes/CacheDDB.h"
#include "VodororDLL/pictures/palettes/StandardPalettes.h"
#include "tests/VodororDLL/pictures/palettes/GlobalDib.h"

namespace {

// RGBQUAD stores blue first and COLORREF keeps red in its low byte, so the entry is rebuilt with
// RGB before comparing. Braced RGBQUAD values in these tests therefore read blue, green, red.
bool SameEntryColour(const RGBQUAD& entry, COLORREF c) { return RGB(entry.rgbRed, entry.rgbGreen, entry.rgbBlue) == c; }

// Table entry i is the grey (i, i, i).
void GreyTable(GlobalDib& dib, int entries) {
    for (int i = 0; i < entries; ++i) dib.Table()[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
}

// A count of zero stands for the full table of the depth: 256 entries at 8 bits, 16 at 4 bits, and
// none at 24 bits, where no palette is made either. An explicit 200 is left as it is.
TEST(CacheDDB, FillsInAZeroColourCountWhileItLives) {
    struct Case {
        int bits;
        DWORD clrUsed;
        int tableEntries;
        DWORD whileCached;
    };
    for (const Case& c : {Case{8, 0, 256, 256}, Case{8, 200, 200, 200}, Case{4, 0, 16, 16}, Case{24, 0, 0, 0}}) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, count " + std::to_string(c.clrUsed));
        GlobalDib dib(c.bits, 5, 3, c.clrUsed, c.tableEntries);
        {
            cacheDDB cache(dib.Handle());
            ASSERT_FALSE(cache.lockFailed);
            EXPECT_EQ(cache.header->biClrUsed, c.whileCached);
            EXPECT_EQ(cache.numColors, static_cast<int>(c.whileCached));
            EXPECT_EQ(cache.bits, reinterpret_cast<BYTE*>(dib.Table() + c.tableEntries));
            EXPECT_EQ(cache.hPal == nullptr, c.bits == 24);
        }
        // The inner scope has ended, so the destructor must have put the original count back, for
        // example 0 where the cache showed 256.
        EXPECT_EQ(dib.ClrUsed(), c.clrUsed);
        // The block is unlocked again: it can be resized.
        EXPECT_NE(GlobalReAlloc(dib.Handle(), GlobalSize(dib.Handle()) + 4, 0), nullptr);
    }
}

TEST(CacheDDB, RefusesABlockThatDoesNotHoldItsDib) {
    EXPECT_TRUE(cacheDDB(nullptr).lockFailed);
    // 8 bits with a 256-entry table, but the block has room for 16.
    GlobalDib shortTable(8, 4, 4, 0, 16);
    // The temporary cache ends with the statement. A zero count at 8 bits calls for 256 * 4 = 1024
    // bytes of table, far more than the 16 entries and 16 pixels given here.
    EXPECT_TRUE(cacheDDB(shortTable.Handle()).lockFailed);
    // A refused block keeps its header as it was, including the zero count.
    EXPECT_EQ(shortTable.ClrUsed(), 0u);
    GlobalDib tooHigh(24, 4, 4, 0, 0);
    // Rows of four 24-bit pixels take 12 bytes; the header now claims five of them, 60 bytes, in a
    // block made for 48.
    tooHigh.Header()->biHeight = 5;
    EXPECT_TRUE(cacheDDB(tooHigh.Handle()).lockFailed);
    EXPECT_NE(GlobalReAlloc(tooHigh.Handle(), 8, 0), nullptr);  // unlocked
}

TEST(CacheDDB, PutPixelGrowsTheTableIntoTheHighestFreeEntry) {
    const COLORREF known = RGB(7, 7, 7);
    const COLORREF newA = RGB(10, 200, 30);
    const COLORREF newB = RGB(250, 0, 90);
    struct Case {
        const char* name;
        DWORD clrUsed;
        int entries;
        int usedUpTo;             // pixels use indices 0..usedUpTo
        int firstNew, secondNew;  // entries taken, or -1: nearest index, growth off
    };
    for (const Case& c :
         {Case{"256 entries, index 0 used", 0, 256, 0, 254, 253}, Case{"16 entries", 16, 16, 0, 15, 14},
          Case{"16 entries, 0..14 used", 16, 16, 14, 15, -1}, Case{"full table", 0, 256, 255, -1, -1}}) {
        SCOPED_TRACE(c.name);
        GlobalDib dib(8, 16, 16, c.clrUsed, c.entries);
        GreyTable(dib, c.entries);
        // Spreads the used indices over the rows, 16 to each: index 20 goes to row 1, column 4.
        // All 256 pixels are needed to use up a full table.
        for (int k = 0; k <= c.usedUpTo; ++k) dib.Row(k / 16, c.entries)[k % 16] = BYTE(k);
        cacheDDB cache(dib.Handle());
        ASSERT_FALSE(cache.lockFailed);

        cache.PutPixel(0, 15, known);
        EXPECT_EQ(*cache.GetPPixel(0, 15), 7);
        // An exact match reuses entry 7 without marking it, so the mark still tells whether the
        // image held that index when the cache was made.
        EXPECT_EQ(cache.colorUsed[7], c.usedUpTo >= 7 ? 1 : 0);
        EXPECT_EQ(cache.mayGrow, 1);

        int step = 0;
        // Both colours go to the same pixel, yet the second takes a further entry, 253 after 254:
        // overwriting a pixel does not free the entry it used. In the third case newA takes 15,
        // the last free entry, and newB has to make do with the nearest index.
        for (const auto& [colour, expected] : {std::pair{newA, c.firstNew}, std::pair{newB, c.secondNew}}) {
            SCOPED_TRACE(step++);
            // Read anew in each step, because the first colour may have taken this very entry.
            const RGBQUAD before = dib.Table()[c.entries - 1];
            cache.PutPixel(1, 15, colour);
            if (expected >= 0) {
                EXPECT_EQ(*cache.GetPPixel(1, 15), expected);
                EXPECT_TRUE(SameEntryColour(dib.Table()[expected], colour));
                EXPECT_EQ(cache.colorUsed[expected], 1 + (expected <= c.usedUpTo ? 1 : 0));
                EXPECT_EQ(cache.GetPixel(1, 15), colour);
            } else {
                EXPECT_EQ(cache.mayGrow, 0);
                EXPECT_EQ(*cache.GetPPixel(1, 15), GetNearestPaletteIndex(cache.hPal, colour));
                EXPECT_EQ(dib.Table()[c.entries - 1].rgbRed, before.rgbRed);
            }
        }
    }
}

TEST(CacheDDB, NearestColourByPaletteLeavesTheTableAlone) {
    GlobalDib dib(4, 3, 1, 0, 16);
    GreyTable(dib, 16);
    dib.Table()[9] = RGBQUAD{0, 0, 200, 0};
    cacheDDB cache(dib.Handle());
    // Entry 9 holds red 200, the nearest to red 190 among the greys. At 4 bits PutPixel settles
    // for it as well, without claiming an entry, as the unchanged entry 15 shows below.
    EXPECT_EQ(cache.PutPixelNearestCol(1, 0, RGB(190, 10, 0)), 9);
    cache.PutPixel(2, 0, RGB(255, 0, 0));
    // The short argument selects the overload that stores an index directly, without a colour
    // search.
    cache.PutPixel(0, 0, short{5});
    // Two pixels share a byte, the left one in the high half: indices 5 and 9 give 0x59, and the
    // third pixel, 9, gives 0x90.
    EXPECT_EQ(dib.Row(0, 16)[0], 0x59);
    EXPECT_EQ(dib.Row(0, 16)[1], 0x90);
    EXPECT_EQ(cache.GetPixel(2, 0), RGB(200, 0, 0));
    EXPECT_TRUE(SameEntryColour(dib.Table()[15], RGB(15, 15, 15)));
}

TEST(CacheDDB, SemiOptimisedSearchesUseTheStandardLayouts) {
    GlobalDib dib(8, 1, 1, 0, 256);
    cacheDDB cache(dib.Handle());
    RGBQUAD standard[256];
    std::copy_n(CreateStandardPalette(), 256, standard);
    struct Case {
        int r, g, b, expected;
    };
    cache.SetSemiPalette(standard);
    // A cube index is 20 + 36 * red + 6 * blue + green, with levels 51 apart. For (26, 77, 128)
    // the levels are 1, 2 and 3, which gives 20 + 36 + 18 + 2 = 76. For (190, 0, 168) the cube
    // offers (204, 0, 153), but the fixed entry 245, (192, 0, 170), is closer and wins.
    for (const Case& c : {Case{255, 255, 255, 235},          // the guess; 255 is no nearer
                          Case{255, 0, 255, 20 + 180 + 30},  // equal to 253: the guess wins
                          Case{130, 130, 130, 247},          // a fixed grey beats the cube
                          Case{190, 0, 168, 245}, Case{0, 0, 0, 20}, Case{26, 77, 128, 20 + 36 * 1 + 6 * 3 + 2}}) {
        EXPECT_EQ(cacheDDB::staticGetNearestColorSemiopt(c.r, c.g, c.b, standard), c.expected)
            << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(cache.GetNearestColorSemiopt(c.r, c.g, c.b), c.expected);
    }
    cache.SetSemiPalette(CreateStandardPalette555());
    // Five levels per channel give 20 + 25 * red + 5 * blue + green, so white is 20 + 100 + 20 + 4
    // = 144. Red 224 goes to 192 although 255 is nearer by one, and blue 160, halfway between 128
    // and 192, goes to the lower.
    for (const Case& c : {Case{224, 0, 0, 20 + 25 * 3},  // level 192, not 255
                          Case{255, 255, 255, 144}, Case{33, 95, 160, 20 + 25 * 1 + 5 * 2 + 1}}) {
        EXPECT_EQ(cache.GetNearestColorSemiopt555(c.r, c.g, c.b), c.expected) << c.r << "," << c.g << "," << c.b;
    }
    // The weights stop growing at a difference of 100.
    EXPECT_EQ(cacheDDB::_weights[255 + 99], 9801);
    // The index is the signed difference plus 255, so negative differences need no special case.
    // The entry is the square, 99 * 99 = 9801, held at 10000 from 100 on.
    EXPECT_EQ(cacheDDB::_weights[255 - 101], 10000);
    EXPECT_EQ(cacheDDB::_weights[0], 10000);
}

TEST(CacheDDB, NearestColourSearchesOnceThenAnswersFromItsMemo) {
    GlobalDib dib(8, 1, 1, 4, 4);
    dib.Table()[0] = RGBQUAD{255, 255, 255, 0};
    dib.Table()[1] = RGBQUAD{0, 0, 250, 0};
    dib.Table()[2] = RGBQUAD{0, 0, 250, 0};
    dib.Table()[3] = RGBQUAD{0, 0, 0, 0};
    cacheDDB cache(dib.Handle());
    // Black is the value 0, which a zero-filled memo would seem to hold already; the white entry 0
    // would expose such a false hit.
    EXPECT_EQ(cache.GetNearestColor(RGB(0, 0, 0)), 3);    // no memo for a new cache
    EXPECT_EQ(cache.GetNearestColor(RGB(255, 1, 1)), 1);  // ties keep the lower index
    cache.ModifyPalette(1, 0, 0, 0);
    EXPECT_EQ(cache.GetNearestColor(RGB(255, 1, 1)), 1);  // the memo outlives table edits
    // A colour not asked for before is searched in the edited table. Entry 1 is black by now, so 2
    // is the nearest red.
    EXPECT_EQ(cache.GetNearestColor(RGB(254, 0, 0)), 2);
}

TEST(CacheDDB, TableEdits) {
    GlobalDib dib(8, 2, 2, 0, 256);
    cacheDDB cache(dib.Handle());
    cache.SetGrayScalePalette(4);
    // The step is 256 / 4 = 64, so the last grey is 192 and not 255; entries past the requested
    // four are left alone.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(SameEntryColour(dib.Table()[i], RGB(64 * i, 64 * i, 64 * i))) << i;
    EXPECT_TRUE(SameEntryColour(dib.Table()[4], 0));

    cache.SetRainbowPalette555();
    // Entry 45 is 20 + 25 * 1, red level 1 in the layout that the 555 search assumes.
    EXPECT_TRUE(SameEntryColour(dib.Table()[45], RGB(64, 0, 0)));
    cache.SetRainbowPalette();
    EXPECT_TRUE(SameEntryColour(dib.Table()[245], RGB(192, 0, 170)));
}

TEST(CacheDDB, SystemColoursSharingAnEntryLeaveTheLaterOne) {
    GlobalDib dib(8, 2, 2, 7, 7);
    // Entry 1 is the nearest to silver and grey; blue, yellow and olive are
    // there exactly; red and maroon share entry 2, lime and green entry 3.
    const RGBQUAD table[7] = {{0, 0, 0, 0},   {160, 160, 160, 0}, {0, 0, 255, 0},  {0, 255, 0, 0},
                              {255, 0, 0, 0}, {0, 255, 255, 0},   {0, 128, 128, 0}};
    std::copy_n(table, 7, dib.Table());
    cacheDDB cache(dib.Handle());
    cache.AddSystemPalette();
    EXPECT_TRUE(SameEntryColour(dib.Table()[1], RGB(128, 128, 128)));
    EXPECT_TRUE(SameEntryColour(dib.Table()[2], RGB(128, 0, 0)));
    EXPECT_TRUE(SameEntryColour(dib.Table()[3], RGB(0, 128, 0)));
    // The palette was rebuilt from the table.
    EXPECT_EQ(GetNearestPaletteIndex(cache.hPal, RGB(128, 0, 0)), 2u);
}

TEST(CacheDDB, LinesReadEveryDepthAsBlueGreenRed) {
    GlobalDib four(4, 3, 2, 0, 16);
    four.Table()[1] = RGBQUAD{1, 2, 3, 0};
    four.Table()[2] = RGBQUAD{4, 5, 6, 0};
    // The high half is the left pixel, so this row reads entries 1, 2 and 0 and yields the same
    // bytes as the 24-bit row below.
    four.Row(1, 16)[0] = 0x12;
    GlobalDib deep(24, 3, 2, 0, 0);
    const BYTE pixels[9] = {1, 2, 3, 4, 5, 6, 0, 0, 0};
    std::copy_n(pixels, 9, deep.Row(1, 0));
    for (GlobalDib* dib : {&four, &deep}) {
        cacheDDB cache(dib->Handle());
        char line[9] = {};
        cache.GetLine(1, line, 2);  // two pixels only
        EXPECT_EQ(std::string(line, 9), std::string("\1\2\3\4\5\6\0\0\0", 9));
        char red[4] = {9, 9, 9, 9}, green[4] = {}, blue[4] = {};
        // Four pixels are asked for but the row has three, so red[3] keeps its 9, written as octal
        // 11 below.
        cache.GetLine(1, red, green, blue, 4);  // no further than the width
        EXPECT_EQ(std::string(red, 4), std::string("\3\6\0\11", 4));
        EXPECT_EQ(std::string(blue, 3), std::string("\1\4\0", 3));
    }
}

TEST(CacheDDB, MergeCopiesWhatFitsAndSkipsTheKey) {
    GlobalDib source(24, 3, 2, 0, 0);
    GlobalDib target(24, 4, 3, 0, 0);
    cacheDDB src(source.Handle());
    cacheDDB dst(target.Handle());
    const COLORREF key = RGB(1, 2, 3);
    for (int y = 0; y < 2; ++y) {
        // The colours encode the source position, so a copied pixel shows where it came from: (21,
        // 11, 7) is x = 2, y = 1.
        for (int x = 0; x < 3; ++x) src.PutPixel(x, y, RGB(10 * x + 1, 10 * y + 1, 7));
    }
    src.PutPixel(0, 1, key);

    // Source column 2 would land in column 4 of a target four wide, so two columns are copied into
    // columns 2 and 3. The key at source (0, 1) leaves target (2, 2) as it was.
    dst.Merge(&src, 2, 1, key);
    EXPECT_EQ(dst.GetPixel(2, 1), RGB(1, 1, 7));
    EXPECT_EQ(dst.GetPixel(3, 1), RGB(11, 1, 7));
    EXPECT_EQ(dst.GetPixel(2, 2), RGB(0, 0, 0));  // the key colour
    EXPECT_EQ(dst.GetPixel(3, 2), RGB(11, 11, 7));
    EXPECT_EQ(dst.GetPixel(1, 1), RGB(0, 0, 0));

    // Negative offsets drop the rows and columns that fall outside.
    dst.Merge(&src, -2, -1);
    // Source (2, 1) moves to (0, 0). Target (1, 0) would need source column 3, which does not
    // exist, so it stays black.
    EXPECT_EQ(dst.GetPixel(0, 0), RGB(21, 11, 7));
    EXPECT_EQ(dst.GetPixel(1, 0), RGB(0, 0, 0));
}

}  // namespace
