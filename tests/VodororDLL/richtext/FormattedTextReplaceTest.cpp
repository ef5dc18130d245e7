// Replacement in formatted texts: typing, pasting paragraphs, deleting
// across paragraphs and bullets, the hook, and what displayers are told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VodororDLL/richtext/FormattedText.h"
#include "tests/VodororDLL/richtext/RecordingDisplayer.h"

namespace {

using Marker = FormattedText::Marker;
using Merge = FormattedText::ReplaceTextExit::Mergeability;
using TextPosition = FormattedText::Position;
using richtext_testing::Paragraphs;
using richtext_testing::Plain;
using richtext_testing::Range;
using richtext_testing::RecordingDisplayer;
using Strings = std::vector<std::string>;


// The bullet becomes two real characters, \xB7 and a tab, at the front of the paragraph. Ranges
// count them, so the paragraph's own text begins at index 2 afterwards.
void Bullet(FormattedText& text, int par) {
    Marker none;
    text.SetNumbering(par, FormattedText::Absatz::Bullet, none, false, true);
}

// Replaces the range by the plain text; answers the removed plain text.
std::string Replace(FormattedText& text, Marker range, const char* with) {
    // The range goes in through marker 0. The marker passed to ReplaceText is only filled with the
    // resulting range, which is why it can start out empty.
    text.SetMarker(range, 0);
    Marker m;
    WyString removed;
    text.ReplaceText(with, Plain(), m, removed, Merge::OtherEdit);
    return std::string(removed);
}

TEST(FormattedTextReplace, TypingACharacterSelectsIt) {
    FormattedText text(nullptr, "ac\n", Plain(), nullptr);
    text.EnsureLastCR();
    RecordingDisplayer displayer;
    text.AddDisplayer(&displayer);
    EXPECT_EQ(Replace(text, Range(0, 1, 0, 1), "b"), "");
    EXPECT_EQ(Paragraphs(text), (Strings{"abc\n", ""}));
    EXPECT_EQ(richtext_testing::Text(text.GetMarker(0)), "0.1-0.2");
    EXPECT_TRUE(text.GetAttributeChanged());
    // Three letters and the break make four uses of the font; the fifth is the cursor's, which
    // holds a font of its own.
    EXPECT_EQ(text.GetFont(0)->GetCount(), 5);
    // The first entry comes from the SetMarker in Replace, since the displayer is already
    // attached; the other two belong to the replacement.
    EXPECT_EQ(displayer.Only("marker"), (Strings{"marker 0.0-0.0 notify", "marker 0.1-0.1", "marker 0.1-0.2 notify"}));
    EXPECT_EQ(displayer.Only("chars"), (Strings{"chars inserted 0 2 1"}));
}

TEST(FormattedTextReplace, PastingTwoParagraphsSplitsTheParagraph) {
    FormattedText text(nullptr, "abc\n", Plain(), nullptr);
    text.SetMarker(Range(0, 1, 0, 1), 0);
    RecordingDisplayer displayer;
    text.AddDisplayer(&displayer);
    // The pasted text is red: its font is entered and counted here.
    FormattedText source(nullptr, "XY\nZ", Plain(12, 0xFF0000), nullptr);
    FormattedText removed(nullptr);
    Marker m;
    text.ReplaceText(&source, m, removed, Merge::OtherEdit);

    // The paragraph is split behind the a: the first pasted paragraph joins the a, and the last
    // one, having no break, joins the remaining "bc".
    EXPECT_EQ(Paragraphs(text), (Strings{"aXY\n", "Zbc\n", ""}));
    EXPECT_EQ(richtext_testing::Text(m), "0.1-1.1");
    EXPECT_EQ(text.GetMarker(0), m);
    // The order matters to a displayer: the font is announced before characters that use it, and
    // paragraph 1 before characters are inserted into it. All of it lies between begin and end.
    EXPECT_EQ(displayer.calls, (Strings{"begin", "marker 0.1-0.1", "font inserted 1", "chars inserted 0 1 3",
                                        "inserted 1", "chars inserted 1 1 1", "marker 0.1-1.1 notify", "end"}));
    ASSERT_EQ(text.GetNumOfFonts(), 2);
    EXPECT_EQ(text.GetFont(1)->color, 0xFF0000u);
    // X, Y, the break and Z (the cursor stands behind the a).
    EXPECT_EQ(text.GetFont(1)->GetCount(), 4);
    // The red font is entered at index 1 of this text, so the pasted Z refers to 1 while the b
    // behind it keeps 0.
    EXPECT_EQ(text.GetPar(1)->GetChar(0)->GetFontIdx(), 1);
    EXPECT_EQ(text.GetPar(1)->GetChar(1)->GetFontIdx(), 0);
    EXPECT_EQ(Paragraphs(removed), (Strings{""}));
}

TEST(FormattedTextReplace, ASelectionUpToTheEmptyLastParagraphKeepsTheFinalBreak) {
    FormattedText text(nullptr, "ab\ncd\n", Plain(), nullptr);
    // The final break is reported as removed, yet the text still ends with one, so the x does not
    // lose its paragraph end.
    EXPECT_EQ(Replace(text, Range(0, 0, 2, 0), "x"), "ab\ncd\n");
    EXPECT_EQ(Paragraphs(text), (Strings{"x\n", ""}));
    EXPECT_EQ(text.GetFont(0)->GetCount(), 3);

    // A text that ends with a break takes the final break of the range.
    FormattedText replaced(nullptr, "ab\n", Plain(), nullptr);
    // The break that comes with the new text takes the place of the final one; keeping both would
    // leave an extra empty paragraph.
    EXPECT_EQ(Replace(replaced, Range(0, 0, 1, 0), "x\n"), "ab\n");
    EXPECT_EQ(Paragraphs(replaced), (Strings{"x\n", ""}));

    // A range ending inside a last paragraph with characters loses them.
    FormattedText unterminated(nullptr, "ab\ncd", Plain(), nullptr);
    EXPECT_EQ(Replace(unterminated, Range(0, 1, 1, 1), "x"), "b\nc");
    EXPECT_EQ(Paragraphs(unterminated), (Strings{"axd"}));
}

TEST(FormattedTextReplace, DeletingKeepsTheBulletInFront) {
    FormattedText text(nullptr, "abc\n", Plain(), nullptr);
    Bullet(text, 0);
    RecordingDisplayer displayer;
    text.AddDisplayer(&displayer);
    // The range covers the bullet, its tab and the a, but only the a is removed and returned. The
    // displayer sees one character deleted at index 2 of paragraph 0.
    EXPECT_EQ(Replace(text, Range(0, 0, 0, 3), ""), "a");
    EXPECT_EQ(Paragraphs(text), (Strings{"\xB7\tbc\n", ""}));
    EXPECT_EQ(displayer.Only("chars"), (Strings{"chars deleted 0 2 1"}));
    // Font 1 is the bullet's, still used by its two characters.
    EXPECT_EQ(text.GetFont(1)->GetCount(), 2);
}

TEST(FormattedTextReplace, DeletingAcrossABoundaryMergesWithTheSecondParagraph) {
    FormattedText text(nullptr, "ab\ncd\n", Plain(), nullptr);
    text.SetAlignment(1, FormattedText::Center);
    Bullet(text, 1);
    text.GetPar(0)->GetLeftIndent() = 5;
    RecordingDisplayer displayer;
    text.AddDisplayer(&displayer);
    // The range ends at index 3 of the second paragraph, behind the bullet, the tab and the c. The
    // bullet disappears with it but is not part of the removed text.
    EXPECT_EQ(Replace(text, Range(0, 1, 1, 3), ""), "b\nc");
    EXPECT_EQ(Paragraphs(text), (Strings{"ad\n", ""}));
    // The joined paragraph mixes both formats: the alignment comes from the second, the left
    // indent of 5 from the first, and the numbering is gone.
    EXPECT_EQ(text.GetPar(0)->GetAlignment(), FormattedText::Center);
    EXPECT_EQ(text.GetPar(0)->GetNumbering(), FormattedText::Absatz::NoNumbering);
    EXPECT_EQ(text.GetPar(0)->GetLeftIndent(), 5);
    // The numbers are paragraph, index and count: "b" and its break go, then bullet, tab and c,
    // and finally the remaining "d" and its break move behind the a.
    EXPECT_EQ(displayer.Only("chars"), (Strings{"chars deleted 0 1 2", "chars deleted 1 0 3", "chars inserted 0 1 2"}));
    EXPECT_EQ(displayer.Only("deleted"), (Strings{"deleted 1"}));
    EXPECT_EQ(text.GetFont(0)->GetCount(), 4);
}

TEST(FormattedTextReplace, WholeParagraphsGoAtOneIndex) {
    FormattedText text(nullptr, "a\nb\nc\nd\n", Plain(), nullptr);
    RecordingDisplayer displayer;
    text.AddDisplayer(&displayer);
    EXPECT_EQ(Replace(text, Range(0, 1, 3, 0), ""), "\nb\nc\n");
    EXPECT_EQ(Paragraphs(text), (Strings{"ad\n", ""}));
    // Each removal moves the following paragraphs up by one, so the same index is reported three
    // times. A displayer has to apply the calls one after the other.
    EXPECT_EQ(displayer.Only("deleted"), (Strings{"deleted 1", "deleted 1", "deleted 1"}));

    // A range from a paragraph start takes that paragraph whole.
    FormattedText second(nullptr, "ab\ncd\n", Plain(), nullptr);
    RecordingDisplayer other;
    second.AddDisplayer(&other);
    EXPECT_EQ(Replace(second, Range(0, 0, 1, 1), ""), "ab\nc");
    EXPECT_EQ(Paragraphs(second), (Strings{"d\n", ""}));
    // Nothing of "ab" is left to join, so paragraph 0 goes as a whole and "cd" takes its index;
    // the c is then deleted from paragraph 0.
    EXPECT_EQ(other.Only("deleted"), (Strings{"deleted 0"}));
    EXPECT_EQ(other.Only("chars"), (Strings{"chars deleted 0 0 1"}));
}

TEST(FormattedTextReplace, PastedBulletsAreGeneratedHere) {
    FormattedText source(nullptr, "q\n", Plain(), nullptr);
    Bullet(source, 0);
    FormattedText text(nullptr, "ab\n", Plain(), nullptr);
    text.SetMarker(Range(0, 0, 0, 0), 0);
    FormattedText removed(nullptr);
    Marker m;
    text.ReplaceText(&source, m, removed, Merge::OtherEdit);
    EXPECT_EQ(Paragraphs(text), (Strings{"\xB7\tq\n", "ab\n", ""}));
    EXPECT_EQ(text.GetPar(0)->GetNumbering(), FormattedText::Absatz::Bullet);
    EXPECT_EQ(text.GetPar(0)->GetFirstIndent(), -12);
    EXPECT_EQ(text.GetPar(0)->GetChar(0)->flags, 6);
    // The resulting range begins behind the generated bullet, at index 2, and ends at the start of
    // the old paragraph.
    EXPECT_EQ(richtext_testing::Text(m), "0.2-1.0");

    // Copied out, a bulleted paragraph gets its bullet again in the copy.
    text.SetMarker(Range(0, 0, 1, 0), 0);
    FormattedText copy(nullptr);
    text.CopyText(copy);
    // The range includes the bullet's own characters, yet the copy has the bullet once and not
    // twice.
    EXPECT_EQ(Paragraphs(copy), (Strings{"\xB7\tq\n", ""}));
    EXPECT_EQ(copy.GetPar(0)->GetLeftIndent(), 12);
}

TEST(FormattedTextReplace, CopyingACursorCopiesTheFormatOnly) {
    FormattedText text(nullptr, "ab\n", Plain(), nullptr);
    text.SetAlignment(0, FormattedText::Right);
    text.GetPar(0)->GetTabs().emplace_back(FormattedText::Absatz::TabLeft, 30);
    text.SetMarker(Range(0, 1, 0, 1), 0);
    FormattedText copy(nullptr);
    text.CopyText(copy);
    // An empty range yields one empty paragraph without a break, which serves to carry the
    // alignment and the tab stops.
    EXPECT_EQ(Paragraphs(copy), (Strings{""}));
    EXPECT_EQ(copy.GetPar(0)->GetAlignment(), FormattedText::Right);
    EXPECT_EQ(copy.GetPar(0)->GetTabs().size(), 1u);
}

TEST(FormattedTextReplace, TheHookTakesReplacementsOver) {
    FormattedText text(nullptr, "abc", Plain(), nullptr);
    // The marker is set before the displayer is added, so that its notification does not spoil the
    // check for an empty call list.
    text.SetMarker(Range(0, 1, 0, 2), 0);
    richtext_testing::CountingHook hook;
    hook.replaceThrough = false;
    text.SetReplaceTextExit(&hook);
    RecordingDisplayer displayer;
    text.AddDisplayer(&displayer);
    Marker m;
    WyString removed;
    text.ReplaceText("x", Plain(), m, removed, Merge::TypedWordChar);
    EXPECT_EQ(hook.replaces, 1);
    EXPECT_EQ(Paragraphs(text), (Strings{"abc"}));
    // The hook is asked before anything is announced: when it refuses, not even a begin reaches
    // the displayer.
    EXPECT_TRUE(displayer.calls.empty());
    EXPECT_FALSE(text.GetAttributeChanged());

    hook.replaceThrough = true;
    // The refused call left marker 0 on the b, so the same call now replaces it.
    text.ReplaceText("x", Plain(), m, removed, Merge::TypedWordChar);
    EXPECT_EQ(Paragraphs(text), (Strings{"axc"}));
    EXPECT_EQ(std::string(removed), "b");
    EXPECT_EQ(hook.replaces, 2);
}

TEST(FormattedTextReplace, NewParagraphsTakeTheFormatWhereTheRangeBegins) {
    FormattedText text(nullptr, "ab\n", Plain(), nullptr);
    text.SetAlignment(0, FormattedText::Right);
    Replace(text, Range(0, 2, 0, 2), "\nz");
    // The inserted break ends "ab", and the paragraph's original break moves behind the z.
    EXPECT_EQ(Paragraphs(text), (Strings{"ab\n", "z\n", ""}));
    EXPECT_EQ(text.GetPar(1)->GetAlignment(), FormattedText::Right);
}

}  // namespace
