// The HTML export of formatted texts: tables, rows and cells following the
// picture's lines, paragraph elements for alignment, spans and inline
// elements for character formats.  Most cases use the font of fixed
// advances (10 pixels a character, ascent 8, descent 2).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "VodororDLL/richtext/FormattedText.h"
#include "VodororDLL/richtext/FormattedTextApplication.h"
#include "VodororDLL/richtext/FormattedTextPicture.h"
#include "tests/VodororDLL/richtext/FixedAdvanceFont.h"
#include "tests/VodororDLL/support/ParagraphFormats.h"
#include "tests/VodororDLL/support/WyStringText.h"

namespace {

using testing_wystrings::WyText;

using testing_richtext::FixedAdvanceFont;
using testing_richtext::ParagraphFormat;
using TextPosition = FormattedText::Position;
using Marker = FormattedText::Marker;

// Clear-pixel tags that show their arguments, and a chosen justify mode.
class MarkingApplication : public FormattedTextApplication {
public:
    // Mode 1 lets the browser justify lines in one font, mode 0 has such lines written word by
    // word. The int is cast to the enum below, so a test can pick a mode by number.
    explicit MarkingApplication(int mode = 1) : m_mode(mode) {}
    CString GetClearpixelTag(int width, bool forTD) override {
        // Writing the arguments as visible text lets a test check where a clear pixel stands and
        // how wide it is: width 8 gives "[8]", or "[8a]" when the flag is true.
        CString out;
        out.Format("[%d%s]", width, forTD ? "a" : "");
        return out;
    }
    ManualJustifyMode GetManualJustifyMode() override { return static_cast<ManualJustifyMode>(m_mode); }

private:
    int m_mode;
};

int Occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    // The search goes on one character after each hit, so overlapping occurrences would be counted
    // too. The tags looked for here cannot overlap themselves.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// A text in the fixed font, exported at a width.
std::string Export(FormattedText& text, int width) {
    // The null arguments stand for no given picture, no default link and no interest in whether
    // the text has links of its own. The width then decides where lines break.
    return WyText(text.ExtractHTMLText(nullptr, width, nullptr, nullptr, false, 0));
}

void SetRange(FormattedText& text, TextPosition from, TextPosition to, const FormattedText::TextAttribute& a) {
    // Attributes go to the range under marker 0, so it has to be set first. MarkAll then widens it
    // to the whole text again, the state in which the tests here export.
    text.SetMarker(Marker(from, to, false), 0);
    text.SetTextAttributes(a);
    text.MarkAll();
}

TEST(HtmlExport, HelloWorldInArialIsOneTableRowAndCell) {
    FormattedText::Font arial(12, "Arial", 0, false, false, false, false, nullptr, "", "", 1033, false, false, 0);
    // The closing break matters: the last paragraph is left out of the export, so without it
    // "Hello world" would be that paragraph and vanish. With no application given, the expected
    // text has no clear-pixel tags either.
    FormattedText text(nullptr, "Hello world\n", arial, nullptr);
    text.MarkAll();
    EXPECT_EQ(Export(text, 200),
              "<table border=0 cellpadding=0 cellspacing=0 width=200 style=\"white-space:nowrap;font-kerning:none\">"
              "\r\n<tr>\r\n<td width=200>"
              "<span id=g0>Hello world<br></span></td></tr></table>\r\n");
}

TEST(HtmlExport, EntitiesAndRunsOfSpaces) {
    MarkingApplication app;
    FormattedText text(&app, "a&b  c<\xe4\n", FixedAdvanceFont::Font(), nullptr);
    text.MarkAll();
    const std::string html = Export(text, 400);
    // Of two spaces the first becomes &nbsp; and the second stays plain, because a browser would
    // collapse two plain ones into one. The byte \xe4 is read as Latin-1 and becomes &auml;.
    EXPECT_NE(html.find(">a&amp;b&nbsp; c&lt;&auml;[8]<br>"), std::string::npos) << html;
}

TEST(HtmlExport, TwoLinesOfOneGeometryShareTableRowAndCell) {
    MarkingApplication app;
    FormattedText text(&app, "aaa bbb\n", FixedAdvanceFont::Font(), nullptr);
    text.MarkAll();
    // At 10 pixels a character, 50 pixels hold five, so "aaa bbb" breaks after "aaa". The space at
    // the break is not written, and one span stays open across both lines.
    EXPECT_EQ(Export(text, 50),
              "<table border=0 cellpadding=0 cellspacing=0 width=50 style=\"white-space:nowrap;font-kerning:none\">"
              "\r\n<tr>\r\n<td width=50>"
              "<span id=g0>aaa[8]<br>[0]\r\nbbb[8]<br></span>[0]</td></tr></table>\r\n");
}

TEST(HtmlExport, ACentredParagraphAfterALeftOneOpensARow) {
    MarkingApplication app;
    FormattedText text(&app, "ab\ncd\n", FixedAdvanceFont::Font(), nullptr);
    // The change of alignment forces a new row, since the paragraph element needs a cell of its
    // own. The table goes on, hence one table and two rows.
    text.SetAlignment(1, FormattedText::Center);
    text.MarkAll();
    const std::string html = Export(text, 100);
    EXPECT_EQ(Occurrences(html, "<table"), 1) << html;
    EXPECT_EQ(Occurrences(html, "<tr>"), 2) << html;
    EXPECT_NE(html.find("<p align=center><span id=g0>cd[8]<br></span></p>"), std::string::npos) << html;
}

TEST(HtmlExport, IndentsAndTabsBecomeCells) {
    MarkingApplication app;
    auto format = ParagraphFormat(FormattedText::Left, 20);
    FormattedText text(&app, "a\tb\n", FixedAdvanceFont::Font(), format.get());
    text.MarkAll();
    // The widths add up to the table: 20 for the indent, 28 from there to the tab stop at 48, and
    // 152 for the rest, 200 in all. The stop is counted from the left edge and not from the
    // indent, which would give a cell of 48.
    const std::string html = Export(text, 200);
    // The indent cell, then the cell up to the tab position (48 pixels) and
    // the one after it.
    EXPECT_NE(html.find("\r\n<tr valign=baseline>\r\n<td width=20>[-1]</td>\r\n<td width=28>"
                        "<span id=g0>a</span>[8]</td>\r\n<td width=152><span id=g0>b[8]<br></span>[0]</td>"),
              std::string::npos)
        << html;
}

TEST(HtmlExport, JustifiedLinesWithModeZeroAreWrittenWordByWord) {
    MarkingApplication app(0);
    auto format = ParagraphFormat(FormattedText::Justify);
    FormattedText text(&app, "aa bb cc dd\n", FixedAdvanceFont::Font(), format.get());
    text.MarkAll();
    // Six characters fit in 60 pixels, so the lines are "aa bb" and "cc dd". The first needs 50;
    // the 10 left over go into its one gap, which moves "bb" from 30 to 40 and leaves 20 for its
    // own cell.
    const std::string html = Export(text, 60);
    // "aa bb" is stretched to 60 pixels: "bb" starts at 40.
    EXPECT_NE(html.find("<td width=40><span id=g0>aa </span>[8]</td>\r\n<td width=20><span id=g0>bb"),
              std::string::npos)
        << html;
    // Only the last line is left to the browser's justification.
    EXPECT_EQ(Occurrences(html, "<p align=justify>"), 1) << html;
    // A row aligned on the baseline marks a line cut into several cells. One such row means that
    // the first line was cut and the last was not.
    EXPECT_EQ(Occurrences(html, "valign=baseline"), 1) << html;

    // The default mode leaves plain lines to the browser, which justifies
    // them although a line break ends each; the paragraph's last line has a
    // row and a paragraph element of its own, not justified to the end.
    MarkingApplication plainApp(1);
    // The same text and width as above, so the differences in the output come from the mode alone.
    FormattedText plain(&plainApp, "aa bb cc dd\n", FixedAdvanceFont::Font(), format.get());
    plain.MarkAll();
    const std::string browser = Export(plain, 60);
    EXPECT_EQ(Occurrences(browser, "valign=baseline"), 0) << browser;
    EXPECT_NE(browser.find("<td width=60><p align=justify style=\"text-align-last:justify\"><span id=g0>aa bb[8]<br>"
                           "</span></p>[0]</td></tr>\r\n<tr>\r\n<td width=60><p align=justify><span id=g0>cc dd[8]<br>"),
              std::string::npos)
        << browser;
    // One cell for each line: no line was cut at its words.
    EXPECT_EQ(Occurrences(browser, "<td"), 2) << browser;
    // The next justified paragraph does not continue its predecessor's last
    // line: each paragraph justifies its own lines.
    FormattedText two(&plainApp, "aa bb cc dd\naa bb cc dd\n", FixedAdvanceFont::Font(), format.get());
    // Two equal paragraphs of two lines give each pattern twice. If the second paragraph ran on
    // from the first one's last line, the counts would differ.
    two.MarkAll();
    const std::string both = Export(two, 60);
    EXPECT_EQ(Occurrences(both, "<p align=justify style=\"text-align-last:justify\"><span id=g0>aa bb[8]<br>"), 2) << both;
    EXPECT_EQ(Occurrences(both, "<p align=justify><span id=g0>cc dd[8]<br>"), 2) << both;

    // ... unless a line mixes fonts: then it and the lines before it are
    // written word by word.
    FormattedText mixed(&plainApp, "aa bb cc dd ee ff\n", FixedAdvanceFont::Font(), format.get());
    FormattedText::TextAttribute red(false);
    red.color = 0xff0000;
    red.colorValid = true;
    SetRange(mixed, TextPosition(0, 6), TextPosition(0, 8), red);  // "cc", on the second line
    const std::string words = Export(mixed, 60);
    // Three lines: "aa bb", "cc dd" and "ee ff". The second mixes fonts, so it and the first are
    // cut into words, giving two baseline rows. The third is the paragraph's last line and stays
    // whole.
    EXPECT_EQ(Occurrences(words, "valign=baseline"), 2) << words;
    // This cell comes from the first line, which has no coloured character itself, and it has the
    // same 40 pixels as in mode 0.
    EXPECT_NE(words.find("<td width=40><span id=g0>aa </span>[8]</td>"), std::string::npos) << words;
}

TEST(HtmlExport, ABoldRunOpensAndClosesBold) {
    MarkingApplication app;
    FormattedText text(&app, "abc\n", FixedAdvanceFont::Font(), nullptr);
    FormattedText::TextAttribute bold(false);
    bold.weight = 700;
    bold.boldValid = true;
    SetRange(text, TextPosition(0, 1), TextPosition(0, 2), bold);
    const std::string html = Export(text, 100);
    // The weight is not part of the span: g0 stays open over all three letters, and the bold
    // element is nested in it around the "b".
    EXPECT_NE(html.find("<span id=g0>a<b>b</b>c["), std::string::npos) << html;
}

TEST(HtmlExport, TheLastParagraphIsLeftOut) {
    MarkingApplication app;
    // No break follows "cd", so it is the last paragraph and the export drops it.
    FormattedText text(&app, "ab\ncd", FixedAdvanceFont::Font(), nullptr);
    text.MarkAll();
    const std::string html = Export(text, 100);
    EXPECT_NE(html.find("ab"), std::string::npos);
    EXPECT_EQ(html.find("cd"), std::string::npos) << html;

    // Here the last paragraph is the empty one after the break. Leaving it out keeps the line
    // count right: one <br> for one line of text.
    FormattedText single(&app, "ab\n", FixedAdvanceFont::Font(), nullptr);
    single.MarkAll();
    EXPECT_EQ(Occurrences(Export(single, 100), "<br>"), 1);
}

TEST(HtmlExport, LinksGetAnchorsAndTheDefaultLinkFillsIn) {
    MarkingApplication app;
    WyLink own;
    own.SetLink(WyString("http://a.example/"));
    WyLink script;
    script.SetLink(WyString("javascript:alert(1)"));
    FormattedText text(&app, "ab cd ef\n", FixedAdvanceFont::Font(), nullptr);
    FormattedText::TextAttribute a(false);
    a.link = own.Copy();
    a.linkValid = true;
    // "ab" gets the http link and "ef", characters 6 and 7, the script link; "cd" between them has
    // none.
    SetRange(text, TextPosition(0, 0), TextPosition(0, 2), a);
    a.link = script.Copy();
    SetRange(text, TextPosition(0, 6), TextPosition(0, 8), a);
    text.MarkAll();

    bool hasOwn = false;
    std::string html = WyText(text.ExtractHTMLText(nullptr, 300, nullptr, &hasOwn, false, 0));
    // The flag reports links set in the text itself, not anchors filled in from a default link.
    EXPECT_TRUE(hasOwn);
    // A single anchor means that the script link is left out, while its text "ef" is still
    // exported.
    EXPECT_EQ(Occurrences(html, "<a "), 1) << html;
    EXPECT_NE(html.find("<a href=\"http://a.example/\">ab</a>"), std::string::npos) << html;
    EXPECT_EQ(html.find("javascript"), std::string::npos) << html;

    WyLink fallback;
    fallback.SetLink(WyString("http://b.example/"));
    html = WyText(text.ExtractHTMLText(nullptr, 300, &fallback, nullptr, false, 0));
    EXPECT_NE(html.find("<a href=\"http://a.example/\">ab</a>"), std::string::npos) << html;
    // The default link covers everything without an accepted link of its own: the space after
    // "ab", "cd", and also "ef", whose script link was refused. The clear pixel inside this anchor
    // is requested with the flag set, which gives "[8a]" instead of "[8]".
    EXPECT_NE(html.find("<a href=\"http://b.example/\"> cd ef[8a]<br></a>"), std::string::npos) << html;
}

TEST(HtmlExport, AGivenPictureSetsTheWidth) {
    MarkingApplication app;
    FormattedText text(&app, "aaa bbb\n", FixedAdvanceFont::Font(), nullptr);
    FormattedTextPicture picture(&text, 50, 0, FormattedTextPicture::AlignBottom, false, 0);
    text.MarkAll();
    // The picture's 50 pixels win over the 999 passed beside it. At 999 the text would fit on one
    // line; the two <br> show that the lines were taken from the picture.
    const std::string html = WyText(text.ExtractHTMLText(&picture, 999, nullptr, nullptr, false, 0));
    EXPECT_NE(html.find("width=50>"), std::string::npos) << html;
    EXPECT_EQ(Occurrences(html, "<br>"), 2) << html;
}

}  // namespace
