// Layout of formatted-text pictures: line breaking, placement, options and
// the incremental re-layout on the text's notifications.  Most cases use a
// font of fixed advances (10 pixels a character, lines 10 rows high); the
// last ones lay out with the Liberation faces the system maps "Arial" to.
#include "VodororDLL/richtext/FormattedTextPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "VodororDLL/pictures/fonts/LiveFont.h"
#include "tests/VodororDLL/richtext/FixedAdvanceFont.h"
#include "tests/VodororDLL/support/ParagraphFormats.h"

namespace {

using testing_richtext::FixedAdvanceFont;
using testing_richtext::ParagraphFormat;
using TextPosition = FormattedText::Position;
using Marker = FormattedText::Marker;

// Line positions and widths are in quarter pixels, while wrap widths, indents, tab stops and line
// tops are in whole pixels, hence the factor 4 in many expectations. A character of 10 pixels
// makes kQ 40.
constexpr int kQ = FixedAdvanceFont::kAdvance;  // one character, quarter pixels

// A text in the fixed font shown by a picture of the given wrap width.
struct ShownText {
    // The default wrap width of 100 pixels holds exactly ten characters, the measure behind the
    // expected line ranges below. The last argument of the picture is its line limit, and 0 sets
    // none.
    explicit ShownText(const char* content, int width = 100, FormattedText::Absatz* format = nullptr)
        : text(nullptr, content, FixedAdvanceFont::Font(), format),
          picture(&text, width, 0, FormattedTextPicture::AlignBottom, false, 0) {}

    // (first, last) of every line of a paragraph.
    std::vector<std::pair<int, int>> Lines(int par = 0) const {
        // Both ends are inclusive character indexes within the paragraph: a line (0, 7) holds
        // eight characters and the next one begins at 8.
        std::vector<std::pair<int, int>> lines;
        for (const auto& line : picture.GetParagraphLayout(par)->lines) lines.emplace_back(line.first, line.last);
        return lines;
    }
    // The reference points into the picture's own layout record, so a test that changes an option
    // asks for the line again afterwards. at() throws for a line that does not exist instead of
    // reading past the end.
    const FormattedTextPicture::LineFull& Line(int par, int n) const {
        return picture.GetParagraphLayout(par)->lines.at(static_cast<size_t>(n));
    }

    // The text must be declared before the picture: members are constructed in this order and
    // destroyed in reverse, so the text exists when the picture takes its address and outlives it.
    FormattedText text;
    FormattedTextPicture picture;
};

using LineRanges = std::vector<std::pair<int, int>>;

TEST(FormattedTextLayout, AnEmptyTextIsOneParagraphOfHeightZeroInAOnePixelPicture) {
    FormattedTextPicture picture(nullptr);
    ASSERT_EQ(picture.GetNumOfParagraphLayouts(), 1);
    EXPECT_EQ(picture.GetParagraphLayout(0)->height, 0);
    EXPECT_EQ(picture.GetXSize(), 1);
    EXPECT_EQ(picture.GetYSize(), 1);
    // The paragraph's own height is 0, so the whole 30 rows come from the minimum; the original
    // height has to follow as well.
    picture.SetMinimumHeight(30);
    EXPECT_EQ(picture.GetYSize(), 30);
    EXPECT_EQ(picture.GetOrigYSize(), 30);
    // A negative minimum takes the limit away again, and the height falls from 30 back to the one
    // pixel of an empty picture.
    picture.SetMinimumHeight(-1);
    EXPECT_EQ(picture.GetYSize(), 1);
}

TEST(FormattedTextLayout, WordsBreakAtSpacesAndHyphensThatFollowAWordCharacter) {
    struct Case {
        const char* text;
        LineRanges lines;
    };
    // Traced for the first case: "aaa bbb" takes 70 pixels and " ccc" would end at 110, so the
    // line breaks after the space at index 7. In the second case the ten b's fill the 100 pixels
    // exactly and still fit.
    const Case cases[] = {
        // The line keeps its trailing space; the next word starts the next line.
        {"aaa bbb ccc", {{0, 7}, {8, 10}}},
        // After the hyphen a line may break ...
        {"aa-bbbbbbbbbb", {{0, 2}, {3, 12}}},
        // ... but a hyphen after a space starts a word and no break follows it.
        {"a -bbbbbbbbbb", {{0, 1}, {2, 12}}},
        // A word wider than the line stands alone and overflows.
        {"a bbbbbbbbbbbbbbb c", {{0, 1}, {2, 17}, {18, 18}}},
    };
    for (const Case& c : cases) {
        ShownText shown(c.text);
        EXPECT_EQ(shown.Lines(), c.lines) << c.text;
    }
}

TEST(FormattedTextLayout, PositionsAdvanceByGlyphAndTabsJumpToStops) {
    ShownText shown("aaa bbb ccc");
    const auto& first = shown.Line(0, 0);
    EXPECT_EQ(first.width, 7 * kQ) << "without the trailing space";
    EXPECT_EQ(first.trailingSpaces, 1);
    // There is one entry more than characters: entry i is the left edge of character i, and the
    // last entry is the end of the line. The space at index 7 begins and ends at 7 * kQ, hence the
    // repeated value.
    EXPECT_EQ(first.positions, (std::vector<int32_t>{0, kQ, 2 * kQ, 3 * kQ, 4 * kQ, 5 * kQ, 6 * kQ, 7 * kQ, 7 * kQ}))
        << "trailing white space takes no room without cursors";
    // Positions and character offsets start anew on each line, so entry 0 belongs to character 8
    // of the paragraph.
    EXPECT_EQ(shown.Line(0, 1).positions, (std::vector<int32_t>{0, kQ, 2 * kQ, 3 * kQ}));
    EXPECT_EQ(first.top, 0);
    EXPECT_EQ(shown.Line(0, 1).top, 10);
    EXPECT_EQ(shown.picture.GetYSize(), 20);

    // Default stops every 48 pixels; a stop of the paragraph wins.
    ShownText tabbed("a\tb\tc", 400);
    // The a ends at 10 pixels and the tab jumps to 48; the b ends at 58 and the next tab jumps to
    // 96. The tab's own entry is where it begins, so the jump shows in the entry after it.
    EXPECT_EQ(tabbed.Line(0, 0).positions, (std::vector<int32_t>{0, kQ, 48 * 4, 48 * 4 + kQ, 96 * 4, 96 * 4 + kQ}));
    const auto format = ParagraphFormat(FormattedText::Left);
    format->GetTabs().push_back(FormattedText::Absatz::Tab(FormattedText::Absatz::TabLeft, 30));
    ShownText stopped("a\tb", 400, format.get());
    // Entry 2 is the b behind the tab: the stop at 30 pixels is used instead of the default one at
    // 48.
    EXPECT_EQ(stopped.Line(0, 0).positions[2], 30 * 4);
}

TEST(FormattedTextLayout, TrailingSpacesTakeWidthOnlyWithCursorsShown) {
    ShownText shown("abc   ");
    EXPECT_EQ(shown.Line(0, 0).positions.back(), 3 * kQ);
    // Showing cursors changes the layout of a text already laid out: the three spaces now count,
    // and the line end moves from 30 to 60 pixels.
    shown.picture.SetDisplaysCursors(true);
    EXPECT_EQ(shown.Line(0, 0).positions.back(), 6 * kQ);
    // Room for the cursor: one column each side.
    EXPECT_EQ(shown.picture.GetParagraphLayout(0)->minX, -1);
}

TEST(FormattedTextLayout, AlignmentsAndIndentsPlaceTheLines) {
    struct Case {
        std::unique_ptr<FormattedText::Absatz> format;
        int start;  // pixels of the first line's first character
    };
    // The 30 pixels of "abc" start at 5 + 7 = 12, at (100 - 30) / 2 = 35 and at 100 - 10 - 30 =
    // 60. The arguments after the alignment are left, first-line and right indent.
    Case cases[] = {
        {ParagraphFormat(FormattedText::Left, 5, 7), 12},
        {ParagraphFormat(FormattedText::Center), (100 - 30) / 2},
        // Right indent r: right-aligned lines end r pixels before the wrap width.
        {ParagraphFormat(FormattedText::Right, 0, 0, 10), 100 - 10 - 30},
    };
    for (Case& c : cases) {
        ShownText shown("abc", 100, c.format.get());
        EXPECT_EQ(shown.Line(0, 0).positions.front(), c.start * 4);
        // The picture begins at its leftmost text rather than at the layout's column 0, so the
        // hotspot lies outside it at -12, -35 and -60. All three starts are below 100, so the
        // min() leaves them as they are.
        EXPECT_EQ(shown.picture.GetHotX(), -std::min(c.start, 100)) << "column 0 of the layout is the position";
    }
    // Following lines are indented by the left indent only.
    const auto hanging = ParagraphFormat(FormattedText::Left, 20, -20);
    // A first indent of -20 cancels the left indent of 20, so the first line starts at column 0
    // and has the full 100 pixels.
    ShownText shown("aaaa bbbb cccc", 100, hanging.get());
    EXPECT_EQ(shown.Lines(), (LineRanges{{0, 9}, {10, 13}}));
    EXPECT_EQ(shown.Line(0, 1).positions.front(), 20 * 4);
}

TEST(FormattedTextLayout, JustifiedLinesEndAtOneColumnWithoutWideningLeadingOrLinkSpaces) {
    const auto owned = ParagraphFormat(FormattedText::Justify);
    FormattedText::Absatz* justify = owned.get();
    ShownText shown("a b cc dd e ff gg hhh i", 100, justify);
    // "a b cc dd" takes 90 pixels and "e ff gg" 70, so their inner spaces must absorb 10 and 30
    // pixels. Adding the next word would need 110 pixels in both cases.
    ASSERT_EQ(shown.Lines(), (LineRanges{{0, 9}, {10, 17}, {18, 22}}));
    for (int n : {0, 1}) {
        const auto& line = shown.Line(0, n);
        // The index last - first is the trailing space, and its left edge is the right edge of the
        // last visible character. That edge has to meet the wrap width.
        EXPECT_EQ(line.positions[line.last - line.first], 100 * 4) << "line " << n << " ends at the wrap width";
    }
    EXPECT_EQ(shown.Line(0, 2).positions.back(), 5 * kQ) << "the last line is not justified";

    // The first line is "  a b cc " with 80 visible pixels, so 20 are left to share out. They go
    // to the spaces behind a and b, and the a still starts at 20 pixels.
    ShownText leading("  a b cc dd", 100, justify);
    EXPECT_EQ(leading.Line(0, 0).positions[1], kQ) << "leading spaces keep their advance";
    EXPECT_EQ(leading.Line(0, 0).positions[2], 2 * kQ);

    // Spaces inside a link are link characters: not widened, and no break.
    WyLink link;
    link.SetLink("http://example.org/");
    FormattedText text(nullptr, "a b ", FixedAdvanceFont::Font(), justify);
    // The linked part gets its own font carrying the link, and the text is put together from three
    // pieces because a text is constructed with a single font.
    FormattedText linked(nullptr, "c d", FixedAdvanceFont::Font(0, false, &link), nullptr);
    FormattedText tail(nullptr, " eeeeee", FixedAdvanceFont::Font(), nullptr);
    FormattedTextPicture picture(&text, 100, 0, FormattedTextPicture::AlignBottom, false, 0);
    for (FormattedText* part : {&linked, &tail}) {
        // The end is computed anew on each pass because the text grows: the link goes in at index
        // 4 and the tail at index 7.
        Marker end(TextPosition(0, text.GetPar(0)->GetNumOfChars()), TextPosition(0, text.GetPar(0)->GetNumOfChars()),
                   false);
        // ReplaceText replaces the range of marker 0, so an empty marker at the end makes it
        // append. The picture already shows the text, so the lines checked below come from its
        // updates.
        text.SetMarker(end, 0);
        FormattedText removed(nullptr);
        text.ReplaceText(part, end, removed, FormattedText::ReplaceTextExit::OtherEdit);
    }
    const auto& justified = picture.GetParagraphLayout(0)->lines.at(0);
    // The seven visible characters take 70 pixels and "eeeeee" would end at 140. The 30 spare
    // pixels must fit into the spaces at 1 and 3, since the one at 5 belongs to the link.
    ASSERT_EQ(justified.last, 7) << "\"a b c d \" on the first line";
    const std::vector<int32_t>& p = justified.positions;
    EXPECT_EQ(p[6] - p[5], kQ) << "the space of the link keeps its advance";
    EXPECT_GT(p[2] - p[1], kQ) << "a space outside the link widens";
}

TEST(FormattedTextLayout, ALineLimitKeepsTheFirstLinesAndNoFurtherParagraph) {
    FormattedText text(nullptr, "aaaa bbbb cccc dddd eeee ffff\nnext", FixedAdvanceFont::Font(), nullptr);
    // Unlimited, the first paragraph would fill three lines of two words each. The limit of 2
    // drops the third line and, with it, the paragraph "next".
    FormattedTextPicture picture(&text, 100, 0, FormattedTextPicture::AlignTop, false, 2);
    ASSERT_EQ(picture.GetNumOfParagraphLayouts(), 1);
    EXPECT_EQ(picture.GetParagraphLayout(0)->lines.size(), 2u);
    EXPECT_EQ(picture.GetYSize(), 20);
    // The vertical hotspot counts from the bottom row upwards, so the top row of a 20-row picture
    // is 19.
    EXPECT_EQ(picture.GetHotY(), 19) << "AlignTop: the top row";
    // Paragraphs without a layout have no geometry.
    EXPECT_EQ(picture.GetOffsetFromPosition(TextPosition(1, 0)).x, -1);
    // The position is valid in the text, which still has its second paragraph; -1 only says that
    // the picture does not show it.
    EXPECT_EQ(picture.GetCursorRect(TextPosition(1, 0)).right, -1);
}

TEST(FormattedTextLayout, NoWrapKeepsOneLineWithExactPositionsBeyond8191Pixels) {
    const std::string content(1000, 'x');
    ShownText shown(content.c_str());
    EXPECT_EQ(shown.Lines().size(), 1u) << "one word, too long, alone on its line";

    std::string words;
    for (int i = 0; i < 500; ++i) words += "x ";
    ShownText wide(words.c_str());
    EXPECT_GT(wide.Lines().size(), 1u);
    // The same 1000 characters, wrapped until here, must now go on one line although the width set
    // next is still 100 pixels.
    wide.picture.SetNoWrap(true);
    wide.picture.SetOrigSize(100, 0);
    ASSERT_EQ(wide.Lines().size(), 1u);
    const auto& line = wide.Line(0, 0);
    // 999 * 40 is 39,960, more than a signed 16-bit value can hold; 8191 pixels, or 32,764 quarter
    // pixels, would be the last whole pixel to fit. Positions therefore need their 32 bits.
    EXPECT_EQ(line.positions[999], 999 * kQ) << "10,000 pixels in quarter pixels";
    // To the trailing space, which takes no room; its blank glyph is one column.
    EXPECT_EQ(wide.picture.GetXSize(), 999 * 10 + 1);
}

TEST(FormattedTextLayout, SpecialCharactersAsBreaksCutLongWordsAndBreakAfterPunctuation) {
    ShownText shown("aaaaaaaaaaaaaaa");
    // With this option a word wider than the line is cut where the width ends: ten characters fill
    // 100 pixels and the other five follow.
    shown.picture.AllowSpecialCharsAsWordBreaks(true);
    EXPECT_EQ(shown.Lines(), (LineRanges{{0, 9}, {10, 14}}));

    ShownText dotted("aaaaaa.bbbbbb");
    EXPECT_EQ(dotted.Lines(), (LineRanges{{0, 12}}));
    // The point stays on the line it ends, so the break falls between index 6 and 7. Before, the
    // 130 pixels overflowed as one word.
    dotted.picture.SetSpecialCharsAsWordBreaks(".");
    EXPECT_EQ(dotted.Lines(), (LineRanges{{0, 6}, {7, 12}}));
    EXPECT_TRUE(dotted.picture.IsWordBreakChar('.', false));
    // The set holds only the point, so '%' counts as a break just when the second argument is
    // true.
    EXPECT_TRUE(dotted.picture.IsWordBreakChar('%', true));
    EXPECT_FALSE(dotted.picture.IsWordBreakChar('%', false));
}

TEST(FormattedTextLayout, ALineFeedAloneGivesItsFontsHeightAndTheBaselineAlignsTheHotspot) {
    FormattedText text(nullptr, "a\n\nb", FixedAdvanceFont::Font(), nullptr);
    FormattedTextPicture picture(&text, 100, 0, FormattedTextPicture::AlignBaseline, false, 0);
    ASSERT_EQ(picture.GetNumOfParagraphLayouts(), 3);
    // The middle paragraph holds nothing but its line feed and is still a full line high, which
    // puts the third paragraph at 20.
    EXPECT_EQ(picture.GetParagraphLayout(1)->height, 10);
    EXPECT_EQ(picture.GetParagraphLayout(2)->top, 20);
    EXPECT_EQ(picture.GetYSize(), 30);
    // The baseline lies the ascent below the top; counted from the bottom of the 30 rows, that is
    // 30 minus the ascent.
    EXPECT_EQ(picture.GetHotY(), 30 - FixedAdvanceFont::kAscent);
}

// Records what the picture tells its listeners, in order.
struct Listener : FormattedTextPicture::MarkerChangeListener {
    // One string per call, in call order, so the tests can check the sequence as well as the
    // presence of a call.
    std::vector<std::string> calls;
    void OnMarkerChanged() override { calls.push_back("marker"); }
    void OnFormatChanged() override { calls.push_back("format"); }
    void OnTextChanged() override { calls.push_back("text"); }
    void OnBeginUpdate() override { calls.push_back("begin"); }
    void OnEndUpdate() override { calls.push_back("end"); }
    void OnSizeChanged() override { calls.push_back("size"); }
};

// The layout records of a picture, for comparing an incremental layout with
// a full one.
std::vector<std::vector<std::pair<int, std::vector<int32_t>>>> Records(const FormattedTextPicture& picture) {
    std::vector<std::vector<std::pair<int, std::vector<int32_t>>>> records;
    for (int k = 0; k < picture.GetNumOfParagraphLayouts(); ++k) {
        const auto* layout = picture.GetParagraphLayout(k);
        records.emplace_back();
        // Adding the paragraph's top gives the line's place in the whole picture. A paragraph that
        // was not laid out again but should have moved down therefore shows up as a difference.
        for (const auto& line : layout->lines) records.back().emplace_back(layout->top + line.top, line.positions);
    }
    return records;
}

void Type(FormattedText& text, TextPosition at, const char* typed) {
    Marker m(at, at, false);
    // The empty marker makes the replacement a pure insertion; marker 0 has to be set first
    // because it is the range that gets replaced.
    text.SetMarker(m, 0);
    WyString removed;
    text.ReplaceText(typed, FixedAdvanceFont::Font(), m, removed, FormattedText::ReplaceTextExit::TypedWordChar);
}

TEST(FormattedTextLayout, EditsReLayOutIncrementallyAsAFullLayoutWould) {
    FormattedText text(nullptr, "one\ntwo two two\nthree", FixedAdvanceFont::Font(), nullptr);
    FormattedTextPicture picture(&text, 100, 0, FormattedTextPicture::AlignBottom, false, 0);
    Listener listener;
    picture.SetMarkerChangeCallback(&listener);

    struct Step {
        TextPosition at;
        const char* typed;
        int height;
    };
    // Each step edits the result of the one before. The text starts with four lines, as "two two
    // two" needs two. The x leaves that at 40 rows, "twox two two wider words" needs three lines,
    // and splitting "one" into "o" and "ne" adds the sixth.
    const Step steps[] = {
        {TextPosition(1, 3), "x", 40},              // within a line
        {TextPosition(1, 12), " wider words", 50},  // the paragraph grows a line
        {TextPosition(0, 1), "\n", 60},             // a paragraph is inserted
    };
    for (const Step& s : steps) {
        listener.calls.clear();
        Type(text, s.at, s.typed);
        // A picture made after the edit has no earlier layout to reuse, so its records are the
        // reference for the updated one.
        FormattedTextPicture full(&text, 100, 0, FormattedTextPicture::AlignBottom, false, 0);
        EXPECT_EQ(Records(picture), Records(full)) << s.typed;
        EXPECT_EQ(picture.GetYSize(), s.height);
        EXPECT_EQ(picture.GetYSize(), full.GetYSize());
        // The height change is reported once, at the end of the bracket.
        const auto begin = std::find(listener.calls.begin(), listener.calls.end(), "begin");
        const auto size = std::find(listener.calls.begin(), listener.calls.end(), "size");
        ASSERT_NE(begin, listener.calls.end());
        EXPECT_EQ(listener.calls.back(), "end");
        EXPECT_NE(std::find(begin, listener.calls.end(), "text"), listener.calls.end());
        // The height before the first step is 40 as well, so that step must report no size change,
        // while the other two each change the height.
        EXPECT_EQ(size != listener.calls.end(), s.height != 40) << s.typed;
        if (size != listener.calls.end()) {
            // find() gives the first "size", so finding it second to last also proves that there
            // is only one.
            EXPECT_EQ(size + 2, listener.calls.end()) << "just before the end";
        }
    }
    // Deleting the inserted break joins the paragraphs again.
    Marker join(TextPosition(0, 1), TextPosition(1, 0), false);
    text.SetMarker(join, 0);
    WyString removed;
    text.ReplaceText("", FixedAdvanceFont::Font(), join, removed, FormattedText::ReplaceTextExit::OtherEdit);
    FormattedTextPicture full(&text, 100, 0, FormattedTextPicture::AlignBottom, false, 0);
    EXPECT_EQ(Records(picture), Records(full));
    EXPECT_EQ(picture.GetYSize(), 50);
    // The listener is declared after the picture and destroyed before it, so it has to be taken
    // off while it still exists.
    picture.ClearMarkerChangeCallback(&listener);
}

TEST(FormattedTextLayout, ReplacingTheTextOfAPictureMadeForAnExistingTextLeavesThatTextAlive) {
    auto text = std::make_unique<FormattedText>(nullptr, "kept", FixedAdvanceFont::Font(), nullptr);
    {
        FormattedTextPicture picture(text.get(), 100, 0, FormattedTextPicture::AlignBottom, false, 0);
        // The picture switches to a text of its own here and must only let go of the one it was
        // given. If it deleted that text, the reads after the block would touch freed memory.
        picture.SetText("own", FixedAdvanceFont::Font(), nullptr);
        EXPECT_NE(picture.GetFormattedText(), text.get());
        EXPECT_EQ(std::string(picture.GetText()), "own");
    }
    EXPECT_EQ(std::string(text->ExtractPlainText()), "");  // marker 0 is still the empty cursor
    // ExtractPlainText gives the selected range only, so everything has to be marked before the
    // whole content can be read.
    text->MarkAll();
    EXPECT_EQ(std::string(text->ExtractPlainText()), "kept");
}

TEST(FormattedTextLayout, ATextSetAsRtfIsReadFromRtfAndGivenBackAsRtf) {
    FormattedTextPicture picture(nullptr);
    picture.SetText("{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs24 Hello\\par World}", false, nullptr, -1);
    // The pointer is fetched after SetText because setting a text can replace the object, as the
    // test above shows.
    FormattedText* text = picture.GetFormattedText();
    ASSERT_TRUE(text->IsRTF());
    ASSERT_EQ(text->GetNumOfPars(), 2);
    EXPECT_EQ(picture.GetNumOfParagraphLayouts(), 2) << "the new text is laid out";
    const std::string rtf(picture.GetText());
    // rfind with start position 0 can match only at the very beginning, so this is a prefix test.
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u) << rtf;
    EXPECT_NE(rtf.find("Hello"), std::string::npos);
    EXPECT_NE(rtf.find("World"), std::string::npos);

    picture.SetText("plain", FixedAdvanceFont::Font(), nullptr);
    EXPECT_EQ(std::string(picture.GetText()), "plain") << "a plain text is given back plain";
}

// ---- The Liberation faces --------------------------------------------------------

FormattedText::Font Arial(int size) {
    return FormattedText::Font(size, "Arial", 0, false, false, false, false, nullptr, "", "", 1033, false, false, 0);
}

// Glyphs are placed by their fractional advances (the outline's, as browsers
// measure), summed exactly and rounded to the nearest quarter pixel.
TEST(FormattedTextLayout, LiberationGlyphsArePlacedByTheirAdvancesAndWrapAt600Pixels) {
    std::string content;
    // Every repetition ends with a space, the last one too, so the check for a space at the line
    // end holds for the last line as well.
    for (int i = 0; i < 40; ++i) content += "Formatted text wraps ";
    FormattedText text(nullptr, content.c_str(), Arial(12), nullptr);
    FormattedTextPicture picture(&text, 600, 0, FormattedTextPicture::AlignBottom, false, 0);
    std::shared_ptr<LiveFont> font = LiveFont::GetLiveFont(*text.GetFont(0));
    const auto* layout = picture.GetParagraphLayout(0);
    ASSERT_GT(layout->lines.size(), 1u);
    for (const auto& line : layout->lines) {
        EXPECT_EQ(line.lineAscent, font->GetAscent());
        EXPECT_EQ(line.lineDescent, font->GetDescent());
        int64_t x = 0;
        for (int i = line.first; i <= line.last; ++i) {
            // The sum counts 65536 to the pixel, so a shift by 14 gives quarter pixels, and adding
            // 8192, half a quarter pixel, rounds to the nearest: 40000 gives 2 and 41000 gives 3.
            // The sum itself stays unrounded, so errors do not add up along the line.
            EXPECT_EQ(line.positions[i - line.first], (x + 8192) >> 14);
            x += font->GetGlyph(static_cast<unsigned char>(text.GetPar(0)->GetChar(i)->code))->GetFractionalAdvance();
        }
        EXPECT_LE(line.width, 600 * 4);
        EXPECT_EQ(text.GetPar(0)->GetChar(line.last)->code, ' ') << "lines break after a space";
    }
    EXPECT_EQ(picture.GetYSize(), static_cast<int>(layout->lines.size()) * (font->GetAscent() + font->GetDescent()));
}

}  // namespace
