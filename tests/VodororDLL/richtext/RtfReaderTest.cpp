// Reading RTF into formatted texts: characters, paragraphs, fonts,
// paragraph formats, bullets, fields and links, and broken input.
#include "VodororDLL/richtext/FormattedTextRtfReader.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/testing/DebugMonitorCapture.h"
#include "tests/VodororDLL/richtext/RecordingDisplayer.h"

namespace {

using richtext_testing::Paragraphs;
using TextPosition = FormattedText::Position;
using Strings = std::vector<std::string>;
using Absatz = FormattedText::Absatz;

FormattedText::Font FontAt(FormattedText& text, int par, int index) { return text.GetFont(TextPosition(par, index)); }

std::string LinkAt(FormattedText& text, int par, int index) {
    // The font is a local copy, so the link's text is turned into a string of its own before the
    // font goes away.
    const FormattedText::Font f = FontAt(text, par, index);
    return f.link ? std::string(f.link->GetLink()) : std::string("(none)");
}

TEST(RtfReader, ParagraphsAndFontOfASimpleDocument) {
    const char* rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs24 Hello\\par World}";
    FormattedText text(nullptr, rtf, false, nullptr, false, nullptr, -1);
    EXPECT_TRUE(text.IsRTF());
    EXPECT_EQ(Paragraphs(text), (Strings{"Hello\n", "World"}));
    // Position 5 of the first paragraph is the break, which carries a font like a visible
    // character.
    for (TextPosition p : {TextPosition(0, 0), TextPosition(0, 5), TextPosition(1, 4)}) {
        const FormattedText::Font f = text.GetFont(p);
        EXPECT_STREQ(f.lfFaceName, "Arial");
        // \fs counts half points, so 24 is 12 points, and at 96 pixels an inch that is 16 pixels.
        // The minus sign marks a character height, as usual in a LOGFONT.
        EXPECT_EQ(f.lfHeight, -16);
        EXPECT_EQ(f.lfWeight, FW_NORMAL);
    }
    // Every character counts once in its font, the cursor once more.
    int counted = 0;
    // Hello with its break has six characters and World five, which makes the 11; a font left out
    // of the count or counted twice would show up in the sum.
    for (int i = 0; i < text.GetNumOfFonts(); ++i) counted += text.GetFont(i)->GetCount();
    EXPECT_EQ(counted, 11 + 1);

    // A default size and a default face override what the text says.
    FormattedText sized(nullptr, rtf, false, nullptr, false, "Times New Roman", 10);
    // The last two arguments force face and size. The first reading passed null and -1, which
    // leave both as the document gives them.
    EXPECT_EQ(FormattedText::Font::PointsFromHeight(FontAt(sized, 1, 0).lfHeight), 10);
    EXPECT_STREQ(FontAt(sized, 0, 0).lfFaceName, "Times New Roman");
}

TEST(RtfReader, CharacterAttributesFollowGroupsAndToggles) {
    // Closing the group ends the first bold; after that \b with any number but 0 turns it on, \b0
    // turns it off, and \plain clears it together with the rest.
    FormattedText text(nullptr,
                       "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}{\\b b}n\\b10 B\\b0 n\\b2 B\\plain n"
                       "{\\i\\ul\\strike\\cf1 s}\\ul\\ulnone n\\lang1031 l\\fs0 z}",
                       false, nullptr, false, nullptr, -1);
    ASSERT_EQ(Paragraphs(text), (Strings{"bnBnBnsnlz"}));
    // One digit for each character of bnBnBnsnlz, 1 where it must be bold.
    const std::string bold = "1010100000";
    for (int i = 0; i < 10; ++i) EXPECT_EQ(FontAt(text, 0, i).lfWeight > FW_NORMAL, bold[i] == '1') << i;
    const FormattedText::Font s = FontAt(text, 0, 6);
    EXPECT_TRUE(s.lfItalic && s.lfUnderline && s.lfStrikeOut);
    // The colour table opens with an empty entry, so \cf1 is the red one. Red stands in the high
    // byte here, the other way round from a COLORREF.
    EXPECT_EQ(s.color, 0xFF0000u);
    EXPECT_EQ(FontAt(text, 0, 5).color, 0u);
    EXPECT_FALSE(FontAt(text, 0, 7).lfUnderline);
    EXPECT_EQ(FontAt(text, 0, 8).language, 1031);
    // Sizes are held to 1 ... 288 points.
    EXPECT_EQ(FontAt(text, 0, 9).lfHeight, FormattedText::Font::HeightFromPoints(1));
}

TEST(RtfReader, ParagraphFormats) {
    // Lengths are in twips, 1440 to the inch, so at 96 pixels an inch 15 twips make a pixel: 720
    // gives 48, -360 gives -24. \tqc applies to the next tab stop only, so the second one is a
    // left tab again.
    FormattedText text(nullptr,
                       "{\\rtf1 \\qc\\li720\\fi-360\\ri1440\\tqc\\tx1440\\tx2880 a\\par b\\par\\pard\\qj c"
                       "\\line\\qr d\\li99999999999 }",
                       false, nullptr, false, nullptr, -1);
    ASSERT_EQ(Paragraphs(text), (Strings{"a\n", "b\n", "c\n", "d"}));
    // The second paragraph names no format of its own; \par hands the first one's on, until \pard
    // resets it for c.
    for (int par : {0, 1}) {
        Absatz* p = text.GetPar(par);
        EXPECT_EQ(p->GetAlignment(), FormattedText::Center);
        EXPECT_EQ(p->GetLeftIndent(), 48);
        EXPECT_EQ(p->GetFirstIndent(), -24);
        EXPECT_EQ(p->GetRightIndent(), 96);
        EXPECT_EQ(p->GetTabs(), (std::deque<Absatz::Tab>{{Absatz::TabCenter, 96}, {Absatz::TabLeft, 192}}));
    }
    EXPECT_EQ(text.GetPar(2)->GetAlignment(), FormattedText::Justify);
    EXPECT_EQ(text.GetPar(2)->GetLeftIndent(), 0);
    EXPECT_TRUE(text.GetPar(2)->GetTabs().empty());
    // \line ends a paragraph here just as \par does, so d can have its own alignment.
    EXPECT_EQ(text.GetPar(3)->GetAlignment(), FormattedText::Right);
    // The parameter stops at 2147483647, and a fifteenth of that, rounded down, is this number.
    EXPECT_EQ(text.GetPar(3)->GetLeftIndent(), 143165576);  // a saturated parameter, in pixels
}

TEST(RtfReader, SpecialCharactersAndSkippedGroups) {
    FormattedText text(nullptr,
                       "{\\rtf1 a\\tab b\\~c\\_d\\lquote\\rquote\\ldblquote\\rdblquote\\bullet\\endash\\emdash\\cell"
                       "{\\*\\generator x;}{\\*\\unknown {y}}\\'fc\\u252?\\{\\}\\\\}",
                       false, nullptr, false, nullptr, -1);
    EXPECT_EQ(Paragraphs(text), (Strings{"a\tb c-d\x91\x92\x93\x94\x95\x96\x97 \xfc?{}\\"}));
}

TEST(RtfReader, BulletsCarryOnUntilPard) {
    const char* rtf =
        "{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fnil Symbol;}}{\\pntext\\f1\\'B7\\tab}"
        "{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}a\\par b\\par\\pard c\\par}";
    FormattedText text(nullptr, rtf, true, nullptr, false, nullptr, -1);
    // Only the first paragraph brings its bullet text along; for b the reader puts in the bullet
    // and tab itself, since the numbering is still in force.
    ASSERT_EQ(Paragraphs(text), (Strings{"\xB7\ta\n", "\xB7\tb\n", "c\n", ""}));
    EXPECT_EQ(text.GetPar(0)->GetNumbering(), Absatz::Bullet);
    EXPECT_EQ(text.GetPar(1)->GetNumbering(), Absatz::Bullet);
    EXPECT_EQ(text.GetPar(2)->GetNumbering(), Absatz::NoNumbering);
    EXPECT_TRUE(text.GetPar(0)->GetChar(0)->HasNoVisibleSelection());
    // The cursor stands behind the leading bullet and its tab.
    EXPECT_EQ(text.GetMarker(0).begin, TextPosition(0, 2));
    EXPECT_EQ(text.GetMarker(0).end, TextPosition(0, 2));

    // The same text read with the third argument false leaves the cursor at the very start, before
    // the bullet.
    FormattedText kept(nullptr, rtf, false, nullptr, false, nullptr, -1);
    EXPECT_EQ(kept.GetMarker(0).begin, TextPosition(0, 0));
}

TEST(RtfReader, HyperlinkFieldsLinkOnlyTheirResult) {
    FormattedText text(nullptr,
                       "{\\rtf1 a{\\field{\\*\\fldinst {HYPERLINK \"target\" }}{\\fldrslt {\\b t}\\plain x}}b"
                       "{\\field{\\*\\fldinst SYMBOL 183 \\\\f \"Symbol\"}{\\fldrslt }}"
                       "{\\field{\\*\\fldinst PAGE}{\\fldrslt 7}}}",
                       false, nullptr, false, nullptr, -1);
    // The literal is split because the hexadecimal escape would otherwise take the 7 as a further
    // digit. Index 4 is the symbol, made from the number 183 in the instruction as the field's
    // result is empty, and index 5 is the result of the PAGE field.
    ASSERT_EQ(Paragraphs(text), (Strings{"atxb\xB7" "7"}));
    EXPECT_EQ(LinkAt(text, 0, 0), "(none)");
    EXPECT_EQ(LinkAt(text, 0, 1), "target");
    EXPECT_GT(FontAt(text, 0, 1).lfWeight, FW_NORMAL);
    EXPECT_EQ(LinkAt(text, 0, 2), "target");  // \plain keeps the link
    EXPECT_EQ(LinkAt(text, 0, 3), "(none)");
    EXPECT_EQ(LinkAt(text, 0, 5), "(none)");
}

TEST(RtfReader, LinkListsCollectOrReplaceTheLinksRead) {
    const char* rtf =
        "{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"one\"}{\\fldrslt 1}}"
        "{\\field{\\*\\fldinst HYPERLINK \"two\"}{\\fldrslt 2}}"
        "{\\field{\\*\\fldinst HYPERLINK \"three\"}{\\fldrslt 3}}}";
    std::list<WyLink*> collected;
    // With the flag behind the list false, the reader appends the links it finds to the list.
    FormattedText read(nullptr, rtf, false, &collected, false, nullptr, -1);
    ASSERT_EQ(collected.size(), 3u);
    EXPECT_EQ(std::string(collected.back()->GetLink()), "three");

    // Given links replace the links read in order; a null entry keeps the
    // one read, and links beyond the list stay as read.
    std::list<WyLink*> given;
    given.push_back(new WyLink);
    given.back()->SetLink("first");
    given.push_back(nullptr);
    // With the flag true, the list is read instead of filled, which is why it still has two
    // entries after a text with three links.
    FormattedText replaced(nullptr, rtf, false, &given, true, nullptr, -1);
    EXPECT_EQ(LinkAt(replaced, 0, 0), "first");
    EXPECT_EQ(LinkAt(replaced, 0, 1), "two");
    EXPECT_EQ(LinkAt(replaced, 0, 2), "three");
    EXPECT_EQ(given.size(), 2u);

    // The lists hold plain pointers, so the test frees the links itself; deleting the null entry
    // does nothing.
    for (WyLink* link : collected) delete link;
    for (WyLink* link : given) delete link;
}

TEST(RtfReader, DefaultLanguageChangesLaterFonts) {
    // \deflang comes before the first character, so a already has the new language, and \plain
    // returns to that same default for b.
    FormattedText text(nullptr, "{\\rtf1\\deflang1031 a\\plain b}", false, nullptr, false, nullptr, -1);
    EXPECT_EQ(text.GetDefaultLanguage(), 1031);
    EXPECT_EQ(FontAt(text, 0, 0).language, 1031);
    EXPECT_EQ(FontAt(text, 0, 1).language, 1031);
}

TEST(RtfReader, BrokenTextKeepsWhatWasRead) {
    // Unclosed groups simply end; a surplus "}" does nothing; text without
    // braces is read too.
    struct Case {
        const char* rtf;
        Strings paragraphs;
        bool error;
    };
    // With the third argument true, a last paragraph that has characters is closed with a break,
    // so abc gives two paragraphs. One already ended by \par gets no second break, and an empty
    // text stays a single empty paragraph. After an error the text read so far is kept, here ab,
    // and the cd behind the broken table is lost.
    const Case cases[] = {
        {"{\\rtf1 {\\b abc", {"abc\n", ""}, false},
        {"a}}b\\par", {"ab\n", ""}, false},
        {"{\\rtf1 ab{\\colortbl;\\red1 x;}cd}", {"ab\n", ""}, true},
        {"{\\rtf1 {\\fonttbl{\\f0\\fnil A", {""}, true},
        {"", {""}, false},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps a report from one input from being counted for the
        // next.
        platform::DebugMonitorCapture capture;
        FormattedText text(nullptr, c.rtf, true, nullptr, false, nullptr, -1);
        EXPECT_EQ(Paragraphs(text), c.paragraphs) << c.rtf;
        bool reported = false;
        for (const auto& [channel, message] : capture.Entries()) {
            reported |= channel == "VodororDLL_Error" && message.find("RTF Parsing Error") != std::string::npos;
        }
        EXPECT_EQ(reported, c.error) << c.rtf;
    }
    // A null text reads like an empty one and still leaves one empty paragraph.
    FormattedText null(nullptr, nullptr, false, nullptr, false, nullptr, -1);
    EXPECT_EQ(Paragraphs(null), (Strings{""}));
}

TEST(RtfReader, DeepNestingReadsWithoutRecursion) {
    std::string rtf = "{\\rtf1 ";
    // This many groups would exhaust the stack if each one took a call of its own.
    rtf += std::string(100000, '{');
    rtf += "\\b x";
    rtf += std::string(100000, '}');
    rtf += "y}";
    FormattedText text(nullptr, rtf.c_str(), false, nullptr, false, nullptr, -1);
    ASSERT_EQ(Paragraphs(text), (Strings{"xy"}));
    // Bold is set in the innermost group and must hold for x; by the time y is read those groups
    // are closed, and the old font has to be back.
    EXPECT_GT(FontAt(text, 0, 0).lfWeight, FW_NORMAL);
    EXPECT_EQ(FontAt(text, 0, 1).lfWeight, FW_NORMAL);
}

}  // namespace
