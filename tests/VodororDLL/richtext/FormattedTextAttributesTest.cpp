// Text attributes of formatted texts: reading a selection's attributes,
// applying them, the cursor attribute, alignment and bullets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VodororDLL/richtext/FormattedText.h"
#include "tests/VodororDLL/richtext/RecordingDisplayer.h"

namespace {

using Attribute = FormattedText::TextAttribute;
using Marker = FormattedText::Marker;
using TextPosition = FormattedText::Position;
using richtext_testing::Paragraphs;
using richtext_testing::Plain;
using richtext_testing::Range;
using richtext_testing::RecordingDisplayer;
using Strings = std::vector<std::string>;


// Applies the attribute to the range through marker 0.
void Apply(FormattedText& text, Marker range, const Attribute& a) {
    // SetTextAttributes works on the range of marker 0, so the marker must be set first. It stays
    // there afterwards, and later reads in a test start from it unless they select again.
    text.SetMarker(range, 0);
    text.SetTextAttributes(a);
}

TEST(FormattedTextAttributes, OneBoldCharacterClearsOnlyBoldValid) {
    FormattedText text(nullptr, "abc\n", Plain(), nullptr);
    text.SetMarker(Range(0, 0, 0, 3), 0);
    // A valid flag means that the whole selection agrees on the value. With one font throughout,
    // every flag checked here is set except that of the size delta, which is a change to apply and
    // not a property to read.
    Attribute all = text.GetTextAttributes();
    EXPECT_EQ(std::string(all.fontName), "Arial");
    EXPECT_EQ(all.size, 12);
    EXPECT_EQ(all.weight, FW_NORMAL);
    EXPECT_TRUE(all.fontNameValid && all.sizeValid && all.colorValid && all.boldValid && all.italicValid &&
                all.underlineValid && all.strikeOutValid && all.markedValid && all.extraFlagValid && all.linkValid &&
                all.extraTextValid && all.languageValid && all.metricsValid && all.alignmentValid &&
                all.numberingValid && all.tabsValid);
    EXPECT_FALSE(all.sizeDeltaValid);

    // Built with false, the record starts with its valid flags off, so only the fields marked
    // afterwards are applied and the rest of the font is kept.
    Attribute bold(false);
    bold.boldValid = true;
    bold.weight = FW_BOLD;
    Apply(text, Range(0, 1, 0, 2), bold);
    // Characters hold indexes into the text's font table. The b moves to a bold entry while its
    // neighbours stay with the old one, which must not be altered in place.
    EXPECT_EQ(text.GetFont(text.GetPar(0)->GetChar(1)->GetFontIdx())->lfWeight, FW_BOLD);
    EXPECT_EQ(text.GetFont(text.GetPar(0)->GetChar(0)->GetFontIdx())->lfWeight, FW_NORMAL);

    // Apply left the marker on the b alone, where bold would be uniform; the whole word has to be
    // selected again.
    text.SetMarker(Range(0, 0, 0, 3), 0);
    Attribute mixed = text.GetTextAttributes();
    EXPECT_FALSE(mixed.boldValid);
    EXPECT_TRUE(mixed.fontNameValid && mixed.sizeValid && mixed.colorValid && mixed.italicValid &&
                mixed.underlineValid && mixed.strikeOutValid && mixed.linkValid && mixed.languageValid);
}

TEST(FormattedTextAttributes, SizesAndDeltasAddUpWithinOneTo288Points) {
    // A valid size replaces the old one before the delta is added: 12 + 2 gives 14, and the
    // starting 10 plays no part. Without it the delta works on the character's own size: 10 + 3
    // gives 13, and 10 - 20 is raised to 1. The 300 is cut to 288.
    const struct {
        int start;
        bool sizeValid;
        int size, delta;
        int points;
    } cases[] = {{10, true, 12, 2, 14}, {10, false, 0, -20, 1}, {10, false, 0, 3, 13}, {10, true, 300, 0, 288}};
    for (const auto& c : cases) {
        FormattedText text(nullptr, "ab", Plain(c.start), nullptr);
        Attribute a(false);
        a.sizeValid = c.sizeValid;
        a.size = c.size;
        a.sizeDeltaValid = true;
        a.sizeDelta = c.delta;
        Apply(text, Range(0, 0, 0, 2), a);
        EXPECT_EQ(text.GetTextAttributes().size, c.points) << c.size << " + " << c.delta;
    }
}

TEST(FormattedTextAttributes, BulletsOnThreeParagraphs) {
    FormattedText text(nullptr, "a\nb\nc", Plain(), nullptr);
    RecordingDisplayer displayer;
    text.AddDisplayer(&displayer);
    Attribute bullets(false);
    bullets.numberingValid = true;
    bullets.numbering = FormattedText::Absatz::Bullet;
    Apply(text, Range(0, 0, 2, 1), bullets);

    // The bullet and its tab are real characters in the paragraph, so every position behind them
    // grows by two.
    EXPECT_EQ(Paragraphs(text), (Strings{"\xB7\ta\n", "\xB7\tb\n", "\xB7\tc"}));
    for (int par = 0; par < 3; ++par) {
        FormattedText::Absatz& paragraph = *text.GetPar(par);
        EXPECT_EQ(paragraph.GetNumbering(), FormattedText::Absatz::Bullet);
        EXPECT_EQ(paragraph.GetChar(0)->flags, 6);
        EXPECT_EQ(paragraph.GetChar(1)->flags, 6);
        // The two indents cancel out for the first line: 12 - 12 puts the bullet at 0, while the
        // following lines start at 12.
        EXPECT_EQ(paragraph.GetFirstIndent(), -12);
        EXPECT_EQ(paragraph.GetLeftIndent(), 12);
    }
    EXPECT_EQ(displayer.Only("format"), (Strings{"format 0 -1 -1", "format 1 -1 -1", "format 2 -1 -1"}));
    EXPECT_EQ(displayer.Only("redraw"), (Strings{"redraw 0", "redraw 1", "redraw 2"}));
    // One shared entry counted twice per bullet.
    const short bulletFont = text.GetPar(0)->GetChar(0)->GetFontIdx();
    EXPECT_EQ(text.GetPar(2)->GetChar(1)->GetFontIdx(), bulletFont);
    // Three paragraphs with a bullet and a tab each make six uses of the one entry.
    EXPECT_EQ(text.GetFont(bulletFont)->GetCount(), 6);
    EXPECT_TRUE(text.GetAttributeChanged());
    // Marker 0 follows the bullets.
    EXPECT_EQ(richtext_testing::Text(text.GetMarker(0)), "0.2-2.3");

    // Only a bullet and its tab selected: the cursor attribute.
    text.SetMarker(Range(1, 0, 1, 2), 0);
    Attribute generated = text.GetTextAttributes();
    // The bullet has a font entry of its own, yet the answer is Arial: generated characters do not
    // decide the attributes of a selection.
    EXPECT_EQ(std::string(generated.fontName), "Arial");
    EXPECT_EQ(generated.numbering, FormattedText::Absatz::Bullet);
}

TEST(FormattedTextAttributes, SwitchingABulletOffMovesPositionsBackByTwo) {
    FormattedText text(nullptr, "abcd\nx", Plain(), nullptr);
    Marker none;
    text.SetNumbering(0, FormattedText::Absatz::Bullet, none, false, true);
    // With the bullet and the tab at 0 and 1, position 5 lies behind the c.
    text.SetMarker(Range(0, 5, 0, 5), 0);
    // The displayer is added only after the setup, so its log holds nothing but the switching off.
    RecordingDisplayer displayer;
    text.AddDisplayer(&displayer);

    // The start lies between the bullet and its tab, where moving back by two would give -1. The
    // end is in the other paragraph.
    Marker caller = Range(0, 1, 1, 1);
    text.SetNumbering(0, FormattedText::Absatz::NoNumbering, caller, true, true);
    EXPECT_EQ(Paragraphs(text), (Strings{"abcd\n", "x"}));
    EXPECT_EQ(richtext_testing::Text(text.GetMarker(0)), "0.3-0.3");
    // The caller's marker is adjusted in place: its start stops at 0 instead of going negative,
    // and its end at 1.1 stays, since paragraph 1 lost nothing.
    EXPECT_EQ(richtext_testing::Text(caller), "0.0-1.1");
    EXPECT_EQ(text.GetPar(0)->GetFirstIndent(), 0);
    EXPECT_EQ(text.GetPar(0)->GetLeftIndent(), 0);
    // Only paragraph 0 is formatted again, and the moved marker is reported before the closing
    // \"end\".
    EXPECT_EQ(displayer.calls, (Strings{"begin", "format 0 -1 -1", "marker 0.3-0.3 notify", "end"}));
}

TEST(FormattedTextAttributes, SetCursorChangesTheCursorFontOnly) {
    FormattedText text(nullptr, "ab\n", Plain(), nullptr);
    text.SetMarker(Range(0, 1, 0, 1), 0);
    RecordingDisplayer displayer;
    text.AddDisplayer(&displayer);
    Attribute bold(false);
    bold.boldValid = true;
    bold.weight = FW_BOLD;
    text.SetCursor(bold);
    // The bold font does not exist yet, so it is added as entry 1. No format call follows, because
    // no character changed.
    EXPECT_EQ(displayer.calls, (Strings{"begin", "font inserted 1", "end"}));
    EXPECT_EQ(text.GetCursor().weight, FW_BOLD);
    EXPECT_EQ(text.GetCursor().size, 12);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(text.GetPar(0)->GetChar(i)->GetFontIdx(), 0);
    // The three uses are a, b and the line break. The cursor counts as a user as well and has
    // moved to entry 1.
    EXPECT_EQ(text.GetFont(0)->GetCount(), 3);
    EXPECT_EQ(text.GetFont(1)->GetCount(), 1);

    // Moving the cursor derives it from the text again.
    text.SetMarker(Range(0, 2, 0, 2), 0);
    EXPECT_EQ(text.GetCursor().weight, FW_NORMAL);
    // The cursor was the only user of the bold entry, so its count falls back to 0.
    EXPECT_EQ(text.GetFont(1)->GetCount(), 0);
}

TEST(FormattedTextAttributes, SetCursorWithoutFontsStartsFromTwelvePointArial) {
    FormattedText text(nullptr);
    Attribute italic(false);
    italic.italicValid = true;
    italic.italic = true;
    italic.alignmentValid = true;
    italic.alignment = FormattedText::Center;
    // There is no font entry to start from, so the fields that are not marked valid must come from
    // defaults.
    text.SetCursor(italic);
    const Attribute cursor = text.GetCursor();
    EXPECT_EQ(std::string(cursor.fontName), "Arial");
    EXPECT_EQ(cursor.size, 12);
    EXPECT_EQ(cursor.color, 0u);
    EXPECT_EQ(cursor.weight, FW_NORMAL);
    EXPECT_TRUE(cursor.italic);
    EXPECT_EQ(cursor.language, 1033);
    // The metrics are filled in for the new font; only the sign is checked, not a particular
    // value.
    EXPECT_GT(cursor.ascent, 0);
    EXPECT_EQ(cursor.alignment, FormattedText::Center);
    // The alignment is remembered with the cursor alone; the paragraph itself is not changed.
    EXPECT_EQ(text.GetPar(0)->GetAlignment(), FormattedText::Left);
    // The text has no characters with this font, so the single use is that of the cursor.
    EXPECT_EQ(text.GetFont(0)->GetCount(), 1);
}

TEST(FormattedTextAttributes, TheCursorTakesTheCharacterBeforeIt) {
    // A red b, an empty line, a bulleted line with a green c.
    FormattedText text(nullptr, "ab\n\ncd\n", Plain(), nullptr);
    Attribute red(false);
    red.colorValid = true;
    red.color = 0xFF0000;
    Apply(text, Range(0, 1, 0, 2), red);
    Attribute green = red;
    green.color = 0x00FF00;
    // The colour goes on before the bullet, while the c is still at 2.0; afterwards it is at 2.2,
    // which the positions below rely on.
    Apply(text, Range(2, 0, 2, 1), green);
    Marker none;
    text.SetNumbering(2, FormattedText::Absatz::Bullet, none, false, true);

    const struct {
        TextPosition at;
        unsigned long color;
    } cases[] = {
        {TextPosition(1, 0), 0xFF0000},  // an empty line: the character before the previous break
        {TextPosition(0, 0), 0},         // a paragraph start: its first character
        {TextPosition(0, 1), 0},         // elsewhere: the character before
        {TextPosition(0, 2), 0xFF0000}, {TextPosition(2, 0), 0x00FF00},  // behind the bullet and its tab
        {TextPosition(2, 2), 0x00FF00}, {TextPosition(2, 4), 0},
    };
    for (const auto& c : cases) {
        // Start and end are the same, so this is a cursor and not a selection. Position 2.4 lies
        // behind the uncoloured d, hence 0, while 2.2 is the start of the letters and takes the c
        // that follows.
        text.SetMarker(Marker(c.at, c.at, false), 0);
        EXPECT_EQ(text.GetCursor().color, c.color) << richtext_testing::Text(c.at);
    }
}

TEST(FormattedTextAttributes, ASelectionEndingAtAParagraphStartIgnoresThatParagraph) {
    FormattedText text(nullptr, "ab\ncd", Plain(), nullptr);
    // The paragraphs now differ, so the valid flag of the alignment shows whether paragraph 1 was
    // counted.
    text.SetAlignment(1, FormattedText::Right);
    text.SetMarker(Range(0, 0, 1, 0), 0);
    EXPECT_TRUE(text.GetTextAttributes().alignmentValid);
    // One character of paragraph 1 is enough to bring its alignment in, and the two values no
    // longer agree.
    text.SetMarker(Range(0, 0, 1, 1), 0);
    EXPECT_FALSE(text.GetTextAttributes().alignmentValid);

    // Alignment applied through attributes; an unchanged one tells nothing.
    RecordingDisplayer displayer;
    text.AddDisplayer(&displayer);
    Attribute centre(false);
    centre.alignmentValid = true;
    centre.alignment = FormattedText::Center;
    // Alignment belongs to paragraphs: selecting one character centres the whole of paragraph 0,
    // which is formatted once.
    Apply(text, Range(0, 0, 0, 1), centre);
    EXPECT_EQ(displayer.Only("format"), (Strings{"format 0 -1 -1"}));
    displayer.calls.clear();
    text.SetAlignment(0, FormattedText::Center);
    // The paragraph is centred already, so the bracket of begin and end stays empty.
    EXPECT_EQ(displayer.calls, (Strings{"begin", "end"}));
}

TEST(FormattedTextAttributes, AttributeRecordsCopyTheirLinks) {
    // Even a record that starts with its flags on leaves the size delta off, as a delta would
    // change whatever it is applied to.
    Attribute a(true);
    EXPECT_FALSE(a.sizeDeltaValid);
    a.link = std::make_unique<WyLink>();
    a.link->SetLink("page.html");
    a.tabs.emplace_back(FormattedText::Absatz::TabRight, 40);
    // The link is held by a unique_ptr, so copying the record has to create a second link with the
    // same target instead of sharing the first.
    Attribute copy = a;
    ASSERT_NE(copy.link, nullptr);
    EXPECT_NE(copy.link.get(), a.link.get());
    EXPECT_EQ(std::string(copy.link->GetLink()), "page.html");
    EXPECT_EQ(copy.tabs, a.tabs);

    // Applied to characters, the link becomes part of their font.
    FormattedText text(nullptr, "ab", Plain(), nullptr);
    Attribute linked(false);
    linked.linkValid = true;
    linked.link = std::make_unique<WyLink>(*a.link);
    Apply(text, Range(0, 0, 0, 1), linked);
    text.SetMarker(Range(0, 0, 0, 2), 0);
    // Only the a carries the link and the b has none, so the selection of both does not agree. The
    // a alone gives the link back.
    EXPECT_FALSE(text.GetTextAttributes().linkValid);
    text.SetMarker(Range(0, 0, 0, 1), 0);
    const Attribute read = text.GetTextAttributes();
    ASSERT_NE(read.link, nullptr);
    EXPECT_EQ(std::string(read.link->GetLink()), "page.html");
}

}  // namespace
