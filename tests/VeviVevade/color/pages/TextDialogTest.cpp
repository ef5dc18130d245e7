// The text page's own parameter text, its reading of a text, the 200-byte
// final text, the font bubble's text and the page without dispatcher
// access, on the recording host page (the engine hands none of them out:
// the page's own text travels only in a drag's data object, and a host
// without dispatcher access is none the engine makes).  The page's travel
// through the engine is in tests/pagehost/TextPageTest.cpp.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Interfaces/TextRenderRequest.h"
#include "VeviVevade/color/pages/TextDialog.h"
#include "tests/VeviVevade/color/pages/ShownPageProbe.h"

namespace {

using pagetest::PageHostDouble;
using pagetest::ShownPageProbe;

class TextProbe final : public CTextDialog {
public:
    using CTextDialog::GetParameters;
    using CTextDialog::SetParameters;
};

constexpr const char* kTextDialogFresh =
    "pos=8, dir=0, offset=10, fname=Arial, fpia=0, fchs=0, fsz=10, fcol=16777215, fb=0, fi=0, fu=0, shd=100, "
    "shr=0, shg=0, shb=0, txt=, tr=000";

TEST(TextDialog, WritesItsFreshTextOnlyIntoABufferLongerThanIt) {
    PageHostDouble host;
    ShownPageProbe<TextProbe> page(host, "QVFilter.Text.1");
    const int length = static_cast<int>(std::strlen(kTextDialogFresh));
    EXPECT_EQ(page.Text(length + 1), kTextDialogFresh);
    EXPECT_EQ(page.Text(length), "<untouched>");
}

TEST(TextDialog, FreeTextTravelsEscapedAndComesBackUnchanged) {
    struct Case {
        const char* text;     // what the page holds
        const char* escaped;  // how it is written
    };
    for (const Case& c : {Case{"a,b=c", "a\\2cb\\3dc"}, Case{"x&y", "x\\26y"}, Case{"back\\slash", "back\\5cslash"},
                          Case{"two\nlines", "two\\ alines"}}) {
        SCOPED_TRACE(c.escaped);
        PageHostDouble host;
        ShownPageProbe<TextProbe> page(host, "QVFilter.Text.1");
        page->SetParameters((std::string("txt=") + c.escaped + ", fname=My\\2c Font").c_str());
        EXPECT_EQ(std::string(page->GetText()), c.text);
        EXPECT_STREQ(page->GetFont().GetFontName(), "My, Font");
        const std::string written = page.Text(1024);
        EXPECT_NE(written.find(std::string("txt=") + c.escaped + ", tr="), std::string::npos) << written;
        EXPECT_NE(written.find("fname=My\\2c Font, "), std::string::npos) << written;
        EXPECT_EQ(host.edits["ed_text"], c.text) << "the field follows";
    }
}

TEST(TextDialog, ReadValuesFollowTheirKeysAndTheFontsLimits) {
    struct Case {
        const char* text;
        const char* expected;  // the page's text after reading
    };
    const std::string fresh = kTextDialogFresh;
    for (const Case& c : {
             // An unescaped comma ends a free text.
             Case{"txt=ab,cd", "txt=ab, tr="},
             // The font keeps sizes 1..288 and non-empty names.
             Case{"fsz=300, fname=", "fname=Arial, fpia=0, fchs=0, fsz=10,"},
             Case{"fsz=288, fname=Times", "fname=Times, fpia=0, fchs=0, fsz=288,"},
             // Colour components keep their low 8 bits; shadow takes any number.
             Case{"shd=40, shr=300, shg=-1", "shd=40, shr=44, shg=255, shb=0"},
             Case{"pos=5, offset=1500, fb=2, fu=1", "pos=5, dir=0, offset=1500,"},
         }) {
        SCOPED_TRACE(c.text);
        PageHostDouble host;
        ShownPageProbe<TextProbe> page(host, "QVFilter.Text.1");
        page->SetParameters(c.text);
        const std::string written = page.Text(1024);
        EXPECT_NE(written.find(c.expected), std::string::npos) << written;
        EXPECT_TRUE(host.events.empty() || host.Messages().back() != FilterDialogEvent::kBeginChange) << "nothing sent";
    }
}

TEST(TextDialog, AnOddDirectionShowsNormalAndBecomesZeroWithoutASend) {
    PageHostDouble host;
    ShownPageProbe<TextProbe> page(host, "QVFilter.Text.1");
    host.events.clear();
    page->SetParameters("dir=45");
    EXPECT_EQ(page->GetDirection(), 0);
    EXPECT_EQ(host.texts["tx_direction"], "IDS_TEXT_DIRECTION_NORMAL");
    EXPECT_EQ(host.objects.count("ob_direction_normal"), 1u);
    EXPECT_EQ(host.objects.count("ob_direction_up"), 0u);
    EXPECT_TRUE(host.events.empty());
    page->SetParameters("dir=270");
    EXPECT_EQ(host.texts["tx_direction"], "IDS_TEXT_DIRECTION_DOWN");
    char answer[32] = {};
    int status = -1;
    EXPECT_EQ(page->CallFunction("mn_direction_current", nullptr, answer, sizeof answer, &status), S_OK);
    EXPECT_STREQ(answer, "mne_direction_down");
    EXPECT_EQ(status, 0);
    char small[8] = {};
    page->CallFunction("mn_direction_current", nullptr, small, sizeof small, &status);
    EXPECT_STREQ(small, "mne_dir") << "cut to the buffer";
}

// The engine's distance field holds three digits; a longer number (a host
// whose field holds more) is bounded when it is sent, and the field keeps
// it until the next control refresh.
TEST(TextDialog, ATypedDistanceOutsideTheRangeIsSentBoundedAndTheFieldKeepsIt) {
    PageHostDouble host;
    ShownPageProbe<TextProbe> page(host, "QVFilter.Text.1");
    for (const auto& [typed, sent] : {std::pair{"1500", 999}, std::pair{"-7", 0}}) {
        SCOPED_TRACE(typed);
        host.events.clear();
        host.edits["ed_distance"] = typed;
        page->EventKey('0');
        page->DuringRunLoopAfter(0);
        EXPECT_EQ(page->GetDistance(), sent);
        EXPECT_EQ(host.Messages(), (std::vector<UINT>{FilterDialogEvent::kBeginChange, FilterDialogEvent::kEndChange}));
        EXPECT_EQ(host.edits["ed_distance"], typed) << "the field is not rewritten on the turn";
    }
    page->RefreshControls();
    EXPECT_EQ(host.edits["ed_distance"], "0");
}

TEST(TextDialog, TheFinalTextIsCutBeforeAnEscapeThatDoesNotFitWhole) {
    struct Case {
        std::string text;
        size_t length;  // of what goes out
    };
    for (const Case& c : {Case{std::string(200, ','), 198}, Case{"a" + std::string(199, ','), 199},
                          Case{"ab" + std::string(199, ','), 197}, Case{std::string(250, 'x'), 199}, Case{"", 0}}) {
        SCOPED_TRACE(c.text.size());
        char buffer[200];
        std::memset(buffer, '#', sizeof buffer);
        CTextDialog::FillFinalText(c.text.c_str(), buffer, sizeof buffer);
        EXPECT_EQ(std::strlen(buffer), c.length);
        EXPECT_EQ(buffer[199], '\0');
        const std::string out(buffer);
        EXPECT_TRUE(out.empty() || out.back() != '\\') << "no escape cut in half";
        if (c.text[0] == ',') {
            EXPECT_EQ(out.substr(0, 6), "\\2c\\2c");
        }
    }
}

TEST(TextDialog, TheFontBubbleAppliesOnlyAFormatOfOneTextAndFourNumbers) {
    FontProperty font;
    font.SetFontName("Arial", true);
    font.SetFontSize(10, true);
    font.SetFontColor(0x10203, true);
    font.SetBold(true, true);
    font.SetItalic(true, true);
    font.SetUnderline(false, true);
    struct Case {
        const char* format;
        const char* expected;
    };
    for (const Case& c : {Case{"Font: %s\nSize: %d\nRGB: %d, %d, %d", "Font: Arial\nSize: 10\nRGB: 1, 2, 3"},
                          Case{"100%% %s %d %d %d %d", "100% Arial 10 1 2 3"}, Case{"%d %s %d %d %d", "%d %s %d %d %d"},
                          Case{"%s %d", "%s %d"}, Case{"%s %d %d %d %d %d", "%s %d %d %d %d %d"},
                          Case{"%s %5d %d %d %d", "%s %5d %d %d %d"}, Case{"%s %d %d %d %n", "%s %d %d %d %n"},
                          Case{"no conversions", "no conversions"}}) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(CTextDialog::FontDescription(c.format, "\nStyle: ", "Bold", "Italic", "Underline", font),
                  std::string(c.expected) + "\nStyle: Bold, Italic");
    }
    font.SetBold(false, true);
    font.SetItalic(false, true);
    EXPECT_EQ(CTextDialog::FontDescription("%s", "\nStyle: ", "Bold", "Italic", "Underline", font), "%s")
        << "no style line for a plain font";
    font.SetUnderline(true, true);
    EXPECT_EQ(CTextDialog::FontDescription("F", " (", "b", "i", "u", font), "F (, u")
        << "a separator unless the text ends with a blank";
}

// The engine tells a page's subscriptions to nobody: what the close
// button gives back is seen on the recording host.
TEST(TextDialog, ThePickersStayRequestedUntilTheCloseButtonGivesThemBack) {
    PageHostDouble host;
    ShownPageProbe<TextProbe> page(host, "QVFilter.Text.1");
    host.Call("bu_font_clk");
    host.Call("bu_shadowcolor_clk");
    for (const char* name : {"FontwahlAufrufer", "FarbwahlAufrufer", "TextFilterDialog"})
        EXPECT_EQ(host.subscribed.count(name), 1u) << name;
    host.events.clear();
    host.Call("ButtonClose");
    for (const char* name : {"FontwahlAufrufer", "FarbwahlAufrufer", "TextFilterDialog", "ROOMCHANGED"})
        EXPECT_EQ(host.subscribed.count(name), 0u) << name;
    // (59986 goes out as a value event, which the recording host does not
    // keep; the host test sees it.)
    EXPECT_EQ(host.Messages(), (std::vector<UINT>{kTextFinalMessage, FilterDialogEvent::kClosed}));
}

TEST(TextDialog, WithoutDispatcherAccessTheTextStartsEmptyAndCloseStillCloses) {
    PageHostDouble host;
    host.answersDispatcher = false;
    auto* page = new TextProbe();
    pagetest::NameAndLink(page, "QVFilter.Text.1", host);
    page->Show(0, 0);
    EXPECT_TRUE(host.events.empty()) << "no starting text, no colour query";
    EXPECT_EQ(std::string(page->GetText()), "");
    for (const char* name :
         {"bu_choose_descriptor_clk", "bu_font_in", "bu_font_out", "bu_font_clk", "bu_shadowcolor_clk"})
        host.Call(name);
    EXPECT_TRUE(host.events.empty());
    host.Call("ButtonClose");
    EXPECT_EQ(static_cast<IAnimLinkable*>(page)->Release(), 0u) << "closed: only the test's reference was left";
}

}  // namespace
