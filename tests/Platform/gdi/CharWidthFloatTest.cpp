// The fractional advances of characters: the outline's advance at the size,
// before grid fitting, as browsers lay text out; the hinted advance is that
// value rounded to a whole pixel.
#include "Platform/gdi/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tests/Platform/gdi/GlyphMatrix.h"

namespace {

using gditest::kIdentity;

TEST(CharWidthFloat, OutlineAdvancesAtTheSizeWithoutGridFitting) {
    LOGFONTA description{};
    description.lfHeight = -16;
    description.lfWeight = FW_NORMAL;
    std::strncpy(description.lfFaceName, "Liberation Serif", LF_FACESIZE - 1);
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontIndirectA(&description);
    HGDIOBJ previous = SelectObject(dc, font);

    // 'i' is 569 and 'A' 1479 units of a 2048-unit em: at 16 pixels
    // 4.4453125 and 11.5546875, where hinting gives 4 and 12 pixels.
    float widths[9] = {};
    ASSERT_TRUE(GetCharWidthFloatA(dc, 'A', 'I', widths));
    EXPECT_FLOAT_EQ(widths[0], 11.5546875f);
    float i = 0;
    ASSERT_TRUE(GetCharWidthFloatA(dc, 'i', 'i', &i));
    EXPECT_FLOAT_EQ(i, 4.4453125f);
    for (UINT c = 'A'; c <= 'I'; ++c) {
        GLYPHMETRICS gm{};
        ASSERT_EQ(GetGlyphOutlineA(dc, c, GGO_METRICS, &gm, 0, nullptr, &kIdentity), 0u);
        EXPECT_EQ(gm.gmCellIncX, std::lround(widths[c - 'A'])) << static_cast<char>(c);
    }
    float euro = 0;
    EXPECT_TRUE(GetCharWidthFloatA(dc, 0x80, 0x80, &euro));  // Windows-1252
    EXPECT_GT(euro, 0);

    EXPECT_FALSE(GetCharWidthFloatA(dc, 'b', 'a', widths));
    EXPECT_FALSE(GetCharWidthFloatA(dc, 0xFF, 0x100, widths));
    EXPECT_FALSE(GetCharWidthFloatA(dc, 'a', 'a', nullptr));
    EXPECT_FALSE(GetCharWidthFloatA(nullptr, 'a', 'a', widths));

    SelectObject(dc, previous);
    DeleteObject(font);
    DeleteDC(dc);
}

}  // namespace
