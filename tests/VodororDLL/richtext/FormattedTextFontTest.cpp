// The font table of formatted texts: entries validated against the
// installed (Liberation) faces, sharing and reuse of entries, use counts,
// size conversions and the effective font of inheriting characters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/gdi/Gdi.h"
#include "Platform/gdi/Text.h"
#include "VodororDLL/richtext/FormattedText.h"
#include "tests/VodororDLL/richtext/RecordingDisplayer.h"

// Gives the tests direct calls to the font table: looking up an index, changing a use count, and
// taking a range of characters off their entries. It stands outside the unnamed namespace, where
// its name has external linkage and a friend declaration can match it.
class FormattedTextTestAccess {
public:
    static short Index(FormattedText& text, FormattedText::Font font) { return text.GetFontIndex(font); }
    // Raises the count without a character behind it, so a test can put an entry in any state of
    // use.
    static void Count(FormattedText& text, short index, int n) { text.GetFont(index)->Increase(n); }
    static int Uncount(FormattedText& text, short index, int n) { return text.GetFont(index)->Decrease(n); }
    static void Uncount(FormattedText& text, FormattedText::Marker m) { text.RemoveZeichenEntry(m); }
};

namespace {

using FontAccess = FormattedTextTestAccess;
using TextFont = FormattedText::Font;
using TextPosition = FormattedText::Position;
using richtext_testing::Plain;
using richtext_testing::RecordingDisplayer;
using Strings = std::vector<std::string>;

TextFont Face(const char* face, int size = 12) {
    return TextFont(size, face, 0, false, false, false, false, nullptr, "", "", 1033, false, false, 0);
}

TEST(FormattedTextFonts, FacesAreValidatedAgainstTheirLiberationTwins) {
    const struct {
        const char* face;
        const char* liberation;
        int pitchAndFamily;
    } cases[] = {
        {"Arial", "Liberation Sans", FF_SWISS | VARIABLE_PITCH},
        {"Times New Roman", "Liberation Serif", FF_ROMAN | VARIABLE_PITCH},
        {"Courier New", "Liberation Mono", FF_MODERN | FIXED_PITCH},
    };
    HDC dc = CreateCompatibleDC(nullptr);
    for (const auto& c : cases) {
        const TextFont font = Face(c.face, 12);
        // 12 points at 96 pixels per inch are 16 pixels. The negative sign asks GDI for the height
        // of the characters, not of the cell.
        EXPECT_EQ(font.lfHeight, -16) << c.face;
        EXPECT_EQ(font.lfWeight, FW_NORMAL);
        EXPECT_EQ(font.lfCharSet, ANSI_CHARSET) << c.face;
        EXPECT_EQ(font.lfPitchAndFamily, c.pitchAndFamily) << c.face;
        EXPECT_EQ(font.lfOutPrecision, OUT_TT_PRECIS) << c.face;
        EXPECT_EQ(font.GetCount(), 0);

        // The twin is created under its own name at the same height; equal ascent and descent then
        // show that the font carries the metrics of that face.
        HFONT twin = CreateFontA(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, c.liberation);
        HGDIOBJ previous = SelectObject(dc, twin);
        TEXTMETRICA metrics{};
        ASSERT_TRUE(GetTextMetricsA(dc, &metrics));
        // A font must not be deleted while a device context has it selected, so the earlier object
        // goes back first.
        SelectObject(dc, previous);
        DeleteObject(twin);
        EXPECT_EQ(font.ascent, metrics.tmAscent) << c.face;
        EXPECT_EQ(font.descent, metrics.tmDescent) << c.face;
    }
    DeleteDC(dc);

    const TextFont bold(20, "Arial", 0x123456, true, true, true, true, nullptr, "one", "two", 1031, true, true, 0);
    EXPECT_EQ(bold.lfWeight, FW_BOLD);
    EXPECT_EQ(bold.lfItalic + bold.lfUnderline + bold.lfStrikeOut, 3);
    // 20 * 96 / 72 = 26.67, rounded to 27.
    EXPECT_EQ(bold.lfHeight, -27);
    // Face names keep at most 31 characters.
    const TextFont longName = Face("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    // The name field of a LOGFONT has 32 bytes including the closing zero, so the 26 letters and
    // the digits 0 to 4 fit.
    EXPECT_EQ(std::string(longName.lfFaceName), "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");
}

TEST(FormattedTextFonts, SizesConvertBetweenPointsAndHeights) {
    // The factor is 96 / 72, rounded to the nearest pixel: 14 points give 18.67, so 19, and 8
    // points give 10.67, so 11. Sizes below 1 count as 1 and sizes above 288 as 288, hence 384 for
    // 300 points.
    const struct {
        int points, height;
    } cases[] = {{12, -16}, {0, -1}, {-5, -1}, {1, -1}, {300, -384}, {288, -384}, {14, -19}, {8, -11}};
    for (const auto& c : cases) EXPECT_EQ(TextFont::HeightFromPoints(c.points), c.height) << c.points;
    EXPECT_EQ(TextFont::PointsFromHeight(-16), 12);
    EXPECT_EQ(TextFont::PointsFromHeight(-1), 1);
    EXPECT_EQ(TextFont::PointsFromHeight(-384), 288);
    // 19 * 72 / 96 = 14.25, so 14: the size survives the way there and back although the height
    // was rounded.
    EXPECT_EQ(TextFont::PointsFromHeight(-19), 14);
}

// Walks through the lookup: an equal entry first, then a free one, which is an entry with count 0,
// then a new one at the end. A lookup does not count as a use, so the test raises each count at
// once; otherwise the next unequal font would overwrite that entry.
TEST(FormattedTextFonts, NewFontsReuseEqualThenFreeEntriesThenAppend) {
    FormattedText text(nullptr);
    RecordingDisplayer displayer;
    text.AddDisplayer(&displayer);
    const TextFont a = Plain(10), b = Plain(11), c = Plain(12), d = Plain(13);
    ASSERT_EQ(FontAccess::Index(text, a), 0);
    FontAccess::Count(text, 0, 3);
    ASSERT_EQ(FontAccess::Index(text, b), 1);
    FontAccess::Count(text, 1, 1);
    ASSERT_EQ(FontAccess::Index(text, c), 2);
    FontAccess::Count(text, 2, 1);
    EXPECT_EQ(FontAccess::Uncount(text, 1, 1), 0);
    EXPECT_EQ(displayer.calls, (Strings{"font inserted 0", "font inserted 1", "font inserted 2"}));

    // Equal to the free entry: it comes back silently.
    displayer.calls.clear();
    EXPECT_EQ(FontAccess::Index(text, b), 1);
    EXPECT_TRUE(displayer.calls.empty());

    // Unequal: the free entry is overwritten.
    EXPECT_EQ(FontAccess::Index(text, d), 1);
    EXPECT_EQ(displayer.calls, (Strings{"font modified 1"}));
    EXPECT_EQ(text.GetFont(1)->lfHeight, d.lfHeight);
    EXPECT_EQ(text.GetFont(1)->GetCount(), 0);

    // No free entry: appended.
    FontAccess::Count(text, 1, 1);
    displayer.calls.clear();
    EXPECT_EQ(FontAccess::Index(text, b), 3);
    EXPECT_EQ(displayer.calls, (Strings{"font inserted 3"}));

    // Width, metrics and count take no part in equality.
    TextFont wide = a;
    wide.lfWidth = 9;
    wide.ascent = 1;
    wide.descent = 1;
    EXPECT_EQ(FontAccess::Index(text, wide), 0);
}

// Links compare by target and not by address, and a missing link equals an empty one whichever
// side it is on. An attribute flagged as inherited is left out of the comparison, but the flags
// themselves must agree.
TEST(FormattedTextFonts, EqualityFollowsLinksAndSkipsInheritedAttributes) {
    WyLink target;
    target.SetLink("http://example.org/");
    WyLink sameTarget;
    sameTarget.SetLink("http://example.org/");
    WyLink empty;
    auto withLink = [](const WyLink* link, int inherited = 0) {
        return TextFont(12, "Arial", 0, false, false, false, false, link, "", "", 1033, false, false, inherited);
    };
    EXPECT_TRUE(withLink(&target) == withLink(&sameTarget));
    EXPECT_FALSE(withLink(&target) == withLink(nullptr));
    EXPECT_TRUE(withLink(nullptr) == withLink(&empty));
    EXPECT_TRUE(withLink(&empty) == withLink(nullptr));
    EXPECT_TRUE(withLink(&target, TextFont::InheritLink) == withLink(nullptr, TextFont::InheritLink));
    EXPECT_FALSE(withLink(nullptr, TextFont::InheritLink) == withLink(nullptr));

    TextFont small = Plain(8), big = Plain(30);
    small.inherited = big.inherited = TextFont::InheritSize;
    EXPECT_TRUE(small == big);
    EXPECT_FALSE(Plain(8) == Plain(30));
    TextFont other = Plain();
    other.extraText2 = "x";
    EXPECT_FALSE(other == Plain());
    // Starts again from the plain font, so that marked is the one difference.
    other = Plain();
    other.marked = true;
    EXPECT_FALSE(other == Plain());

    // Copies carry the link (their own) and no count.
    const TextFont linked = withLink(&target);
    const TextFont copy(&linked);
    ASSERT_NE(copy.link, nullptr);
    EXPECT_NE(copy.link.get(), linked.link.get());
    EXPECT_TRUE(copy.link->IsEqual(&target));
    EXPECT_TRUE(copy == linked);
}

// The bullet is inserted as character 0. Asked by position, the text returns the effective font,
// with the inherited attributes already filled in from the break.
TEST(FormattedTextFonts, ABulletTakesItsBreaksAttributesButFaceAndUnderline) {
    const TextFont red(20, "Arial", 0xFF0000, true, false, true, false, nullptr, "", "", 1031, false, false, 0);
    FormattedText text(nullptr, "ab\n", red, nullptr);
    FormattedText::Marker none;
    text.SetNumbering(0, FormattedText::Absatz::Bullet, none, false, true);
    const TextFont bullet = text.GetFont(TextPosition(0, 0));
    EXPECT_EQ(bullet.color, 0xFF0000u);
    EXPECT_EQ(TextFont::PointsFromHeight(bullet.lfHeight), 20);
    EXPECT_EQ(bullet.lfWeight, FW_BOLD);
    EXPECT_EQ(bullet.language, 1031);
    EXPECT_STREQ(bullet.lfFaceName, "Symbol");
    EXPECT_EQ(bullet.lfUnderline, 0);
    // -35 is ~34, and 34 is 32 + 2, so two flag bits are clear and the others set, in step with
    // the two attributes that the bullet keeps for itself.
    EXPECT_EQ(bullet.inherited, -35);
    EXPECT_EQ(text.GetFont(text.GetPar(0)->GetChar(1)->GetFontIdx())->GetCount(), 2);
}

TEST(FormattedTextFonts, InheritingFromThePreviousCharacter) {
    FormattedText text(nullptr, "ab\ncd", Plain(), nullptr);
    TextFont blueInheritingColour = Plain(12, 0x0000FF);
    blueInheritingColour.inherited = TextFont::InheritColor;
    const short inheriting = FontAccess::Index(text, blueInheritingColour);
    for (TextPosition p : {TextPosition(0, 0), TextPosition(1, 0)}) {
        FormattedText::Zeichen& z = *text.GetPar(p.par)->GetChar(p.index);
        // Changes the character's index and leaves the use counts alone. The count checked at the
        // end belongs to the copy, which has a font table of its own.
        z.SetFontIdx(inheriting);
        z.SetInheritedAttributes(FormattedText::Zeichen::InheritPrevious);
    }
    // At the start of the document there is nothing to inherit from.
    EXPECT_EQ(text.GetFont(TextPosition(0, 0)).color, 0x0000FFu);
    // Across the paragraph start to the break before it.
    EXPECT_EQ(text.GetFont(TextPosition(1, 0)).color, 0u);

    // Copied, the character stands on its effective font and inherits no more.
    text.SetMarker(FormattedText::Marker(TextPosition(1, 0), TextPosition(1, 2), false), 0);
    FormattedText copy(nullptr);
    text.CopyText(copy);
    const FormattedText::Zeichen& copied = *copy.GetPar(0)->GetChar(0);
    EXPECT_FALSE(copied.HasInheritedAttributes());
    const TextFont* copiedFont = copy.GetFont(copied.GetFontIdx());
    EXPECT_EQ(copiedFont->color, 0u);
    EXPECT_EQ(copiedFont->inherited, 0);
    // Without the inheritance c has the same font as d, so both stand on one entry, counted twice.
    EXPECT_EQ(copied.GetFontIdx(), copy.GetPar(0)->GetChar(1)->GetFontIdx());
    EXPECT_EQ(copiedFont->GetCount(), 2);
}

TEST(FormattedTextFonts, CountsNeverGoBelowZero) {
    FormattedText text(nullptr, "abc", Plain(), nullptr);
    // Three characters and the paragraph's break make 4. Taking a range off lowers the count by
    // its length and leaves the characters with index -1, no font.
    ASSERT_EQ(text.GetFont(0)->GetCount(), 4);
    FontAccess::Uncount(text, FormattedText::Marker(TextPosition(0, 0), TextPosition(0, 2), false));
    EXPECT_EQ(text.GetFont(0)->GetCount(), 2);
    EXPECT_EQ(text.GetPar(0)->GetChar(0)->GetFontIdx(), -1);
    // A run of 3 against a count of 2 leaves the count.
    text.GetPar(0)->GetChar(0)->SetFontIdx(0);
    text.GetPar(0)->GetChar(1)->SetFontIdx(0);
    TextFont* entry = text.GetFont(0);
    // A decrease larger than the count is refused whole and returns the count as it stands.
    // Cutting it down to 0 would mark an entry still in use as free.
    EXPECT_EQ(FontAccess::Uncount(text, 0, 5), 2);
    EXPECT_EQ(entry->GetCount(), 2);
    FormattedText::Marker all(TextPosition(0, 0), TextPosition(0, 3), false);
    // Three characters now point to an entry counted 2, so the run of 3 is refused as above, and a
    // second pass over the same range must not lower the count either.
    FontAccess::Uncount(text, all);
    FontAccess::Uncount(text, all);
    EXPECT_EQ(entry->GetCount(), 2);
}

}  // namespace
