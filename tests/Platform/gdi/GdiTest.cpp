#include "Platform/gdi/Gdi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <vector>

namespace {

// A BITMAPINFO with room for a full colour table.
struct DibInfo {
    BITMAPINFOHEADER header{};
    RGBQUAD colours[256]{};
    BITMAPINFO* get() { return reinterpret_cast<BITMAPINFO*>(this); }
};

DibInfo MakeInfo(int width, int height, int bits) {
    DibInfo info;
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = width;
    info.header.biHeight = height;
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<WORD>(bits);
    info.header.biCompression = BI_RGB;
    return info;
}

// A memory DC holding a new DIB section; cleaned up at scope end.
struct Section {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    BYTE* bits = nullptr;
    size_t stride = 0;

    Section(int width, int height, int bitCount, const RGBQUAD* colours = nullptr, int colourCount = 0) {
        DibInfo info = MakeInfo(width, height, bitCount);
        info.header.biClrUsed = static_cast<DWORD>(colourCount);
        if (colours != nullptr) std::memcpy(info.colours, colours, sizeof(RGBQUAD) * colourCount);
        void* pixels = nullptr;
        bitmap = CreateDIBSection(dc, info.get(), DIB_RGB_COLORS, &pixels, nullptr, 0);
        bits = static_cast<BYTE*>(pixels);
        stride = ((static_cast<size_t>(width) * bitCount + 31) / 32) * 4;
        previous = SelectObject(dc, bitmap);
    }
    ~Section() {
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // Stored row (bottom-up sections: 0 is the bottom row).
    BYTE* Row(int stored) { return bits + stride * stored; }
};

TEST(Gdi, BitBltConvertsEightBitThroughTheColourTableAndKeepsRowOrder) {
    const RGBQUAD colours[3] = {{0, 0, 0, 0}, {10, 20, 30, 0}, {200, 100, 50, 0}};
    Section indexed(4, 2, 8, colours, 3);                // bottom-up
    Section top(4, -2, 24);                              // top-down
    ASSERT_NE(indexed.bitmap, nullptr);
    ASSERT_NE(top.bitmap, nullptr);
    indexed.Row(0)[0] = 1;  // bottom row
    indexed.Row(1)[3] = 2;  // top row, last column
    ASSERT_TRUE(BitBlt(top.dc, 0, 0, 4, 2, indexed.dc, 0, 0, SRCCOPY));
    const BYTE* topRow = top.Row(0);
    const BYTE* bottomRow = top.Row(1);
    EXPECT_EQ(std::vector<BYTE>(topRow + 9, topRow + 12), (std::vector<BYTE>{200, 100, 50}));
    EXPECT_EQ(std::vector<BYTE>(bottomRow, bottomRow + 3), (std::vector<BYTE>{10, 20, 30}));
    EXPECT_EQ(topRow[0], 0);

    // Back to 8 bits: each colour becomes the nearest entry of the target's table.
    top.Row(0)[0] = 195, top.Row(0)[1] = 90, top.Row(0)[2] = 60;  // near entry 2
    Section back(4, 2, 8, colours, 3);
    ASSERT_TRUE(BitBlt(back.dc, 0, 0, 4, 2, top.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(back.Row(1)[0], 2);
    EXPECT_EQ(back.Row(0)[0], 1);
    EXPECT_EQ(back.Row(1)[1], 0);

    RGBQUAD table[3]{};
    EXPECT_EQ(GetDIBColorTable(back.dc, 0, 3, table), 3u);
    EXPECT_EQ(table[2].rgbRed, 50);
}

TEST(Gdi, BitBltClipsToBothDevicesAndHandlesOverlap) {
    Section buffer(4, 4, 24);
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) buffer.Row(row)[column * 3] = static_cast<BYTE>(row * 10 + column);
    }
    // Within one buffer: move the top three DC rows down by one (overlapping).
    ASSERT_TRUE(BitBlt(buffer.dc, 0, 1, 4, 3, buffer.dc, 0, 0, SRCCOPY));
    // DC row 0 is stored row 3; stored rows 2..0 now hold the old rows 3..1.
    EXPECT_EQ(buffer.Row(2)[0], 30);
    EXPECT_EQ(buffer.Row(1)[0], 20);
    EXPECT_EQ(buffer.Row(0)[0], 10);

    Section small(2, 2, 24);
    EXPECT_TRUE(BitBlt(small.dc, -1, -1, 10, 10, buffer.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(small.Row(1)[0], buffer.Row(2)[3]);  // DC (0,0) of small <- DC (1,1) of buffer
}

TEST(Gdi, CopyBlocksCopiesEachBlockToTheSamePlaceAndNothingElse) {
    Section source(6, 4, 24);   // bottom-up: DC row r is stored row 3 - r
    Section target(6, -4, 24);  // top-down: DC row r is stored row r
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 6; ++column)
            source.Row(3 - row)[column * 3] = static_cast<BYTE>(10 * row + column + 1);
    }
    // Two blocks, one reaching past the devices, one empty, one inside out.
    const RECT blocks[] = {{0, 0, 2, 1}, {4, 2, 9, 9}, {3, 3, 3, 4}, {2, 2, 1, 1}};
    ASSERT_TRUE(platform::CopyBlocks(target.dc, source.dc, blocks, std::size(blocks)));
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 6; ++column) {
            const bool copied = (row == 0 && column < 2) || (row >= 2 && column >= 4);
            EXPECT_EQ(target.Row(row)[column * 3], copied ? 10 * row + column + 1 : 0) << column << ", " << row;
        }
    }
    auto bogusDc = reinterpret_cast<HDC>(0x1234);
    EXPECT_FALSE(platform::CopyBlocks(bogusDc, source.dc, blocks, 1));
    EXPECT_FALSE(platform::CopyBlocks(target.dc, bogusDc, blocks, 1));
}

TEST(Gdi, InvalidHandlesAndSelectionRulesFailWithoutCrashing) {
    auto bogusDc = reinterpret_cast<HDC>(0x1234);
    auto bogusBitmap = reinterpret_cast<HBITMAP>(0x5678);
    Section a(2, 2, 24);
    EXPECT_FALSE(BitBlt(bogusDc, 0, 0, 1, 1, a.dc, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(a.dc, 0, 0, 1, 1, bogusDc, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(a.dc, 0, 0, 1, 1, a.dc, 0, 0, SRCAND));
    EXPECT_EQ(SelectObject(a.dc, bogusBitmap), nullptr);
    EXPECT_FALSE(DeleteObject(bogusBitmap));
    EXPECT_FALSE(DeleteDC(bogusDc));
    EXPECT_EQ(GetDeviceCaps(bogusDc, BITSPIXEL), 0);
    EXPECT_EQ(GetNearestPaletteIndex(reinterpret_cast<HPALETTE>(a.bitmap), 0), CLR_INVALID);

    // One bitmap is selected into one DC at a time and is not deleted while selected.
    HDC other = CreateCompatibleDC(a.dc);
    EXPECT_EQ(SelectObject(other, a.bitmap), nullptr);
    EXPECT_FALSE(DeleteObject(a.bitmap));
    DeleteDC(other);

    DibInfo bad = MakeInfo(0, 5, 24);
    EXPECT_EQ(CreateDIBSection(nullptr, bad.get(), DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
    bad = MakeInfo(4, 4, 7);
    EXPECT_EQ(CreateDIBSection(nullptr, bad.get(), DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
}

TEST(Gdi, GetObjectDescribesSectionsAndPalettes) {
    Section top(5, -3, 24);
    DIBSECTION ds{};
    ASSERT_EQ(GetObject(top.bitmap, sizeof(ds), &ds), static_cast<int>(sizeof(DIBSECTION)));
    EXPECT_EQ(ds.dsBm.bmWidth, 5);
    EXPECT_EQ(ds.dsBm.bmHeight, 3);
    EXPECT_EQ(ds.dsBm.bmWidthBytes, 16);
    EXPECT_EQ(ds.dsBm.bmBits, top.bits);
    EXPECT_EQ(ds.dsBmih.biHeight, -3);
    EXPECT_EQ(ds.dsBmih.biSizeImage, 48u);

    WORD count = 0;
    ASSERT_EQ(GetObject(GetStockObject(DEFAULT_PALETTE), sizeof(count), &count), 2);
    EXPECT_EQ(count, 20);
}

TEST(Gdi, NearestPaletteIndexTakesTheClosestAndTheFirstOfEquals) {
    struct {
        LOGPALETTE header;
        PALETTEENTRY more[3];
    } log{{0x300, 4, {{0, 0, 0, 0}}}, {{255, 0, 0, 0}, {0, 0, 255, 0}, {255, 0, 0, 0}}};
    HPALETTE palette = CreatePalette(&log.header);
    ASSERT_NE(palette, nullptr);
    const struct {
        COLORREF colour;
        UINT index;
    } cases[] = {{RGB(0, 0, 0), 0}, {RGB(250, 10, 10), 1}, {RGB(10, 10, 200), 2}, {RGB(40, 40, 40), 0}};
    for (const auto& c : cases) EXPECT_EQ(GetNearestPaletteIndex(palette, c.colour), c.index) << c.colour;

    PALETTEENTRY entry{1, 2, 3, 0};
    EXPECT_EQ(SetPaletteEntries(palette, 3, 5, &entry), 1u);
    EXPECT_EQ(GetNearestPaletteIndex(palette, RGB(1, 2, 3)), 3u);
    EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 4u);

    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SelectPalette(dc, palette, FALSE), GetStockObject(DEFAULT_PALETTE));
    EXPECT_EQ(SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE), palette);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 24);
    EXPECT_EQ(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE, 0);
    DeleteDC(dc);
    EXPECT_TRUE(DeleteObject(palette));
    EXPECT_EQ(CreatePalette(nullptr), nullptr);
}

TEST(Gdi, StretchDibitsTakesTheSourceRectangleFromTheBottomOfABottomUpDib) {
    // A packed 2 x 3 bottom-up 24-bit DIB: stored rows hold blue 1, 2, 3.
    DibInfo info = MakeInfo(2, 3, 24);
    std::vector<BYTE> bits(8 * 3, 0);
    for (int row = 0; row < 3; ++row) bits[row * 8] = bits[row * 8 + 3] = static_cast<BYTE>(row + 1);
    Section target(2, -4, 24);
    // Source rows 0..1 from the bottom, stretched to 4 DC rows: top two get stored row 1.
    EXPECT_EQ(StretchDIBits(target.dc, 0, 0, 2, 4, 0, 0, 2, 2, bits.data(), info.get(), DIB_RGB_COLORS, SRCCOPY), 3);
    EXPECT_EQ(target.Row(0)[0], 2);
    EXPECT_EQ(target.Row(1)[0], 2);
    EXPECT_EQ(target.Row(2)[0], 1);
    EXPECT_EQ(target.Row(3)[3], 1);

    // Mirrored horizontally by a negative target width.
    bits[8 * 2] = 9;  // top row, left pixel
    EXPECT_EQ(StretchDIBits(target.dc, 1, 0, -2, 1, 0, 2, 2, 1, bits.data(), info.get(), DIB_RGB_COLORS, SRCCOPY), 3);
    EXPECT_EQ(target.Row(0)[0], 3);
    EXPECT_EQ(target.Row(0)[3], 9);

    // SetDIBitsToDevice with only the two lowest rows given.
    EXPECT_EQ(SetDIBitsToDevice(target.dc, 0, 0, 2, 2, 0, 0, 0, 2, bits.data(), info.get(), DIB_RGB_COLORS), 2);
    EXPECT_EQ(target.Row(0)[0], 2);
    EXPECT_EQ(target.Row(1)[0], 1);
    EXPECT_EQ(StretchDIBits(target.dc, 0, 0, 1, 1, 0, 0, 1, 1, bits.data(), nullptr, DIB_RGB_COLORS, SRCCOPY), 0);
}

}  // namespace
