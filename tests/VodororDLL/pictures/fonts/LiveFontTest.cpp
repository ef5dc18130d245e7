/*
 * These tests ask LiveFont for fonts by LOGFONTA description and compare the metrics, glyphs and
 * pictures with values GDI reports for a reference font. The fixture pins the face name to one
 * font file and empties the static cache around each test, so sizes and entry counts are
 * reproducible. Glyph measures are in quarter pixels, while pictures and GDI measures are in whole
 * pixels, hence the factor of four in many comparisons. Fonts are tested both with outlines and,
 * under a guard that clears a static flag, without them. Picture contents are checked by unpacking
 * the coded mask rows into plain bytes.
 */
#include "VodororDLL/pictures/fonts/LiveFont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "VodororDLL/pictures/simple/ShapePicture.h"
#include "tests/VodororDLL/support/FontFiles.h"
#include "Platform/testing/FontFileOverride.h"

// Reaches the cache's state that the public interface does not show.
class LiveFontTestAccess {
public:
    // Counts the entries of a static container, so fonts cached by earlier code would be included;
    // the number has a meaning because the fixture flushes before each test.
    static size_t CachedFonts() { return LiveFont::sm_livefonts.size(); }
    static bool UsesDefault(const LiveFont& font, unsigned char c) { return font.m_UsesDefault[c]; }
    static uint16_t GaspFlags(const LiveFont& font) { return font.m_nGaspFlags; }

    // Makes fonts made meanwhile take the path of fonts without outlines.
    class WithoutOutlines {
    public:
        // The flag is static and affects fonts made while the guard lives, so the guard has to be
        // declared before the GetLiveFont call. The destructor sets true instead of restoring a
        // saved value, so two guards must not overlap: the end of one would turn outlines back on
        // for the other.
        WithoutOutlines() { LiveFont::sm_bOutlinesAvailable = false; }
        ~WithoutOutlines() { LiveFont::sm_bOutlinesAvailable = true; }
    };
};

namespace {

constexpr const char* kFace = "LiveFont Pinned Sans";
using testing_fonts::kSansFontFile;

// A negative height asks GDI for an em height and a positive one for a cell height, so -16 means
// 16 pixels per em. Fields not set here stay zero, which lets a test change one field and know
// that nothing else differs.
LOGFONTA Description(LONG height, BYTE outPrecision = 0, BYTE underline = 0) {
    LOGFONTA font{};
    font.lfHeight = height;
    font.lfWeight = FW_NORMAL;
    font.lfOutPrecision = outPrecision;
    font.lfUnderline = underline;
    // Copies at most LF_FACESIZE - 1 characters; the zeroed structure supplies the terminator even
    // for a name that fills the field.
    std::strncpy(font.lfFaceName, kFace, LF_FACESIZE - 1);
    return font;
}

// The shape values of a picture, row 0 (the bottom) first.
std::vector<std::vector<unsigned char>> Decode(const ShapePicture& picture) {
    // Each row is a chain of codes. A code below 0x40 is followed by code + 1 literal values, 0x40
    // to 0x7F is a run of zeros, and 0x80 upwards is a run of 255, with the length minus one in
    // the low bits. So 02 a b c gives three literals, 43 gives four zeros and 83 gives 255 four
    // times. No code marks the end: a row stops once the width is reached, so its codes have to
    // add up to exactly that width.
    std::vector<std::vector<unsigned char>> rows;
    for (int32_t y = 0; y < picture.GetYSize(); ++y) {
        const unsigned char* code = picture.GetMaskRow(y);
        std::vector<unsigned char> row;
        while (static_cast<int32_t>(row.size()) < picture.GetXSize()) {
            const unsigned char c = *code++;
            if (c < 0x40) {
                row.insert(row.end(), code, code + c + 1);
                code += c + 1;
            } else {
                row.insert(row.end(), c < 0x80 ? (c & 0x3F) + 1u : (c & 0x7F) + 1u, c < 0x80 ? 0 : 255);
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// The horizontal centre of the coverage from the hotspot, in pixels.
double CoverageCentre(const ShapePicture& picture) {
    double sum = 0, weighted = 0;
    for (const auto& row : Decode(picture)) {
        for (size_t x = 0; x < row.size(); ++x) {
            // Shape values are inverted coverage, 0 being fully covered and 255 empty, so 255 - v
            // is the weight. A covered pixel at x = 3 with the hotspot at 2 pulls the centre
            // towards +1.
            sum += 255 - row[x];
            weighted += (255 - row[x]) * (static_cast<double>(x) - picture.GetHotX());
        }
    }
    // A picture without coverage would divide zero by zero, so callers pass letters that have ink.
    return weighted / sum;
}

// One partly covered pixel is enough to tell a grey picture from a one-bit one, whose values are
// all 0 or 255.
bool HasMixedValues(const ShapePicture& picture) {
    for (const auto& row : Decode(picture)) {
        for (unsigned char v : row) {
            if (v != 0 && v != 255) return true;
        }
    }
    return false;
}

// A font of the description selected into a memory DC, for reference values.
class ReferenceFont {
public:
    explicit ReferenceFont(const LOGFONTA& description)
        : dc(CreateCompatibleDC(nullptr)), font(CreateFontIndirectA(&description)) {
        // SelectObject returns the font that was in the DC before, which the destructor needs to
        // put back.
        previous_ = SelectObject(dc, font);
    }
    ~ReferenceFont() {
        // A GDI object must not be deleted while it is selected, so the earlier font goes back in
        // first, then the new font is deleted, then the DC.
        SelectObject(dc, previous_);
        DeleteObject(font);
        DeleteDC(dc);
    }
    GLYPHMETRICS Metrics(unsigned char c) const {
        GLYPHMETRICS metrics{};
        GetGlyphOutlineA(dc, c, GGO_METRICS, &metrics, 0, nullptr, &LiveFont::Mat2);
        return metrics;
    }

    HDC dc;
    HFONT font;

private:
    HGDIOBJ previous_;
};

// The file override lasts for the whole suite, while the cache is emptied on both sides of each
// test: before, so that counts start from zero, and after, so that no font made from the pinned
// file or under a WithoutOutlines guard stays cached for later tests.
class LiveFontTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { platform::SetFontFileOverride(kFace, kSansFontFile); }
    static void TearDownTestSuite() { platform::SetFontFileOverride(kFace, ""); }
    void SetUp() override { LiveFont::FlushCache(); }
    void TearDown() override { LiveFont::FlushCache(); }
};

// The two requests differ in lfWidth and lfOutPrecision, and the second must return the very
// object of the first. The stored description has its width zeroed, so neither 7 nor 12 survives
// in it.
TEST_F(LiveFontTest, RequestsDifferingOnlyInIgnoredFieldsShareOneEntry) {
    LOGFONTA first = Description(-16);
    first.lfWidth = 7;
    std::shared_ptr<LiveFont> font = LiveFont::GetLiveFont(first);
    LOGFONTA second = Description(-16, OUT_TT_PRECIS);
    second.lfWidth = 12;
    EXPECT_EQ(LiveFont::GetLiveFont(second), font);
    EXPECT_EQ(LiveFontTestAccess::CachedFonts(), 1u);
    EXPECT_EQ(font->GetLogFont().lfWidth, 0);

    // Every compared field makes a font of its own.
    const std::vector<void (*)(LOGFONTA&)> changes = {
        [](LOGFONTA& f) { f.lfHeight = -17; },     [](LOGFONTA& f) { f.lfEscapement = 900; },
        [](LOGFONTA& f) { f.lfOrientation = 900; }, [](LOGFONTA& f) { f.lfWeight = FW_BOLD; },
        [](LOGFONTA& f) { f.lfItalic = 1; },       [](LOGFONTA& f) { f.lfUnderline = 1; },
        [](LOGFONTA& f) { f.lfStrikeOut = 1; },    [](LOGFONTA& f) { f.lfCharSet = SYMBOL_CHARSET; },
        [](LOGFONTA& f) { f.lfClipPrecision = 2; }, [](LOGFONTA& f) { f.lfQuality = ANTIALIASED_QUALITY; },
        [](LOGFONTA& f) { f.lfPitchAndFamily = FF_SWISS; }, [](LOGFONTA& f) { f.lfFaceName[0] = 'l'; },
    };
    // Each round starts from a fresh description, so one field differs from the first font. The
    // face name changes in letter case alone, 'L' to 'l', so names are compared exactly. Twelve
    // changes and the first font must make 13 entries, which also shows that the changed fonts
    // share none among themselves.
    for (size_t i = 0; i < changes.size(); ++i) {
        LOGFONTA other = Description(-16);
        changes[i](other);
        EXPECT_NE(LiveFont::GetLiveFont(other), font) << "change " << i;
    }
    EXPECT_EQ(LiveFontTestAccess::CachedFonts(), 1 + changes.size());

    // The test still holds font here, yet its entry must go: flushing does not wait for holders to
    // let go.
    LiveFont::FlushCache();
    EXPECT_EQ(LiveFontTestAccess::CachedFonts(), 0u);
}

// 15 is 1111 in binary, so the font is built at 14 and its metrics match a -14 reference. The
// stored description keeps the requested -15. Heights such as 16, 20 and 24 do not end in two set
// bits, so the other tests can use a reference of the same height.
TEST_F(LiveFontTest, MakesFontsOneSizeSmallerWhenTheHeightEndsInTwoSetBits) {
    std::shared_ptr<LiveFont> font = LiveFont::GetLiveFont(Description(-15));
    TEXTMETRICA expected{};
    // The temporary ReferenceFont lives until the end of this full expression, so its DC is still
    // valid during the call.
    GetTextMetricsA(ReferenceFont(Description(-14)).dc, &expected);
    EXPECT_TRUE(font->IsTrueType());
    EXPECT_EQ(font->GetAscent(), expected.tmAscent);
    EXPECT_EQ(font->GetDescent(), expected.tmDescent);
    // The line skip is the external leading alone, not the distance between two baselines.
    EXPECT_EQ(font->GetLineSkip(), expected.tmExternalLeading);
    EXPECT_EQ(font->GetLogFont().lfHeight, -15);
    EXPECT_EQ(font->GetOutlineTextMetric().otmSize, sizeof(OUTLINETEXTMETRICA));
}

TEST_F(LiveFontTest, TrueTypeMetricsAreWholePixelsInQuarters) {
    std::shared_ptr<LiveFont> font = LiveFont::GetLiveFont(Description(-20));
    const ReferenceFont reference(Description(-20));
    for (int c = 32; c < 127; ++c) {
        LiveFont::Glyph* glyph = font->GetGlyph(static_cast<unsigned char>(c));
        const GLYPHMETRICS metrics = reference.Metrics(static_cast<unsigned char>(c));
        EXPECT_EQ(glyph->GetAdvanceWidth() % 4, 0) << c;
        EXPECT_EQ(glyph->GetAdvanceWidth(), 4 * metrics.gmCellIncX) << c;
        // The signs are opposite because GDI measures from the pen to the left edge of the black
        // box, and the hotspot runs from the left edge to the pen. An origin of 1 pixel gives a
        // hotspot of -4 quarters.
        EXPECT_EQ(glyph->GetHotX(), -4 * metrics.gmptGlyphOrigin.x) << c;
        EXPECT_EQ(glyph->GetXSize(), 4 * static_cast<int>(metrics.gmBlackBoxX)) << c;
    }
}

TEST_F(LiveFontTest, TrueTypeGlyphHasOnePictureForAllPhases) {
    // The shared pointer is a temporary that ends with this statement; the glyph stays usable
    // because the cache holds the font until the flush in TearDown.
    LiveFont::Glyph* glyph = LiveFont::GetLiveFont(Description(-20))->GetGlyph('W');
    ShapePicture* picture = glyph->GetPic(0);
    ASSERT_NE(picture, nullptr);
    for (int phase = 1; phase < 4; ++phase) EXPECT_EQ(glyph->GetPic(phase), picture);
    EXPECT_EQ(picture->GetOrigXSize() * 4, glyph->GetAdvanceWidth());
}

TEST_F(LiveFontTest, CharactersTheFontLacksShareTheDefaultGlyph) {
    std::shared_ptr<LiveFont> font = LiveFont::GetLiveFont(Description(-16));
    LiveFont::Glyph* missing = font->GetGlyph(31);
    EXPECT_EQ(font->GetGlyph(5), missing);     // below the font's first character
    EXPECT_EQ(font->GetGlyph(30), missing);    // in range, but drawn as the missing shape
    EXPECT_EQ(font->GetGlyph(0x81), missing);  // no character in the code page
    EXPECT_TRUE(LiveFontTestAccess::UsesDefault(*font, 5));
    EXPECT_TRUE(LiveFontTestAccess::UsesDefault(*font, 30));
    // Code 31 owns the glyph that the others borrow, so it is not flagged itself.
    EXPECT_FALSE(LiveFontTestAccess::UsesDefault(*font, 31));

    LiveFont::Glyph* letter = font->GetGlyph('A');
    EXPECT_NE(letter, missing);
    EXPECT_EQ(letter->GetChar(), 'A');
    EXPECT_FALSE(LiveFontTestAccess::UsesDefault(*font, 'A'));
    EXPECT_EQ(font->GetGlyph('A'), letter);
}

TEST_F(LiveFontTest, BlankCharactersKeepTheirGlyphWhenTheMissingShapeIsEmpty) {
    // This face's missing-glyph shape has no outline, like a space.
    constexpr const char* kSerif = "LiveFont Pinned Serif";
    platform::SetFontFileOverride(kSerif, "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf");
    LOGFONTA description = Description(-20);
    std::strncpy(description.lfFaceName, kSerif, LF_FACESIZE - 1);
    std::shared_ptr<LiveFont> font = LiveFont::GetLiveFont(description);
    LiveFont::Glyph* space = font->GetGlyph(' ');
    // A space has no outline either, so comparing shapes alone would take it for a missing
    // character and give it that shape's advance.
    EXPECT_NE(space, font->GetGlyph(31));
    EXPECT_FALSE(LiveFontTestAccess::UsesDefault(*font, ' '));
    EXPECT_EQ(space->GetAdvanceWidth(), 4 * ReferenceFont(description).Metrics(' ').gmCellIncX);
    // The flush comes before the override changes, so no cached font of this face outlives the
    // setting it was made under.
    LiveFont::FlushCache();
    platform::SetFontFileOverride(kSerif, "");
}

TEST_F(LiveFontTest, GaspRangesChooseGreyOrOneBitGlyphs) {
    // The pinned face asks for grey up to 8 pixels per em, grid fitting
    // alone up to 17, both above; a positive (cell) height counts as huge.
    const struct {
        LONG height;
        uint16_t flags;
    } cases[] = {{-8, 2}, {-9, 1}, {-17, 1}, {-18, 3}, {-40, 3}, {20, 3}};
    for (const auto& c : cases) {
        std::shared_ptr<LiveFont> font = LiveFont::GetLiveFont(Description(c.height));
        EXPECT_EQ(LiveFontTestAccess::GaspFlags(*font), c.flags) << c.height;
        // The flag of value 2 decides. At -17 the flags are 1 and 'S' must consist of 0 and 255
        // alone; at -18 they are 3 and its curves must show partly covered pixels.
        EXPECT_EQ(HasMixedValues(*font->GetGlyph('S')->GetPic(0)), (c.flags & 2) != 0) << c.height;
    }
}

TEST_F(LiveFontTest, UnderlineRowsSpanTheAdvanceInFullCoverage) {
    for (LONG height : {-12, -20}) {  // one-bit and grey glyphs
        std::shared_ptr<LiveFont> font = LiveFont::GetLiveFont(Description(height, 0, 1));
        const OUTLINETEXTMETRICA outline = font->GetOutlineTextMetric();
        // A space has no ink of its own, so each row of its picture is either line or empty, and
        // the line's rows can simply be counted.
        LiveFont::Glyph* space = font->GetGlyph(' ');
        const ShapePicture& picture = *space->GetPic(0);
        // The underscore size can round to zero in a small font, but the line is still one pixel
        // thick.
        const int thickness = std::max(outline.otmsUnderscoreSize, 1);
        EXPECT_EQ(picture.GetXSize() * 4, space->GetAdvanceWidth()) << height;
        int lineRows = 0;
        for (const auto& row : Decode(picture)) {
            const bool line = row == std::vector<unsigned char>(row.size(), 0);
            EXPECT_TRUE(line || row == std::vector<unsigned char>(row.size(), 255)) << height;
            lineRows += line;
        }
        EXPECT_EQ(lineRows, thickness) << height;

        // A letter keeps its own pixels above the line.
        const ShapePicture& plain = *LiveFont::GetLiveFont(Description(height))->GetGlyph('o')->GetPic(0);
        const ShapePicture& lined = *font->GetGlyph('o')->GetPic(0);
        const auto covered = [](const std::vector<unsigned char>& row) {
            return std::count_if(row.begin(), row.end(), [](unsigned char v) { return v != 255; });
        };
        EXPECT_GT(lined.GetYSize(), plain.GetYSize()) << height;
        // Decode puts the bottom row first, so back() is the top row, away from the line. Covered
        // pixels are counted instead of comparing the rows directly, because the underlined
        // picture may be wider than the plain one.
        EXPECT_EQ(covered(Decode(lined).back()), covered(Decode(plain).back())) << height;
    }
}

TEST_F(LiveFontTest, FontWithoutOutlinesDrawsOnePictureAtItsOwnSize) {
    const LiveFontTestAccess::WithoutOutlines withoutOutlines;
    std::shared_ptr<LiveFont> font = LiveFont::GetLiveFont(Description(-20));
    EXPECT_FALSE(font->IsTrueType());
    EXPECT_EQ(font->GetLogFont().lfHeight, -20);
    LiveFont::Glyph* glyph = font->GetGlyph('H');
    SIZE once{}, twice{};
    const ReferenceFont reference(Description(-20));
    // Subtracting the extent of one letter from that of two cancels whatever GDI adds once per
    // string. Extents of 14 and 28 would give an advance of 14 pixels, or 56 quarters.
    GetTextExtentPoint32A(reference.dc, "H", 1, &once);
    GetTextExtentPoint32A(reference.dc, "HH", 2, &twice);
    EXPECT_EQ(glyph->GetAdvanceWidth(), 4 * (twice.cx - once.cx));
    // Phase 2 is requested before phase 0, so sharing must not depend on phase 0 being drawn
    // first.
    ShapePicture* picture = glyph->GetPic(2);
    EXPECT_EQ(glyph->GetPic(0), picture);
    EXPECT_FALSE(HasMixedValues(*picture));
    // 'H' stands on the baseline: its stems reach the hotspot row.
    EXPECT_EQ(picture->GetHotY(), 0);
    EXPECT_EQ(glyph->GetHotX(), 4 * picture->GetHotX());
    EXPECT_EQ(glyph->GetXSize(), 4 * picture->GetXSize());
}

TEST_F(LiveFontTest, QuadrupledFontShiftsEachPhaseByAQuarterPixel) {
    const LiveFontTestAccess::WithoutOutlines withoutOutlines;
    // The first request for a description decides how its font is drawn. Here that is the plain
    // one, and the OUT_TT_PRECIS request that follows just receives it, so the quadrupled form can
    // be had only after the flush.
    std::shared_ptr<LiveFont> plain = LiveFont::GetLiveFont(Description(-24));
    std::shared_ptr<LiveFont> font = LiveFont::GetLiveFont(Description(-24, OUT_TT_PRECIS));
    EXPECT_EQ(font, plain);  // lfOutPrecision is not compared
    LiveFont::FlushCache();

    font = LiveFont::GetLiveFont(Description(-24, OUT_TT_PRECIS));
    EXPECT_EQ(font->GetLogFont().lfHeight, -24);
    // The reverse holds too: a request without OUT_TT_PRECIS now receives the quadrupled font.
    EXPECT_EQ(LiveFont::GetLiveFont(Description(-24)), font);
    TEXTMETRICA ownSize{};
    GetTextMetricsA(ReferenceFont(Description(-24)).dc, &ownSize);
    EXPECT_EQ(font->GetAscent(), ownSize.tmAscent);

    for (unsigned char c : {'l', 'V'}) {
        LiveFont::Glyph* glyph = font->GetGlyph(c);
        double centres[4];
        for (int phase = 0; phase < 4; ++phase) {
            const ShapePicture* picture = glyph->GetPic(phase);
            ASSERT_NE(picture, nullptr);
            EXPECT_TRUE(HasMixedValues(*picture)) << c;
            // Each centre is taken from the picture's own hotspot, so phases whose pictures differ
            // in width remain comparable.
            centres[phase] = CoverageCentre(*picture);
            // The division drops the remainder: an advance of 65 quarters goes with an original
            // width of 16 pixels.
            EXPECT_EQ(picture->GetOrigXSize(), glyph->GetAdvanceWidth() / 4) << c;
        }
        // A stem a few quarter pixels wide moves by whole quarter pixels of
        // its width, so single steps vary about a quarter pixel.
        for (int phase = 1; phase < 4; ++phase) {
            EXPECT_NE(glyph->GetPic(phase), glyph->GetPic(phase - 1));
            EXPECT_NEAR(centres[phase] - centres[phase - 1], 0.25, 0.1) << c << " phase " << phase;
        }
        EXPECT_NEAR(centres[3] - centres[0], 0.75, 0.1) << c;
        EXPECT_EQ(glyph->GetHotX(), 4 * glyph->GetPic(0)->GetHotX());
        // The last phase sits furthest right, so it determines how far the glyph reaches past its
        // advance. A picture 17 pixels wide with hotspot 0 and an advance of 64 gives 4 * 17 - 64
        // = 4 quarters.
        EXPECT_EQ(glyph->GetBackOverhang(),
                  4 * (glyph->GetPic(3)->GetXSize() - glyph->GetPic(3)->GetHotX()) - glyph->GetAdvanceWidth());
    }
    // The advance is measured at four times the size: quarter pixels.
    SIZE once{}, twice{};
    // 96 is 4 * 24, so one pixel at this size is a quarter pixel of the tested font, and the
    // difference is compared without a factor of four.
    const ReferenceFont large(Description(-96));
    GetTextExtentPoint32A(large.dc, "V", 1, &once);
    GetTextExtentPoint32A(large.dc, "VV", 2, &twice);
    EXPECT_EQ(font->GetGlyph('V')->GetAdvanceWidth(), twice.cx - once.cx);
}

}  // namespace
