/*
 * Checks drawing of device-independent bitmaps and their conversion to and from palettes. The
 * drawing tests paint small pictures with one colour per row onto a memory DC and read single
 * pixels back, so a shifted or flipped row shows at once. The palette tests compare raw table and
 * pixel bytes, where DIB tables run blue, green, red and palette entries red, green, blue. DIB
 * rows are stored bottom row first while DC row 0 is the top, and both halves depend on that.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Platform/gdi/Gdi.h"
#include "Sources/Dib.h"
#include "tests/Sources/support/TestDibs.h"

namespace {

using ByteVector = std::vector<BYTE>;
using dibtest::DibPtr;
using dibtest::MakeDib;

// A memory DC over a 24-bit DIB section, every pixel one colour.
class MemoryTarget {
public:
    // The fill needs at least three bytes, since the loop copies that many into each pixel.
    MemoryTarget(int width, int height, ByteVector fill) : width_(width), height_(height) {
        dc_ = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        // The positive height makes a bottom-up section, so the first row in memory is the lowest
        // on the DC; Pixel turns the row number round for that reason.
        info.bmiHeader = BITMAPINFOHEADER{static_cast<DWORD>(sizeof(BITMAPINFOHEADER)), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        section_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        bits_ = static_cast<BYTE*>(bits);
        // The bitmap selected before is kept because the destructor must put it back: a bitmap
        // cannot be deleted while it is selected into a DC.
        previous_ = SelectObject(dc_, section_);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) std::memcpy(Pixel(x, y), fill.data(), 3);
        }
    }
    ~MemoryTarget() {
        SelectObject(dc_, previous_);
        DeleteObject(section_);
        DeleteDC(dc_);
    }
    MemoryTarget(const MemoryTarget&) = delete;
    MemoryTarget& operator=(const MemoryTarget&) = delete;

    HDC dc() const { return dc_; }
    // Blue, green, red of the pixel in DC coordinates (row 0 at the top).
    BYTE* Pixel(int x, int y) { return bits_ + (height_ - 1 - y) * RowSize() + 3 * x; }
    ByteVector At(int x, int y) { return ByteVector(Pixel(x, y), Pixel(x, y) + 3); }

private:
    // DIB rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and occupy 16, 2
    // pixels take 6 and occupy 8.
    int RowSize() const { return (width_ * 3 + 3) & ~3; }

    int width_, height_;
    HDC dc_;
    HBITMAP section_;
    HGDIOBJ previous_;
    BYTE* bits_ = nullptr;
};

const ByteVector kBackground = {10, 20, 30};
const ByteVector kLow = {200, 100, 50};  // the picture's bottom row
const ByteVector kHigh = {0, 0, 250};    // its top row

// A 4 x 2 picture, one colour per row, and its mask.
DibPtr Picture() {
    // The row that goes in first is the bottom one. Four pixels of three bytes make 12, already a
    // multiple of four, so no padding has to be added.
    ByteVector pixels;
    for (const ByteVector* row : {&kLow, &kHigh}) {
        for (int x = 0; x < 4; ++x) pixels.insert(pixels.end(), row->begin(), row->end());
    }
    return MakeDib(24, 4, 2, pixels);
}

TEST(DIBDrawWithMask, ComposesPictureAndBackgroundThroughTheMask) {
    DibPtr picture = Picture();
    // Mask 0 shows the picture, 255 the background and 128 a mixture. The first four values belong
    // to the bottom row, the last four to the top row.
    DibPtr mask = MakeDib(8, 4, 2, {0, 0, 255, 128, 0, 128, 0, 255});

    MemoryTarget blended(5, 2, kBackground);
    // Columns 1 to 3 of the picture at DC column 1; the width is cut to them.
    DIBDrawWithMask(blended.dc(), picture.get(), mask.get(), 1, 0, 10, 2, 1, 0, 0);
    // At mask 128 the picture counts 127 parts and the background 128 of 255, rounded down: blue
    // is (25400 + 1280) / 255 = 104. The whole colour is 104, 59, 39.
    const ByteVector lowHalf = {(200 * 127 + 10 * 128) / 255, (100 * 127 + 20 * 128) / 255,
                                (50 * 127 + 30 * 128) / 255};
    const ByteVector highHalf = {10 * 128 / 255, 20 * 128 / 255, (250 * 127 + 30 * 128) / 255};
    // DC row 1 shows the picture's bottom row.
    EXPECT_EQ(blended.At(1, 1), kLow);
    // DC column 2 shows source column 2, whose mask in the bottom row is 255.
    EXPECT_EQ(blended.At(2, 1), kBackground);
    EXPECT_EQ(blended.At(3, 1), lowHalf);
    EXPECT_EQ(blended.At(1, 0), highHalf);
    EXPECT_EQ(blended.At(2, 0), kHigh);
    EXPECT_EQ(blended.At(3, 0), kBackground);
    // Column 0 lies left of the drawn area. Column 4 lies inside the requested width of 10, but
    // the picture has just three columns left from source column 1.
    for (int y : {0, 1}) {
        EXPECT_EQ(blended.At(0, y), kBackground);
        EXPECT_EQ(blended.At(4, y), kBackground);
    }

    // With the flag, partial transparency keeps the background too.
    MemoryTarget kept(3, 2, kBackground);
    // The source again starts at column 1, so DC column 2 shows column 3 with mask 128. That pixel
    // was mixed before and now stays background; pixels with mask 0 are still drawn.
    DIBDrawWithMask(kept.dc(), picture.get(), mask.get(), 0, 0, 3, 2, 1, 0, 1);
    EXPECT_EQ(kept.At(0, 1), kLow);
    EXPECT_EQ(kept.At(2, 1), kBackground);
    EXPECT_EQ(kept.At(0, 0), kBackground);
    EXPECT_EQ(kept.At(1, 0), kHigh);

    // Without a mask the picture is opaque.
    MemoryTarget opaque(2, 2, kBackground);
    DIBDrawWithMask(opaque.dc(), picture.get(), nullptr, 0, 0, 2, 2, 0, 0, 0);
    EXPECT_EQ(opaque.At(1, 1), kLow);
    EXPECT_EQ(opaque.At(1, 0), kHigh);

    // A mask of another depth, or a source column outside, draws nothing.
    DibPtr wrongMask(DibCreate(24, 4, 2));
    DIBDrawWithMask(opaque.dc(), picture.get(), wrongMask.get(), 0, 0, 2, 2, 0, 0, 0);
    // Source column 2 is the first one past a picture two pixels wide. The picture is black, so
    // drawing it would change the colour checked below.
    DIBDrawWithMask(opaque.dc(), MakeDib(24, 2, 2, ByteVector(16, 0)).get(), nullptr, 0, 0, 2, 2, 2, 0, 0);
    EXPECT_EQ(opaque.At(0, 0), kHigh);
    // A missing picture must be accepted without a crash.
    DIBDrawWithMask(opaque.dc(), nullptr, nullptr, 0, 0, 2, 2, 0, 0, 0);
}

TEST(DIBPaint, DrawsTheDibAtItsPlace) {
    MemoryTarget target(4, 3, kBackground);
    DibPtr picture = Picture();
    // The answer is the number of rows drawn. At y 1 the two rows cover DC rows 1 and 2, with the
    // bottom row of the picture in row 2, and row 0 stays as it was.
    EXPECT_EQ(DIBPaint(picture.get(), target.dc(), 0, 1), 2);
    EXPECT_EQ(target.At(3, 2), kLow);
    EXPECT_EQ(target.At(3, 1), kHigh);
    EXPECT_EQ(target.At(3, 0), kBackground);
    EXPECT_EQ(DIBPaint(nullptr, target.dc(), 0, 0), 0);
}

std::vector<PALETTEENTRY> EntriesOf(HPALETTE palette) {
    // Called without a buffer, GetPaletteEntries answers how many entries there are; the second
    // call fetches them.
    std::vector<PALETTEENTRY> entries(GetPaletteEntries(palette, 0, 0, nullptr));
    GetPaletteEntries(palette, 0, static_cast<UINT>(entries.size()), entries.data());
    return entries;
}

ByteVector Flatten(const std::vector<PALETTEENTRY>& entries) {
    ByteVector out;
    for (const PALETTEENTRY& e : entries) out.insert(out.end(), {e.peRed, e.peGreen, e.peBlue, e.peFlags});
    return out;
}

// Colours as RGBQUAD bytes (blue, green, red, 0): near red, near blue, near white.
const ByteVector kColors = {0, 0, 250, 0, 240, 0, 0, 0, 250, 250, 250, 0};

HPALETTE MakePalette(const std::vector<PALETTEENTRY>& entries) {
    // LOGPALETTE already contains one entry, so the block has room for one more than is used.
    std::vector<BYTE> block(sizeof(LOGPALETTE) + entries.size() * sizeof(PALETTEENTRY));
    auto* logical = reinterpret_cast<LOGPALETTE*>(block.data());
    logical->palVersion = 0x300;
    logical->palNumEntries = static_cast<WORD>(entries.size());
    std::memcpy(logical->palPalEntry, entries.data(), entries.size() * sizeof(PALETTEENTRY));
    return CreatePalette(logical);
}

TEST(MakeDIBPalette, TakesTheColourTableOrTheDefaultPalette) {
    DibPtr dib = MakeDib(8, 1, 1, {0}, kColors);
    HPALETTE palette = MakeDIBPalette(dib.get());
    ASSERT_NE(palette, nullptr);
    // The order turns round on the way: the table bytes 0, 0, 250 (blue, green, red) become the
    // entry 250, 0, 0 (red, green, blue).
    EXPECT_EQ(Flatten(EntriesOf(palette)), (ByteVector{250, 0, 0, 0, 0, 0, 240, 0, 250, 250, 250, 0}));
    DeleteObject(palette);

    // With no colours declared the table is passed over. The result has 256 entries and begins
    // with the stock palette's; how the rest is filled is not checked.
    dib->biClrUsed = 0;
    palette = MakeDIBPalette(dib.get());
    ASSERT_NE(palette, nullptr);
    const auto entries = EntriesOf(palette);
    const auto defaults = EntriesOf(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)));
    ASSERT_EQ(entries.size(), 256u);
    EXPECT_EQ(Flatten(std::vector<PALETTEENTRY>(entries.begin(), entries.begin() + defaults.size())),
              Flatten(defaults));
    DeleteObject(palette);
    EXPECT_EQ(MakeDIBPalette(nullptr), nullptr);
}

TEST(DibSetUsage, FillsIndexesOrPaletteColours) {
    DibPtr dib = MakeDib(8, 1, 1, {0}, kColors);
    // DIB_PAL_COLORS turns the table into 16-bit palette indexes 0, 1, 2, so three colours fill
    // six bytes with the low byte first.
    ASSERT_TRUE(DibSetUsage(dib.get(), nullptr, DIB_PAL_COLORS));
    EXPECT_EQ(ByteVector(reinterpret_cast<BYTE*>(dib::Colors(dib.get())),
                         reinterpret_cast<BYTE*>(dib::Colors(dib.get())) + 6),
              (ByteVector{0, 0, 1, 0, 2, 0}));

    HPALETTE palette = MakePalette({{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}, {10, 11, 12, 0}});
    // DIB_RGB_COLORS writes real colours from the palette, turned to blue, green, red: the entry
    // 1, 2, 3 becomes 3, 2, 1, 0.
    ASSERT_TRUE(DibSetUsage(dib.get(), palette, DIB_RGB_COLORS));
    EXPECT_EQ(ByteVector(reinterpret_cast<BYTE*>(dib::Colors(dib.get())),
                         reinterpret_cast<BYTE*>(dib::Colors(dib.get())) + 12),
              (ByteVector{3, 2, 1, 0, 6, 5, 4, 0, 9, 8, 7, 0}));
    DeleteObject(palette);

    // Bit-field masks are no colour table.
    DibPtr fields(DibCreate(16, 1, 1));
    fields->biCompression = BI_BITFIELDS;
    const DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
    std::memcpy(dib::Colors(fields.get()), masks, sizeof(masks));
    // The call succeeds but must not write: indexes put over the masks would change how the pixels
    // are decoded.
    EXPECT_TRUE(DibSetUsage(fields.get(), nullptr, DIB_PAL_COLORS));
    EXPECT_EQ(std::memcmp(dib::Colors(fields.get()), masks, sizeof(masks)), 0);
    EXPECT_FALSE(DibSetUsage(nullptr, nullptr, DIB_RGB_COLORS));
}

class DibMapToPaletteTest : public ::testing::Test {
protected:
    // White, red, blue, black.
    void SetUp() override { palette_ = MakePalette({{255, 255, 255, 0}, {255, 0, 0, 0}, {0, 0, 255, 0}, {0, 0, 0, 0}}); }
    void TearDown() override { DeleteObject(palette_); }

    // After mapping, the DIB carries the palette itself as its table, in palette order and with
    // blue first, so red reads 0, 0, 255, 0.
    static void ExpectPaletteTable(const BITMAPINFOHEADER* dib) {
        EXPECT_EQ(dib->biClrUsed, 4u);
        EXPECT_EQ(dib->biCompression, BI_RGB);
        EXPECT_EQ(ByteVector(reinterpret_cast<const BYTE*>(dib::Colors(dib)),
                             reinterpret_cast<const BYTE*>(dib::Colors(dib)) + 16),
                  (ByteVector{255, 255, 255, 0, 0, 0, 255, 0, 255, 0, 0, 0, 0, 0, 0, 0}));
    }

    HPALETTE palette_ = nullptr;
};

TEST_F(DibMapToPaletteTest, MapsEightAndFourBitPixelsToTheNearestEntries) {
    // 8 bits; the pixel 7 lies beyond the colours and takes entry 0.
    DibPtr eight = MakeDib(8, 4, 1, {0, 1, 2, 7}, kColors);
    // The function takes over the DIB and answers the block to use from then on, so the holder
    // lets go first and then takes the result.
    eight.reset(DibMapToPalette(eight.release(), palette_));
    ASSERT_NE(eight, nullptr);
    ExpectPaletteTable(eight.get());
    // Near red becomes entry 1, near blue 2 and near white 0.
    EXPECT_EQ(ByteVector(dib::Pixels(eight.get()), dib::Pixels(eight.get()) + 4), (ByteVector{1, 2, 0, 0}));

    DibPtr four = MakeDib(4, 4, 1, {0x01, 0x22}, kColors);
    four.reset(DibMapToPalette(four.release(), palette_));
    ASSERT_NE(four, nullptr);
    ExpectPaletteTable(four.get());
    // Two pixels share a byte, the left one in the high half. The pixels 0, 1 become 1, 2, which
    // is 0x12, and 2, 2 become 0, 0.
    EXPECT_EQ(ByteVector(dib::Pixels(four.get()), dib::Pixels(four.get()) + 2), (ByteVector{0x12, 0x00}));
}

TEST_F(DibMapToPaletteTest, ExpandsRleEight) {
    // Row 0: two pixels 1; row 1: the literal 0 2 1.  Unwritten pixels are 0.
    DibPtr rle = MakeDib(8, 4, 2, {2, 1, 0, 0, 0, 3, 0, 2, 1, 0, 0, 1}, kColors);
    rle->biCompression = BI_RLE8;
    // The size is the length of the compressed stream, end mark included.
    rle->biSizeImage = 12;
    rle.reset(DibMapToPalette(rle.release(), palette_));
    ASSERT_NE(rle, nullptr);
    ExpectPaletteTable(rle.get());
    // The expanded picture takes 4 x 2 bytes, so the compressed size must not remain in the
    // header.
    EXPECT_EQ(rle->biSizeImage, 8u);
    // Expanded, the rows are 1 1 0 0 and 0 2 1 0. Skipped pixels count as colour 0 and are mapped
    // like the others, so they end as entry 1, not 0.
    EXPECT_EQ(ByteVector(dib::Pixels(rle.get()), dib::Pixels(rle.get()) + 8), (ByteVector{2, 2, 1, 1, 1, 0, 2, 1}));
}

TEST_F(DibMapToPaletteTest, RefusesWhatItCannotMap) {
    // A 4-bit pixel cannot name entry 16 and more.
    std::vector<PALETTEENTRY> many(17, PALETTEENTRY{1, 1, 1, 0});
    HPALETTE large = MakePalette(many);
    DibPtr four = MakeDib(4, 2, 1, {0x12}, kColors);
    // A refusal leaves the DIB with the caller, hence get() instead of release(). Pixels and
    // colour count must be as before, because the caller goes on using it.
    EXPECT_EQ(DibMapToPalette(four.get(), large), nullptr);
    EXPECT_EQ(dib::Pixels(four.get())[0], 0x12);
    EXPECT_EQ(four->biClrUsed, 3u);
    DeleteObject(large);

    DibPtr rgb(DibCreate(24, 1, 1));
    // A 24-bit DIB holds colours in its pixels and has no indexes to map.
    EXPECT_EQ(DibMapToPalette(rgb.get(), palette_), nullptr);
    EXPECT_EQ(DibMapToPalette(four.get(), nullptr), nullptr);
    EXPECT_EQ(DibMapToPalette(nullptr, palette_), nullptr);
}

}  // namespace
