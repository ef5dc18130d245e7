/*
 * Checks fonts from description to glyph: which file a face resolves to, what its metrics say, and
 * what bitmaps, outlines, raw tables and text widths come out of it. Most tests create a FontDC
 * from a Describe() result and query its DC, with glyphs fetched through Glyph(). The suite
 * registers the pinned face before its first test, because the tests built on it rely on
 * properties of that one file. The last test covers handle lifetime and failing calls, including a
 * font whose file cannot be read.
 */
#include "Platform/gdi/Text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/testing/FontFileOverride.h"
#include "tests/Platform/gdi/GlyphMatrix.h"

namespace {

using gditest::kIdentity;

// The face every pixel test draws with, pinned to one file.
constexpr const char* kPinnedFace = "Pinned Sans";
constexpr const char* kPinnedFile = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
constexpr DWORD kGaspTag = 0x70736167;  // 'g','a','s','p' as a little-endian DWORD

LOGFONTA Describe(LONG height, const char* face, LONG weight = FW_NORMAL, BYTE italic = 0) {
    LOGFONTA font{};
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfItalic = italic;
    // Copies at most LF_FACESIZE - 1 characters into a zeroed field, so the name stays terminated
    // even when it is cut.
    std::strncpy(font.lfFaceName, face, LF_FACESIZE - 1);
    return font;
}

// A memory DC with a font of the description selected.
class FontDC {
public:
    // The DC comes first because members are initialised in the order of their declaration, then
    // the font, and the body selects one into the other.
    explicit FontDC(const LOGFONTA& description) : font(CreateFontIndirectA(&description)) {
        previous_ = SelectObject(dc, font);
    }
    ~FontDC() {
        // The font must be out of the DC before it is deleted.
        SelectObject(dc, previous_);
        DeleteObject(font);
        DeleteDC(dc);
    }
    // A copy would own the same handles, and its destructor would delete them a second time.
    FontDC(const FontDC&) = delete;
    FontDC& operator=(const FontDC&) = delete;

    TEXTMETRICA Metrics() const {
        TEXTMETRICA tm{};
        EXPECT_TRUE(GetTextMetricsA(dc, &tm));
        return tm;
    }
    // The glyph in a format; metrics in gm.
    std::vector<BYTE> Glyph(UINT c, UINT format, GLYPHMETRICS& gm) const {
        // Asks for the size with no buffer, which also fills gm. A size of 0, as for GGO_METRICS
        // or a space, skips the second call and returns an empty vector.
        const DWORD size = GetGlyphOutlineA(dc, c, format, &gm, 0, nullptr, &kIdentity);
        EXPECT_NE(size, GDI_ERROR);
        // GDI_ERROR is the largest DWORD, so using it as a length would ask for about 4 GB. The
        // failure is already recorded above, and the helper returns an empty vector.
        std::vector<BYTE> bytes(size == GDI_ERROR ? 0 : size);
        if (!bytes.empty()) {
            EXPECT_EQ(GetGlyphOutlineA(dc, c, format, &gm, size, bytes.data(), &kIdentity), size);
        }
        return bytes;
    }

    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font;

private:
    HGDIOBJ previous_ = nullptr;
};

class TextTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, so the tests share this registration and need not repeat it.
    static void SetUpTestSuite() { platform::SetFontFileOverride(kPinnedFace, kPinnedFile); }
    static void TearDownTestSuite() { platform::SetFontFileOverride(kPinnedFace, ""); }
};

TEST_F(TextTest, MetricsFollowGdiHeightRules) {
    {
        FontDC pinned(Describe(-16, kPinnedFace));
        const TEXTMETRICA tm = pinned.Metrics();
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
        EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 16);  // negative height: the character height
        EXPECT_GT(tm.tmAscent, 3 * tm.tmDescent);
        EXPECT_GE(tm.tmAveCharWidth, 6);
        EXPECT_LE(tm.tmAveCharWidth, 10);
        EXPECT_GT(tm.tmMaxCharWidth, tm.tmAveCharWidth);
        EXPECT_EQ(tm.tmWeight, FW_NORMAL);
        EXPECT_EQ(tm.tmFirstChar, 30);
        EXPECT_EQ(tm.tmLastChar, 255);
        EXPECT_EQ(tm.tmDefaultChar, 31);
        EXPECT_EQ(tm.tmBreakChar, 32);
        EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_TRUETYPE);
        EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH);  // set: variable pitch

        OUTLINETEXTMETRICA otm{};
        ASSERT_EQ(GetOutlineTextMetricsA(pinned.dc, sizeof(otm), &otm), sizeof(otm));
        // The outline metrics contain the same record that GetTextMetricsA fills, and the two must
        // agree byte for byte.
        EXPECT_EQ(std::memcmp(&otm.otmTextMetrics, &tm, sizeof(tm)), 0);
        EXPECT_EQ(otm.otmEMSquare, 2048u);
        EXPECT_GT(otm.otmsUnderscoreSize, 0);
        EXPECT_LT(otm.otmsUnderscorePosition, 0);
        // A buffer one byte too small yields 0.
        EXPECT_EQ(GetOutlineTextMetricsA(pinned.dc, sizeof(otm) - 1, &otm), 0u);
    }
    {
        FontDC cell(Describe(40, kPinnedFace));  // positive height: the cell height
        // Scaling to whole pixels may miss the requested cell height by one, hence the tolerance.
        EXPECT_NEAR(cell.Metrics().tmHeight, 40, 1);
    }
    {
        // Uses Arial because the pinned face resolves to the same regular file whatever weight and
        // slant are asked for.
        FontDC bold(Describe(-16, "Arial", FW_BOLD, TRUE));
        const TEXTMETRICA tm = bold.Metrics();
        EXPECT_EQ(tm.tmWeight, FW_BOLD);
        EXPECT_NE(tm.tmItalic, 0);
    }
}

TEST_F(TextTest, WindowsFacesMapToMetricCompatibleFiles) {
    struct Case {
        const char* face;
        LONG weight;
        BYTE italic;
        const char* file;
    };
    const Case cases[] = {
        {"Arial", FW_NORMAL, 0, "LiberationSans-Regular.ttf"},
        {"arial", FW_BOLD, 0, "LiberationSans-Bold.ttf"},
        {"MS Sans Serif", 0, 0, "LiberationSans-Regular.ttf"},
        {"Tahoma", FW_NORMAL, 0, "LiberationSans-Regular.ttf"},
        {"Verdana", FW_NORMAL, 1, "LiberationSans-Italic.ttf"},
        {"Times New Roman", FW_NORMAL, 1, "LiberationSerif-Italic.ttf"},
        {"TimesNewRoman", FW_NORMAL, 0, "LiberationSerif-Regular.ttf"},
        {"Courier New", FW_BOLD, 1, "LiberationMono-BoldItalic.ttf"},
        {"Liberation Serif", FW_NORMAL, 0, "LiberationSerif-Regular.ttf"},
        {"pinned sans", FW_BOLD, 1, "LiberationSans-Regular.ttf"},  // the override wins, any case
    };
    for (const Case& c : cases) {
        const std::string file = platform::ResolveFontFile(Describe(-12, c.face, c.weight, c.italic));
        // Only the file name is compared, so the folder it was found in does not matter.
        EXPECT_EQ(std::filesystem::path(file).filename(), c.file) << c.face;
    }
}

TEST_F(TextTest, SymbolFaceDrawsTheSymbolEncodingFromAFaceWithThoseGlyphs) {
    EXPECT_EQ(std::filesystem::path(platform::ResolveFontFile(Describe(-16, "Symbol"))).filename(), "DejaVuSans.ttf");
    FontDC symbol(Describe(-16, "Symbol"));
    FontDC plain(Describe(-16, "DejaVu Sans"));
    EXPECT_EQ(symbol.Metrics().tmCharSet, SYMBOL_CHARSET);
    EXPECT_EQ(plain.Metrics().tmCharSet, ANSI_CHARSET);
    GLYPHMETRICS gm{};
    // 0xB7 of the Symbol encoding is the bullet U+2022, byte 0x95 of Windows-1252.
    EXPECT_EQ(symbol.Glyph(0xB7, GGO_NATIVE, gm), plain.Glyph(0x95, GGO_NATIVE, gm));
    // The same byte means different characters in the two encodings, so equal outlines here would
    // show that the symbol mapping was not applied.
    EXPECT_NE(symbol.Glyph(0xB7, GGO_NATIVE, gm), plain.Glyph(0xB7, GGO_NATIVE, gm));
    // Letters are Greek: 'a' is alpha, not the Latin a.
    EXPECT_NE(symbol.Glyph('a', GGO_NATIVE, gm), plain.Glyph('a', GGO_NATIVE, gm));
}

TEST_F(TextTest, GreyBitmapsHaveGdiLevelsAndAlignedRows) {
    FontDC pinned(Describe(-32, kPinnedFace));
    GLYPHMETRICS reference{};
    // These metrics serve as the reference: each bitmap format below must report exactly the same
    // box and advance.
    pinned.Glyph('H', GGO_METRICS, reference);
    EXPECT_GT(reference.gmCellIncX, 0);
    struct Case {
        UINT format;
        int levels;
    };
    // Coverage runs from 0 to levels - 1: 0 to 4, 0 to 16 and 0 to 64. Even the 8-bit format ends
    // at 64, not 255, so a caller has to scale the values before using them as alpha.
    for (const Case c : {Case{GGO_GRAY2_BITMAP, 5}, Case{GGO_GRAY4_BITMAP, 17}, Case{GGO_GRAY8_BITMAP, 65}}) {
        GLYPHMETRICS gm{};
        const std::vector<BYTE> bits = pinned.Glyph('H', c.format, gm);
        EXPECT_EQ(std::memcmp(&gm, &reference, sizeof(gm)), 0) << c.format;
        // Grey rows take one byte per pixel, rounded up to 4: a box 21 wide has rows of 24 bytes,
        // the last 3 of them padding.
        const size_t stride = (gm.gmBlackBoxX + 3) / 4 * 4;
        ASSERT_EQ(bits.size(), stride * gm.gmBlackBoxY) << c.format;
        int highest = 0;
        for (size_t row = 0; row < gm.gmBlackBoxY; ++row) {
            for (size_t x = 0; x < stride; ++x) {
                const BYTE v = bits[row * stride + x];
                if (x >= gm.gmBlackBoxX) {
                    EXPECT_EQ(v, 0) << "padding";
                }
                highest = std::max<int>(highest, v);
            }
        }
        EXPECT_EQ(highest, c.levels - 1) << c.format;  // the stems are fully covered

        // A buffer one byte short must make the call fail.
        std::vector<BYTE> small(bits.size() - 1);
        EXPECT_EQ(GetGlyphOutlineA(pinned.dc, 'H', c.format, &gm, static_cast<DWORD>(small.size()), small.data(),
                                   &kIdentity),
                  GDI_ERROR);
    }

    GLYPHMETRICS gm{};
    const std::vector<BYTE> mono = pinned.Glyph('H', GGO_BITMAP, gm);
    // One bit per pixel, with rows rounded up to 32 bits: 21 pixels take 4 bytes and 33 take 8.
    const size_t stride = (gm.gmBlackBoxX + 31) / 32 * 4;
    ASSERT_EQ(mono.size(), stride * gm.gmBlackBoxY);
    EXPECT_EQ(mono[0] & 0x80, 0x80);  // the left stem's top pixel
    for (size_t row = 0; row < gm.gmBlackBoxY; ++row) {
        for (size_t x = gm.gmBlackBoxX; x < stride * 8; ++x) {
            // The leftmost pixel is the highest bit. Pixel 21 is in byte 2 under the mask 0x80 >>
            // 5, which is 0x04.
            EXPECT_EQ(mono[row * stride + x / 8] & (0x80 >> (x % 8)), 0) << "padding bit";
        }
    }

    const std::vector<BYTE> space = pinned.Glyph(' ', GGO_GRAY8_BITMAP, gm);
    EXPECT_TRUE(space.empty());
    // The box is 1 x 1 although there is no bitmap, so the buffer size must come from the call and
    // not from the box.
    EXPECT_EQ(gm.gmBlackBoxX, 1u);
    EXPECT_EQ(gm.gmBlackBoxY, 1u);
    EXPECT_GT(gm.gmCellIncX, 0);
}

TEST_F(TextTest, NativeOutlinesAreClosedContoursAndMissingGlyphsEqualTheDefault) {
    FontDC pinned(Describe(-20, kPinnedFace));
    // The outline of the default character is the yardstick for a missing glyph: a byte without a
    // character must draw exactly this shape.
    const BYTE defaultChar = pinned.Metrics().tmDefaultChar;
    GLYPHMETRICS gm{};
    const std::vector<BYTE> missing = pinned.Glyph(defaultChar, GGO_NATIVE, gm);
    ASSERT_FALSE(missing.empty());
    EXPECT_EQ(pinned.Glyph(0x81, GGO_NATIVE, gm), missing);  // unassigned in Windows-1252
    EXPECT_NE(pinned.Glyph(0x80, GGO_NATIVE, gm), missing);  // the euro sign
    EXPECT_NE(pinned.Glyph('A', GGO_NATIVE, gm), missing);

    // 'o' has two contours of quadratic splines; each record chain ends at its start.
    const std::vector<BYTE> o = pinned.Glyph('o', GGO_NATIVE, gm);
    size_t at = 0;
    int contours = 0;
    // Each pass handles one contour. header.cb counts the header and all its curve records, so
    // adding it to the offset leads to the next header.
    while (at < o.size()) {
        TTPOLYGONHEADER header;
        ASSERT_LE(at + sizeof(header), o.size());
        // Records are copied out of the byte buffer rather than read through a cast pointer, which
        // avoids alignment and aliasing trouble.
        std::memcpy(&header, o.data() + at, sizeof(header));
        ASSERT_EQ(header.dwType, static_cast<DWORD>(TT_POLYGON_TYPE));
        ASSERT_LE(at + header.cb, o.size());
        POINTFX lastPoint{};
        for (size_t c = at + sizeof(header); c < at + header.cb;) {
            WORD type, count;
            std::memcpy(&type, o.data() + c, 2);
            std::memcpy(&count, o.data() + c + 2, 2);
            EXPECT_TRUE(type == TT_PRIM_LINE || type == TT_PRIM_QSPLINE);
            // With a count of 0 the last-point offset below would reach back before the record's
            // points.
            ASSERT_GT(count, 0);
            // A record is two WORDs followed by count points of 8 bytes. With 3 points the last
            // one starts at 4 + 16 = 20 and the record ends at 28.
            std::memcpy(&lastPoint, o.data() + c + 4 + (count - 1) * sizeof(POINTFX), sizeof(POINTFX));
            c += 4 + count * sizeof(POINTFX);
        }
        // The last curve must return to the start point itself; the reader is not left to add a
        // closing line.
        EXPECT_EQ(std::memcmp(&lastPoint, &header.pfxStart, sizeof(POINTFX)), 0);
        at += header.cb;
        ++contours;
    }
    // The contours must fill the buffer exactly, with no bytes left over.
    EXPECT_EQ(at, o.size());
    EXPECT_EQ(contours, 2);
}

TEST_F(TextTest, FontDataReadsTablesByTag) {
    FontDC pinned(Describe(-16, kPinnedFace));
    // Without a buffer the call returns the number of bytes from the offset to the end of the
    // table.
    const DWORD size = GetFontData(pinned.dc, kGaspTag, 0, nullptr, 0);
    ASSERT_NE(size, GDI_ERROR);
    ASSERT_GE(size, 8u);
    std::vector<BYTE> gasp(size);
    ASSERT_EQ(GetFontData(pinned.dc, kGaspTag, 0, gasp.data(), size), size);
    const int ranges = (gasp[2] << 8) | gasp[3];  // big-endian in the file
    EXPECT_GE(ranges, 1);
    // A 4-byte header, holding version and range count, is followed by 4 bytes for each range: two
    // ranges make 12 bytes.
    EXPECT_EQ(size, 4u + 4u * static_cast<DWORD>(ranges));
    BYTE tail[2]{};
    // Asks for 8 bytes where only 2 are left. The count is cut to what the table still holds,
    // which is why a 2-byte buffer is enough.
    EXPECT_EQ(GetFontData(pinned.dc, kGaspTag, size - 2, tail, 8), 2u);
    EXPECT_EQ(tail[0], gasp[size - 2]);
    EXPECT_EQ(tail[1], gasp[size - 1]);

    // Tag 0 stands for the whole font file instead of one table.
    EXPECT_EQ(GetFontData(pinned.dc, 0, 0, nullptr, 0), std::filesystem::file_size(kPinnedFile));
    EXPECT_EQ(GetFontData(pinned.dc, 0x7A7A7A7A, 0, nullptr, 0), GDI_ERROR);  // no such table
    EXPECT_EQ(GetFontData(pinned.dc, kGaspTag, size + 1, nullptr, 0), GDI_ERROR);
}

TEST_F(TextTest, TextExtentAddsAdvancesOfWindows1252Characters) {
    FontDC pinned(Describe(-16, kPinnedFace));
    const auto advance = [&](UINT c) {
        GLYPHMETRICS gm{};
        // GGO_METRICS has no data to return, so success is 0 and the advance arrives in gm.
        EXPECT_EQ(GetGlyphOutlineA(pinned.dc, c, GGO_METRICS, &gm, 0, nullptr, &kIdentity), 0u);
        return gm.gmCellIncX;
    };
    SIZE extent{};
    // The byte 0x80 counts as one character, the euro sign. The width must be the plain sum of the
    // three advances, with no kerning.
    ASSERT_TRUE(GetTextExtentPoint32A(pinned.dc, "Wi\x80", 3, &extent));
    EXPECT_EQ(extent.cx, advance('W') + advance('i') + advance(0x80));
    EXPECT_EQ(extent.cy, pinned.Metrics().tmHeight);
    ASSERT_TRUE(GetTextExtentPoint32A(pinned.dc, "", 0, &extent));
    EXPECT_EQ(extent.cx, 0);
    // Null text is refused when the count says there are characters to read.
    EXPECT_FALSE(GetTextExtentPoint32A(pinned.dc, nullptr, 2, &extent));
}

TEST_F(TextTest, FontHandlesBehaveAsGdiObjects) {
    EXPECT_EQ(CreateFontIndirectA(nullptr), nullptr);

    HFONT font = CreateFontA(-13, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(GetObjectType(font), static_cast<DWORD>(OBJ_FONT));
    LOGFONTA back{};
    // With no buffer, GetObjectA returns the size it needs.
    EXPECT_EQ(GetObjectA(font, 0, nullptr), static_cast<int>(sizeof(LOGFONTA)));
    ASSERT_EQ(GetObjectA(font, sizeof(back), &back), static_cast<int>(sizeof(LOGFONTA)));
    EXPECT_EQ(back.lfHeight, -13);
    EXPECT_EQ(back.lfWeight, FW_BOLD);
    EXPECT_STREQ(back.lfFaceName, "Arial");

    HDC dc = CreateCompatibleDC(nullptr);
    TEXTMETRICA tm{};
    EXPECT_TRUE(GetTextMetricsA(dc, &tm));  // the stock font
    const HGDIOBJ stock = SelectObject(dc, font);
    EXPECT_EQ(stock, GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font);
    // Selecting the stock font back returns ours and releases it, so that the deletion below can
    // succeed.
    EXPECT_EQ(SelectObject(dc, stock), font);
    EXPECT_TRUE(DeleteObject(font));
    // The deleted handle is dead for every later use: no description can be read from it, and it
    // cannot be selected.
    EXPECT_EQ(GetObjectA(font, sizeof(back), &back), 0);
    EXPECT_EQ(SelectObject(dc, font), nullptr);

    GLYPHMETRICS gm{};
    // Three separate refusals on a live DC: no transform, a format value that is not supported,
    // and a character code above one byte.
    EXPECT_EQ(GetGlyphOutlineA(dc, 'A', GGO_GRAY8_BITMAP, &gm, 0, nullptr, nullptr), GDI_ERROR);
    EXPECT_EQ(GetGlyphOutlineA(dc, 'A', 3, &gm, 0, nullptr, &kIdentity), GDI_ERROR);
    EXPECT_EQ(GetGlyphOutlineA(dc, 0x141, GGO_METRICS, &gm, 0, nullptr, &kIdentity), GDI_ERROR);
    // From here on dc is a dead handle, and each query must report failure in its own way: FALSE
    // or GDI_ERROR.
    DeleteDC(dc);
    EXPECT_FALSE(GetTextMetricsA(dc, &tm));
    EXPECT_EQ(GetGlyphOutlineA(dc, 'A', GGO_METRICS, &gm, 0, nullptr, &kIdentity), GDI_ERROR);
    EXPECT_EQ(GetFontData(dc, kGaspTag, 0, nullptr, 0), GDI_ERROR);

    // A face whose file cannot be read: the font exists, but nothing can be measured.
    platform::SetFontFileOverride("Broken Face", "/nonexistent/font.ttf");
    FontDC broken(Describe(-12, "Broken Face"));
    EXPECT_FALSE(GetTextMetricsA(broken.dc, &tm));
    SIZE extent{};
    EXPECT_FALSE(GetTextExtentPoint32A(broken.dc, "a", 1, &extent));
    platform::SetFontFileOverride("Broken Face", "");
}

}  // namespace
