/*
 * Checks the two standard 256-colour tables entry by entry, then the making of a GDI palette from
 * a packed DIB. Both table builders fill the same buffer, so a pointer from an earlier call shows
 * the later table, and entries have to be checked before the other builder runs. The palette tests
 * build their DIB with GlobalDib and look at the palette's entries, the header's colour count and
 * the message box shown on failure.
 */
#include <gtest/gtest.h>

#include "Platform/gdi/Gdi.h"
#include "Platform/ui/MessageBox.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "VodororDLL/pictures/palettes/StandardPalettes.h"
#include "tests/VodororDLL/pictures/palettes/GlobalDib.h"

namespace {

struct Entry {
    int index;
    BYTE red, green, blue;
};

void ExpectEntries(const RGBQUAD* palette, std::initializer_list<Entry> entries) {
    for (const Entry& e : entries) {
        const RGBQUAD& got = palette[e.index];
        EXPECT_EQ(got.rgbRed, e.red) << "entry " << e.index;
        EXPECT_EQ(got.rgbGreen, e.green) << "entry " << e.index;
        EXPECT_EQ(got.rgbBlue, e.blue) << "entry " << e.index;
    }
}

void ExpectBlack(const RGBQUAD* palette, int from, int to) {
    // Both ends are included; the reserved byte is not looked at.
    for (int i = from; i <= to; ++i) ExpectEntries(palette, {{i, 0, 0, 0}});
}

TEST(StandardPalettes, StandardLayoutIsTheCubeAndTheFixedColours) {
    const RGBQUAD* palette = CreateStandardPalette();
    // The cube index is 20 + 36 r + 6 b + g with levels 51 apart, so green moves fastest: r = 2, b
    // = 3, g = 4 is entry 114 with 102, 204, 153. The cube ends at 20 + 215 = 235.
    ExpectEntries(palette, {{20, 0, 0, 0},
                            {21, 0, 51, 0},
                            {26, 0, 0, 51},
                            {56, 51, 0, 0},
                            {20 + 36 * 2 + 6 * 3 + 4, 102, 204, 153},
                            {235, 255, 255, 255},
                            {240, 0, 0, 0},
                            {241, 192, 0, 0},
                            {245, 192, 0, 170},
                            {247, 128, 128, 128},
                            {253, 255, 0, 255},
                            {255, 255, 255, 255}});
    ExpectBlack(palette, 0, 19);
    ExpectBlack(palette, 236, 239);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(palette[i].rgbReserved, 0) << i;
}

TEST(StandardPalettes, Layout555IsTheSmallerCubeOnly) {
    const RGBQUAD* standard = CreateStandardPalette();
    const RGBQUAD* palette = CreateStandardPalette555();
    // One buffer: the earlier result now reads the 555 entries.
    EXPECT_EQ(standard, palette);
    // Five levels a channel give the index 20 + 25 r + 5 b + g, which ends at 20 + 124 = 144.
    ExpectEntries(palette, {{20, 0, 0, 0}, {21, 0, 64, 0}, {25, 0, 0, 64}, {45, 64, 0, 0}, {144, 255, 255, 255}});
    ExpectBlack(palette, 0, 19);
    ExpectBlack(palette, 145, 255);
    // And back: the standard builder clears what the 555 one left.
    ExpectEntries(CreateStandardPalette(), {{21, 0, 51, 0}, {236, 0, 0, 0}});
}

TEST(StandardPalettes, GetPaletteFillsInAZeroCountOnlyForTheCall) {
    GlobalDib dib(8, 4, 2, 0, 256);
    {
        auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib.Handle()));
        // RGBQUAD starts with blue, so this is red 1, green 2, blue 3.
        reinterpret_cast<RGBQUAD*>(header + 1)[200] = RGBQUAD{3, 2, 1, 0};
        GlobalUnlock(dib.Handle());
    }
    HPALETTE palette = GetPalette(dib.Handle());
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 256u);
    PALETTEENTRY entry{};
    GetPaletteEntries(palette, 200, 1, &entry);
    EXPECT_EQ(entry.peRed, 1);
    EXPECT_EQ(entry.peBlue, 3);
    EXPECT_EQ(dib.ClrUsed(), 0u);
    DeleteObject(palette);
}

TEST(StandardPalettes, GetPaletteReportsAPaletteThatCannotBeMade) {
    platform::RecordingMessageBoxes boxes;
    platform::ScopedMessageBoxBackend scoped(&boxes);
    // 16 bits imply 65536 table entries, more than the block holds.
    GlobalDib dib(16, 2, 2, 0, 0);
    EXPECT_EQ(GetPalette(dib.Handle()), nullptr);
    EXPECT_EQ(dib.ClrUsed(), 0u);
    // Fatal on failure, because the checks below index the first box.
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Can't create palette");
    EXPECT_EQ(boxes.Shown()[0].caption, "Error");
    EXPECT_EQ(boxes.Shown()[0].type & MB_ICONMASK, MB_ICONERROR);
}

}  // namespace
