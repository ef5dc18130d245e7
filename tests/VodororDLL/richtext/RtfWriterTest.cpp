// Writing formatted texts as RTF: the layout of the text, character and
// paragraph differences, bullets, links, and reading the result back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "VodororDLL/richtext/FormattedText.h"
#include "VodororDLL/richtext/FormattedTextApplication.h"
#include "tests/VodororDLL/richtext/RecordingDisplayer.h"

namespace {

using richtext_testing::Paragraphs;
using richtext_testing::Plain;
using richtext_testing::Range;
using TextPosition = FormattedText::Position;
using Strings = std::vector<std::string>;
using Absatz = FormattedText::Absatz;

// A document read from RTF (no final break added).
std::unique_ptr<FormattedText> Read(const std::string& rtf, FormattedTextApplication* application = nullptr) {
    // The application may be null: documents with links are read and written without one in the
    // tests below, and their links come out as a FormattedTextApplication exports them.
    return std::make_unique<FormattedText>(application, rtf.c_str(), false, nullptr, false, nullptr, -1);
}

// The whole document as RTF.
std::string Write(FormattedText& text) {
    // ExtractRTFText writes just the marked range, so the mark is first put over the whole text.
    // It stays there afterwards; a test that wants a part sets the marker and calls ExtractRTFText
    // itself.
    text.MarkAll();
    return std::string(text.ExtractRTFText());
}

// The HYPERLINK argument the application writes for a link to target.
std::string Exported(const char* target) {
    // The expected argument comes from the same export call a document's links are compared with,
    // so these tests pin where the link stands in the RTF, not how its target is encoded.
    WyLink link;
    link.SetLink(target);
    FormattedTextApplication application;
    return std::string(application.ExportLinkRTF(&link));
}

// Ends inside the open font table group: an expected text goes on with the font entries and must
// close that group itself.
const std::string kHeader = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deftab720{\\fonttbl";

TEST(RtfWriter, TheDocumentedExampleByteForByte) {
    auto text = Read(
        "{\\rtf1\\deflang1031{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
        "{\\colortbl\\red0\\green0\\blue0;\\red0\\green0\\blue255;}\\f0\\fs24 Hi "
        "{\\field{\\*\\fldinst HYPERLINK \"target\"}{\\fldrslt\\f1\\cf1 link}}\\par}");
    ASSERT_EQ(Paragraphs(*text), (Strings{"Hi link\n", ""}));
    // Family, pitch and character set go into the font table, so they are fixed here to make the
    // bytes predictable: 34 gives \fswiss\fprq2, 18 gives \froman\fprq2, and character set 0
    // writes no \fcharset.
    for (int i = 0; i < text->GetNumOfFonts(); ++i) {
        FormattedText::Font* f = text->GetFont(i);
        f->lfPitchAndFamily = std::string(f->lfFaceName) == "Arial" ? 34 : 18;
        f->lfCharSet = 0;
    }
    // Inside the link only the differences from "Hi " appear, \f1 and \cf1, as the size is
    // unchanged. Once the field's group is closed, the writer states font, size, colour and
    // language in full again, even for the paragraph break alone.
    EXPECT_EQ(Write(*text),
              kHeader + "{\\f0\\fswiss\\fprq2 Arial;}{\\f1\\froman\\fprq2 Times New Roman;}}{\\colortbl\\red0\\green0"
                        "\\blue0;\\red0\\green0\\blue255;}\\deflang1031\\plain\\f0\\fs24\\cf0 Hi {\\field{\\*\\fldinst "
                        "HYPERLINK " +
                  Exported("target") +
                  "}{\\fldrslt \\f1 \\cf1 link}}\\f0 \\fs24 \\cf0 \\lang1031 \\par\n}");
}

TEST(RtfWriter, SpecialCharactersAndEmptyRanges) {
    // Backslash and braces get a backslash, the byte fc becomes \'fc, and the tab stays a raw tab
    // byte. The text has no break at its end, so no \par is written.
    FormattedText text(nullptr, "a\\{}\xfc\tb", Plain(), nullptr);
    text.GetFont(0)->lfPitchAndFamily = 34;
    text.GetFont(0)->lfCharSet = 0;
    EXPECT_EQ(Write(text), kHeader + "{\\f0\\fswiss\\fprq2 Arial;}}{\\colortbl\\red0\\green0\\blue0;}\\deflang1033"
                                     "\\plain\\f0\\fs24\\cf0 a\\\\\\{\\}\\'fc\tb}");

    // An empty range leaves both tables empty and writes no \plain: fonts and colours are
    // collected from the marked characters, not from the whole document.
    text.SetMarker(Range(0, 2, 0, 2), 0);
    EXPECT_EQ(std::string(text.ExtractRTFText()), kHeader + "}{\\colortbl}\\deflang1033}");
    // Character set 2 is written; other families have their words.
    text.GetFont(0)->lfCharSet = 2;
    // The high half of the byte selects the family word and the low half the pitch: 0x51 gives
    // \fdecor and \fprq1.
    text.GetFont(0)->lfPitchAndFamily = 0x51;
    // One character has to be marked again, or the font would not be in the table at all.
    text.SetMarker(Range(0, 0, 0, 1), 0);
    EXPECT_NE(std::string(text.ExtractRTFText()).find("{\\f0\\fdecor\\fprq1\\fcharset2 Arial;}"), std::string::npos);
    // Family 6 has no word, which leaves a bare \f, and pitch 0 writes no \fprq.
    text.GetFont(0)->lfPitchAndFamily = 0x60;
    EXPECT_NE(std::string(text.ExtractRTFText()).find("{\\f0\\f\\fcharset2 Arial;}"), std::string::npos);
}

TEST(RtfWriter, ParagraphFormatsOnlyWhereTheyChange) {
    FormattedText text(nullptr, "a\nb\nc", Plain(), nullptr);
    std::string rtf = Write(text);
    EXPECT_EQ(rtf.find("\\pard"), std::string::npos) << rtf;
    // After a paragraph break the character format is restated in full, with the language, which
    // the first paragraph leaves to \deflang.
    EXPECT_NE(rtf.find("\\par\n\\plain\\f0\\fs24\\cf0 \\lang1033 b"), std::string::npos) << rtf;

    Absatz* second = text.GetPar(1);
    // Indents and tabs are held in pixels and written in twips, 15 to the pixel: 48 becomes \li720
    // and -24 becomes \fi-360. The tabs are out of order on purpose of the check below, which
    // expects them in the order given; a left tab has no kind word.
    second->GetAlignment() = FormattedText::Center;
    second->GetLeftIndent() = 48;
    second->GetFirstIndent() = -24;
    second->GetRightIndent() = 96;
    second->GetTabs() = {{Absatz::TabLeft, 96}, {Absatz::TabRight, 192}, {Absatz::TabCenter, 48},
                         {Absatz::TabDecimal, 24}};
    rtf = Write(text);
    EXPECT_NE(rtf.find("\\par\n\\pard\\fi-360\\li720\\ri1440\\qc\\tx1440\\tqr\\tx2880\\tqc\\tx720\\tqdec\\tx360 "
                       "\\plain"),
              std::string::npos)
        << rtf;
    EXPECT_NE(rtf.find("\\par\n\\pard \\plain"), std::string::npos) << rtf;  // back to the plain format
}

TEST(RtfWriter, BulletsPutSymbolInTheFontTable) {
    FormattedText text(nullptr, "a\nb", Plain(), nullptr);
    FormattedText::Marker none;
    text.SetNumbering(0, Absatz::Bullet, none, false, false);
    text.SetNumbering(1, Absatz::Bullet, none, false, false);
    const std::string rtf = Write(text);
    // The bullet's format comes before the first character: Symbol is font 0.
    EXPECT_EQ(rtf.find("{\\fonttbl{\\f0\\f"), kHeader.size() - 9) << rtf;
    // The text's own font moves up to index 1, hence the \plain\f1 below.
    EXPECT_NE(rtf.find(" Symbol;}{\\f1"), std::string::npos) << rtf;
    // \pntext carries the bullet as text and \pn describes it. Both use upper-case B7, while
    // characters of the text are escaped in lower case, as in \'fc; the last check relies on that
    // to tell them apart.
    EXPECT_NE(rtf.find("\\deflang1033{\\pntext\\f0\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf0\\pnindent0{\\pntxtb\\'B7}} "
                       "\\plain\\f1"),
              std::string::npos)
        << rtf;
    // The second paragraph has the same format: only its bullet text.
    EXPECT_NE(rtf.find("\\par\n{\\pntext\\f0\\'B7\\tab}\\plain"), std::string::npos) << rtf;
    // The generated bullets and tabs are not written as characters.
    EXPECT_EQ(rtf.find("\\'b7"), std::string::npos) << rtf;
}

TEST(RtfWriter, CharacterDifferences) {
    auto text = Read(
        "{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs24 "
        "{\\b\\i\\ul\\strike a}b{\\cf1\\fs36 c}{\\lang1031 d}}");
    const std::string rtf = Write(*text);
    // The reader's groups are not reproduced: a style is ended by its own word, such as \b0, and
    // each character brings just what changed. From b to c that is size and colour; for d both go
    // back and the language follows.
    EXPECT_NE(rtf.find("\\plain\\f0\\fs24\\cf0 \\b \\i \\ul \\strike a\\b0 \\i0 \\ul0 \\strike0 b\\fs36 \\cf1 c"
                       "\\fs24 \\cf0 \\lang1031 d}"),
              std::string::npos)
        << rtf;
}

TEST(RtfWriter, LinksCloseAndReopenAtParagraphs) {
    auto text = Read(
        "{\\rtf1 x{\\field{\\*\\fldinst HYPERLINK \"t\"}{\\fldrslt a\\par b}}"
        "{\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt c}}}");
    ASSERT_EQ(Paragraphs(*text), (Strings{"xa\n", "bc"}));
    const std::string rtf = Write(*text);
    // The opening of a field up to its visible text; "}}" closes the result and the field.
    const std::string t = "{\\field{\\*\\fldinst HYPERLINK " + Exported("t") + "}{\\fldrslt ";
    const std::string u = "{\\field{\\*\\fldinst HYPERLINK " + Exported("u") + "}{\\fldrslt ";
    // The break belongs to the first link, so \par stands inside its field. The next paragraph's
    // \plain comes before the field is reopened, and the character format follows within it. Link
    // u touches t without a gap, yet gets a field of its own and a full format.
    EXPECT_NE(rtf.find("x" + t + "a\\par\n}}\\plain" + t + "\\f0\\fs24\\cf0 \\lang1033 b}}" + u +
                       "\\f0 \\fs24 \\cf0 \\lang1033 c}}}"),
              std::string::npos)
        << rtf;
}

// Everything the model keeps of a document that RTF carries.
void ExpectSameDocument(FormattedText& a, FormattedText& b) {
    // Equal paragraph texts make the indexes below valid in both documents. A failure here leaves
    // this helper only; the calling test goes on.
    ASSERT_EQ(Paragraphs(a), Paragraphs(b));
    for (int par = 0; par < a.GetNumOfPars(); ++par) {
        Absatz* pa = a.GetPar(par);
        Absatz* pb = b.GetPar(par);
        EXPECT_EQ(pa->GetAlignment(), pb->GetAlignment()) << par;
        EXPECT_EQ(pa->GetNumbering(), pb->GetNumbering()) << par;
        EXPECT_EQ(pa->GetFirstIndent(), pb->GetFirstIndent()) << par;
        EXPECT_EQ(pa->GetLeftIndent(), pb->GetLeftIndent()) << par;
        EXPECT_EQ(pa->GetRightIndent(), pb->GetRightIndent()) << par;
        EXPECT_EQ(pa->GetTabs(), pb->GetTabs()) << par;
        for (int i = 0; i < pa->GetNumOfChars(); ++i) {
            // Fonts are looked up by position and compared by value, since the two documents may
            // number their font tables differently.
            const FormattedText::Font fa = a.GetFont(TextPosition(par, i));
            const FormattedText::Font fb = b.GetFont(TextPosition(par, i));
            EXPECT_STREQ(fa.lfFaceName, fb.lfFaceName) << par << "." << i;
            EXPECT_EQ(fa.lfHeight, fb.lfHeight) << par << "." << i;
            EXPECT_EQ(fa.color, fb.color) << par << "." << i;
            EXPECT_EQ(fa.lfWeight, fb.lfWeight) << par << "." << i;
            EXPECT_EQ(fa.lfItalic, fb.lfItalic) << par << "." << i;
            EXPECT_EQ(fa.lfUnderline, fb.lfUnderline) << par << "." << i;
            EXPECT_EQ(fa.lfStrikeOut, fb.lfStrikeOut) << par << "." << i;
            EXPECT_EQ(fa.language, fb.language) << par << "." << i;
            // Must stop on a mismatch, because the next step dereferences both links.
            ASSERT_EQ(fa.link != nullptr, fb.link != nullptr) << par << "." << i;
            if (fa.link) {
                EXPECT_TRUE(fa.link->IsEqual(fb.link.get()))
                    << par << "." << i << ": " << fa.link->GetLink() << " / " << fb.link->GetLink();
            }
        }
    }
}

TEST(RtfWriter, WriterThenReaderKeepsTheDocument) {
    // Declared before the documents that receive it, so it is destroyed after them.
    FormattedTextApplication application;
    auto original = Read(
        "{\\rtf1\\deflang1031{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}{\\f2\\fmodern Courier New;}}"
        "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue255;}"
        "\\f0\\fs24 Plain {\\b bold} {\\i italic} {\\ul under} {\\strike struck} {\\f1\\fs36\\cf1 big red}"
        "{\\lang1033 english}\\par"
        "\\qc\\li720\\fi-360\\ri360\\tqr\\tx2880\\tx4320 centred\\tab tabs\\par"
        "\\pard\\qj {\\f2\\cf2 justified \\'e4\\'fc\\\\\\{\\}}\\par"
        "\\pard\\qr {\\field{\\*\\fldinst HYPERLINK \"http://example.org/a\"}{\\fldrslt {\\b link} text\\par more}}"
        " after\\par"
        "{\\pntext\\f0\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf0\\pnindent0{\\pntxtb\\'B7}}bullet one\\par bullet two\\par"
        "\\pard end}",
        &application);
    // The break inside the link also counts, which makes the first bullet paragraph number 5 and
    // "end" number 7.
    ASSERT_EQ(original->GetNumOfPars(), 8);
    ASSERT_EQ(original->GetPar(5)->GetNumbering(), Absatz::Bullet);
    // A link with a target that needs escapes and with browser options.
    FormattedText::TextAttribute a(false);
    a.link = std::make_unique<WyLink>();
    a.link->SetLink("C:\\dir\\{x}\"q\".htm");
    a.link->GetBrowser()->SetBrowserName("win");
    a.link->GetBrowser()->SetBrowserSize(300, 200, true, false);
    a.link->GetBrowser()->SetResizable(true);
    a.linkValid = true;
    // Marks the three letters of "end", the range the link is meant for, before the attributes are
    // set; linkValid is the one validity flag raised here.
    original->SetMarker(Range(7, 0, 7, 3), 0);
    original->SetTextAttributes(a);

    const std::string rtf = Write(*original);
    auto copy = Read(rtf, &application);
    // Family, pitch and character set are not compared by this helper. They are part of the
    // written font table, so the comparison of the two RTF texts below covers them.
    ExpectSameDocument(*original, *copy);
    // Writing the copy gives the same text again.
    EXPECT_EQ(Write(*copy), rtf);
}

}  // namespace
