// The formatted-text document: building it, paragraphs, markers, word
// selection, plain text and the update protocol its displayers see.
#include "VodororDLL/richtext/FormattedText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/VodororDLL/richtext/RecordingDisplayer.h"

namespace {

using richtext_testing::Paragraphs;
using richtext_testing::Plain;
using richtext_testing::RecordingDisplayer;
using Marker = FormattedText::Marker;
using TextPosition = FormattedText::Position;
using Strings = std::vector<std::string>;

// The Absatz passed as the last argument is a pattern for the paragraphs built from the text:
// paragraph 1, created at the line break, must show both its alignment and its left indent.
TEST(FormattedTextModel, PlainTextMakesOneParagraphPerLineInFontZero) {
    FormattedText::Absatz centred(FormattedText::Center, FormattedText::Absatz::NoNumbering);
    centred.GetLeftIndent() = 7;
    FormattedText text(nullptr, "ab\ncd", Plain(), &centred);
    EXPECT_EQ(Paragraphs(text), (Strings{"ab\n", "cd"}));
    EXPECT_EQ(text.GetPar(1)->GetAlignment(), FormattedText::Center);
    EXPECT_EQ(text.GetPar(1)->GetLeftIndent(), 7);
    ASSERT_EQ(text.GetNumOfFonts(), 1);
    // Five characters and the cursor.
    EXPECT_EQ(text.GetFont(0)->GetCount(), 6);
    EXPECT_FALSE(text.IsRTF());
    EXPECT_FALSE(text.GetAttributeChanged());

    // EnsureLastCR turns "cd" into "cd\n", which opens an empty third paragraph. That paragraph is
    // left-aligned although its predecessor is centred, so the pattern's alignment does not carry
    // over to it.
    text.EnsureLastCR();
    EXPECT_EQ(Paragraphs(text), (Strings{"ab\n", "cd\n", ""}));
    EXPECT_EQ(text.GetPar(2)->GetAlignment(), FormattedText::Left);
    // Character 2 of paragraph 1 is the added break. It is a real character in font 0, so the
    // count rises from 6 to 7: six characters and the cursor.
    EXPECT_EQ(text.GetPar(1)->GetChar(2)->GetFontIdx(), 0);
    EXPECT_EQ(text.GetFont(0)->GetCount(), 7);

    // An empty last paragraph only becomes left-aligned.
    text.GetPar(2)->GetAlignment() = FormattedText::Right;
    text.EnsureLastCR();
    EXPECT_EQ(text.GetNumOfPars(), 3);
    EXPECT_EQ(text.GetPar(2)->GetAlignment(), FormattedText::Left);

    // Indexes out of range give nullptr, on both sides. Paragraphs run from 0 to 2 by now, "ab\n"
    // has characters 0 to 2, and there is one font, so 3, 3 and 1 are the first values past the
    // end.
    EXPECT_EQ(text.GetPar(-1), nullptr);
    EXPECT_EQ(text.GetPar(3), nullptr);
    EXPECT_EQ(text.GetPar(0)->GetChar(3), nullptr);
    EXPECT_EQ(text.GetPar(0)->GetChar(-1), nullptr);
    EXPECT_EQ(text.GetFont(1), nullptr);
    EXPECT_EQ(text.GetFont(-1), nullptr);
}

TEST(FormattedTextModel, EmptyDocumentsHaveOneEmptyParagraphAndNoCursorFont) {
    // Built without a font, the document has an empty font table, yet marker 0 exists from the
    // start and equals a default-constructed one.
    FormattedText empty(nullptr);
    EXPECT_EQ(Paragraphs(empty), (Strings{""}));
    EXPECT_EQ(empty.GetNumOfFonts(), 0);
    EXPECT_EQ(empty.GetNumOfMarkers(), 1);
    EXPECT_EQ(empty.GetMarker(0), Marker());
    EXPECT_EQ(empty.GetDefaultLanguage(), 1033);

    FormattedText plain(nullptr, "", Plain(), nullptr);
    EXPECT_EQ(Paragraphs(plain), (Strings{""}));
    ASSERT_EQ(plain.GetNumOfFonts(), 1);
    // The font passed in gets its table entry although no character uses it. Its count is 0 and
    // not 1: with no text at all, the cursor does not count as a user of the font.
    EXPECT_EQ(plain.GetFont(0)->GetCount(), 0);
    const FormattedText::TextAttribute cursor = plain.GetCursor();
    // With no character to take a format from, the cursor's character attributes are marked
    // invalid. The paragraph attributes stay valid, since even an empty paragraph has an alignment
    // and a numbering. Read a value here after checking its flag.
    EXPECT_FALSE(cursor.fontNameValid || cursor.sizeValid || cursor.boldValid || cursor.metricsValid);
    EXPECT_TRUE(cursor.alignmentValid && cursor.numberingValid);
    EXPECT_EQ(cursor.alignment, FormattedText::Left);

    // A text that ends with a break ends with an empty paragraph.
    FormattedText ending(nullptr, "x\n", Plain(), nullptr);
    EXPECT_EQ(Paragraphs(ending), (Strings{"x\n", ""}));
}

TEST(FormattedTextModel, TabStopsAreTheNextStopOrTheNextMultipleOf48) {
    FormattedText::Absatz paragraph(FormattedText::Left, FormattedText::Absatz::NoNumbering);
    // The stop lies strictly to the right of x, so 48 gives 96 and not 48. The -1 case pins
    // rounding downwards: a division that truncates towards zero would treat -1 like 0 and answer
    // 48 instead of 0.
    const struct { int x, position; } defaults[] = {{0, 48}, {48, 96}, {-1, 0}, {47, 48}};
    for (const auto& c : defaults) {
        EXPECT_EQ(paragraph.GetTabStop(c.x), FormattedText::Absatz::Tab(FormattedText::Absatz::TabLeft, c.position))
            << c.x;
    }
    paragraph.GetTabs().emplace_back(FormattedText::Absatz::TabRight, 30);
    paragraph.GetTabs().emplace_back(FormattedText::Absatz::TabCenter, 70);
    // Own stops follow the same strict rule: from 29 the stop at 30 is found, from 30 itself the
    // one at 70. From 70 no own stop is left, and the answer falls back to the multiples of 48
    // counted from zero, so 96 and not 70 + 48.
    EXPECT_EQ(paragraph.GetTabStop(29).position, 30);
    EXPECT_EQ(paragraph.GetTabStop(30).kind, FormattedText::Absatz::TabCenter);
    EXPECT_EQ(paragraph.GetTabStop(70), FormattedText::Absatz::Tab(FormattedText::Absatz::TabLeft, 96));
}

TEST(FormattedTextModel, WordSelectionTakesTheWordAndTheSpacesAfterIt) {
    // The expected text reads paragraph.index of the begin, then of the end, and the end is
    // exclusive. In "foo  bar" an index on the "o" or on the first space gives 0.0-0.5: three
    // letters and two spaces. The \xE9 case makes sure that bytes above 0x7F, negative where char
    // is signed, count as letters.
    const struct {
        const char* text;
        int par, index, extend;
        const char* selected;
    } cases[] = {
        {"foo  bar", 0, 1, 1, "0.0-0.5"},
        {"foo  bar", 0, 3, 1, "0.0-0.5"},
        // The last letter of a last paragraph without break is taken.
        {"foo  bar", 0, 6, 1, "0.5-0.8"},
        // A break never is.
        {"foo\nx", 0, 1, 1, "0.0-0.3"},
        {"a,b\n", 0, 1, 1, "0.1-0.2"},
        // A one-letter word at a paragraph start.
        {"x\n", 0, 0, 1, "0.0-0.1"},
        {"\xE9t\xE9 ok", 0, 1, 1, "0.0-0.4"},
        {"ab\ncd\n", 1, 1, 2, "1.0-1.3"},
    };
    for (const auto& c : cases) {
        FormattedText text(nullptr, c.text, Plain(), nullptr);
        Marker m(TextPosition(c.par, c.index), TextPosition(c.par, c.index), false);
        // A marker's extend field asks SetMarker to widen the position: 1 takes the word, 2 the
        // whole paragraph with its break, as in 1.0-1.3 for "cd\n".
        m.extend = c.extend;
        text.SetMarker(m, 0);
        EXPECT_EQ(richtext_testing::Text(text.GetMarker(0)), c.selected) << c.text << " at " << c.index;
        // The request is used up by the call: the stored marker has plain positions and extend is
        // back at 0.
        EXPECT_EQ(text.GetMarker(0).extend, 0);
    }
}

TEST(FormattedTextModel, SetMarkerClampsAndTellsOnlyOfMarkerZeroMoving) {
    FormattedText text(nullptr, "ab\ncd", Plain(), nullptr);
    RecordingDisplayer displayer;
    text.AddDisplayer(&displayer);

    // Position (9, 9) lies outside the document and is pulled back to (1, 2), the end of the last
    // paragraph "cd". The begin is valid and stays as it is.
    Marker far(TextPosition(1, 1), TextPosition(9, 9), true);
    far.xPos = 40;
    text.SetMarker(far, 0);
    EXPECT_EQ(richtext_testing::Text(text.GetMarker(0)), "1.1-1.2");
    EXPECT_TRUE(text.GetMarker(0).caretAtBegin);
    // The positions in the marker call are those from before the move, 0.0-0.0, and the call sits
    // inside a begin/end pair. A displayer reads the new marker from the document.
    EXPECT_EQ(displayer.calls, (Strings{"begin", "marker 0.0-0.0 notify", "end"}));

    // The same positions again: only xPos is stored.
    displayer.calls.clear();
    Marker same(TextPosition(1, 1), TextPosition(1, 2), false);
    same.xPos = 77;
    text.SetMarker(same, 0);
    // Equal positions send nothing, not even an empty begin/end pair. The caretAtBegin value of
    // the second marker is dropped, so the stored one stays true.
    EXPECT_TRUE(displayer.calls.empty());
    EXPECT_EQ(text.GetMarker(0).xPos, 77);
    EXPECT_TRUE(text.GetMarker(0).caretAtBegin);

    // Marker 1 moves the cursor attribute but sends no MarkerChanged.
    text.SetMarker(Marker(TextPosition(0, 1), TextPosition(0, 2), false), 1);
    EXPECT_EQ(displayer.calls, (Strings{"begin", "end"}));
    EXPECT_EQ(richtext_testing::Text(text.GetMarker(1)), "0.1-0.2");

    displayer.calls.clear();
    // Setting the number of markers is reported by one call of its own, without a begin/end pair
    // around it.
    text.SetNumOfMarkers(2);
    EXPECT_EQ(displayer.calls, (Strings{"markers 2"}));
    EXPECT_EQ(text.GetNumOfMarkers(), 2);

    displayer.calls.clear();
    text.MarkAll();
    EXPECT_EQ(richtext_testing::Text(text.GetMarker(0)), "0.0-1.2");
    EXPECT_EQ(text.GetMarkerArray()[0], text.GetMarker(0));
}

TEST(FormattedTextModel, MarkerBasics) {
    // The range is half-open and ordered by paragraph first, then by index. (0, 9) is inside
    // whatever the length of paragraph 0, because a marker compares positions without knowing a
    // document.
    Marker m(TextPosition(0, 2), TextPosition(1, 0), false);
    EXPECT_TRUE(m.Includes(TextPosition(0, 2)));
    EXPECT_TRUE(m.Includes(TextPosition(0, 9)));
    EXPECT_FALSE(m.Includes(TextPosition(1, 0)));
    EXPECT_FALSE(m.IsCursor());
    // Swap exchanges the two ends without sorting them, so afterwards begin lies behind end.
    m.Swap();
    EXPECT_EQ(m.begin, TextPosition(1, 0));
    Marker other = m;
    other.xPos = 5;
    other.caretAtBegin = true;
    // Equality looks at the positions and leaves xPos and caretAtBegin out. Code that must notice
    // a change of either has to compare them itself.
    EXPECT_EQ(other, m);
}

TEST(FormattedTextModel, NestedBracketsSendOnePairAndNoneWhileInhibited) {
    FormattedText text(nullptr, "ab\ncd", Plain(), nullptr);
    RecordingDisplayer displayer;
    text.AddDisplayer(&displayer);

    // An EndUpdate without a BeginUpdate must be ignored. If it took the nesting depth below zero,
    // the next BeginUpdate would merely bring it back to zero and the "begin" call would be lost.
    // The third EndUpdate below is surplus in the same way.
    text.EndUpdate();
    text.BeginUpdate();
    text.BeginUpdate();
    text.SetAlignment(1, FormattedText::Right);
    text.EndUpdate();
    text.EndUpdate();
    text.EndUpdate();
    EXPECT_EQ(displayer.calls, (Strings{"begin", "format 1 -1 -1", "end"}));
    // A fresh document reports false here; the change of alignment has set the flag.
    EXPECT_TRUE(text.GetAttributeChanged());

    displayer.calls.clear();
    // Inhibiting silences the begin/end pair and the marker call, but format changes still reach
    // the displayer. The displayer therefore has to cope with a format call outside a pair.
    text.InhibitNotifyMarkerChanged();
    text.SetMarker(Marker(TextPosition(0, 1), TextPosition(0, 1), false), 0);
    text.SetAlignment(0, FormattedText::Center);
    EXPECT_EQ(displayer.calls, (Strings{"format 0 -1 -1"}));
    text.ResetInhibitNotifyMarkerChanged();

    // The same displayer twice hears twice; removing it removes both.
    displayer.calls.clear();
    text.AddDisplayer(&displayer);
    text.LinkAttributesChanged();
    EXPECT_EQ(displayer.calls, (Strings{"links", "links"}));
    text.RemoveDisplayer(&displayer);
    text.LinkAttributesChanged();
    // The size stays at 2 because the second LinkAttributesChanged reached nobody.
    EXPECT_EQ(displayer.calls.size(), 2u);
}

TEST(FormattedTextModel, PlainTextLeavesGeneratedCharactersOut) {
    FormattedText text(nullptr, "ab\ncd\nef", Plain(), nullptr);
    FormattedText::Marker none;
    // Numbering puts generated characters into paragraph 1. The marker below spans that whole
    // paragraph, so they would show up between "b\n" and "cd" if the extraction did not skip them.
    text.SetNumbering(1, FormattedText::Absatz::Bullet, none, false, true);
    text.SetMarker(Marker(TextPosition(0, 1), TextPosition(2, 1), false), 0);
    EXPECT_EQ(std::string(text.ExtractPlainText()), "b\ncd\ne");
    // A marker whose ends coincide selects nothing and gives an empty string, not the paragraph it
    // stands in.
    text.SetMarker(Marker(TextPosition(1, 0), TextPosition(1, 0), false), 0);
    EXPECT_EQ(std::string(text.ExtractPlainText()), "");
}

TEST(FormattedTextModel, MarkersGoThroughTheHookWhenOneIsSet) {
    FormattedText text(nullptr, "abc", Plain(), nullptr);
    richtext_testing::CountingHook hook;
    // The hook is not connected yet, so this call sets the marker directly. That is why the count
    // below is 1 after two calls.
    text.SetMarkerWithExit(Marker(TextPosition(0, 1), TextPosition(0, 2), false), 0);
    text.SetReplaceTextExit(&hook);
    EXPECT_EQ(text.GetReplaceTextExit(), &hook);
    text.SetMarkerWithExit(Marker(TextPosition(0, 0), TextPosition(0, 3), false), 0);
    EXPECT_EQ(hook.markers, 1);
    // Going through the hook does not replace the change: the marker has still moved.
    EXPECT_EQ(richtext_testing::Text(text.GetMarker(0)), "0.0-0.3");
    text.BeginDrag("x", nullptr, 1);
    text.EndDrag();
    // Beginning and ending a drag are each reported to the hook once, which makes two.
    EXPECT_EQ(hook.drags, 2);
}

}  // namespace
