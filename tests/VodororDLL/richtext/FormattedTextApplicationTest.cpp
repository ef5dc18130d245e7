// The application of formatted texts: its style tables and CSS rules, the
// registered texts and the look of links they are told about, and link
// targets to and from RTF HYPERLINK arguments and HTML anchors.
#include "VodororDLL/richtext/FormattedTextApplication.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/VodororDLL/richtext/RecordingDisplayer.h"
#include "tests/VodororDLL/support/WyStringText.h"

// The style indexes are private to the HTML export's tag writer.
class FormattedTextApplicationTestAccess {
public:
    // Each of these lookups also creates: an unseen key gets the next index of its table and a
    // rule in the style string, so a call changes the application as well as answering.
    static int Font(FormattedTextApplication& app, const char* font) { return app.GetFontIdx(font); }
    static int Color(FormattedTextApplication& app, int color) { return app.GetColorIdx(color); }
    static int Size(FormattedTextApplication& app, int size) { return app.GetSizeIdx(size); }
    static int FontSize(FormattedTextApplication& app, const char* font, int size) {
        return app.GetFontSizeIdx(font, size);
    }
    static int FontColor(FormattedTextApplication& app, const char* font, int color) {
        return app.GetFontColorIdx(font, color);
    }
    static int SizeColor(FormattedTextApplication& app, int size, int color) {
        return app.GetSizeColorIdx(size, color);
    }
    static int FontSizeColor(FormattedTextApplication& app, const char* font, int size, int color) {
        return app.GetFontSizeColorIdx(font, size, color);
    }
};

namespace {

using testing_wystrings::WyText;

using ApplicationAccess = FormattedTextApplicationTestAccess;
using Browser = WyLink::WyLinkInNewBrowser;

// ---- Style tables -------------------------------------------------------------------

TEST(FormattedTextApplicationTables, ColoursFontsAndSizesGetOneRuleEach) {
    FormattedTextApplication app;
    // A colour carries red in its high byte, so 0x102030 comes out below as rgb(16,32,48). Each
    // table counts its own indexes from 0, and the repeated call must find entry 0 instead of
    // adding a second one.
    EXPECT_EQ(ApplicationAccess::Color(app, 0x102030), 0);
    EXPECT_EQ(ApplicationAccess::Color(app, 0x102030), 0);
    EXPECT_EQ(ApplicationAccess::Color(app, 0xFF0000), 1);
    // Names compare with their case.
    EXPECT_EQ(ApplicationAccess::Font(app, "Arial"), 0);
    EXPECT_EQ(ApplicationAccess::Font(app, "arial"), 1);
    EXPECT_EQ(ApplicationAccess::Font(app, "Arial"), 0);
    // -14 and -15 share the key -14 and its .7 rule, with a .4 correction.
    EXPECT_EQ(ApplicationAccess::Size(app, -13), 0);
    // -14 creates entry 1 and -15 finds it again, which is why -16 is only entry 2 although it is
    // the fourth size asked for.
    EXPECT_EQ(ApplicationAccess::Size(app, -14), 1);
    EXPECT_EQ(ApplicationAccess::Size(app, -15), 1);
    EXPECT_EQ(ApplicationAccess::Size(app, -16), 2);
    // The comparison covers the order of the rules as well as their text; here they stand in the
    // order in which they were created.
    EXPECT_EQ(WyText(app.GetStyleString()),
              "#c0 {color:rgb(16,32,48);}\r\n"
              "#c1 {color:rgb(255,0,0);}\r\n"
              "#f0 {font-family:\"Arial\";}\r\n"
              "#f1 {font-family:\"arial\";}\r\n"
              "#s0 {font-size:13.4px;}\r\n"
              "#s1 {font-size:14.7px;}\r\n"
              "#s2 {font-size:16px;}\r\n");
    // Only the shared key needs a correction: s1 goes from 14.7px to 14.4px. The sizes -13 and -16
    // get a rule but no fs() line.
    EXPECT_EQ(WyText(app.GetNS6SizeCorrectionString()), "fs('s1','14.4px');\r\n");
}

// A combined key matches only when all its parts match, and its size part is adjusted before the
// lookup, so neighbouring sizes that share a key also share the combined entry.
TEST(FormattedTextApplicationTables, CombinationsKeyTheAdjustedSize) {
    FormattedTextApplication app;
    // The odd size comes first on purpose. The rule still says 14.7px, so the key was adjusted to
    // -14 before it was stored, and the next call with -14 finds it.
    EXPECT_EQ(ApplicationAccess::FontSize(app, "Arial", -15), 0);
    EXPECT_EQ(ApplicationAccess::FontSize(app, "Arial", -14), 0);
    EXPECT_EQ(ApplicationAccess::FontSize(app, "Arial", -16), 1);
    EXPECT_EQ(ApplicationAccess::FontColor(app, "Times", 0x00FF00), 0);
    // One step of blue is enough for an entry of its own, as colours are compared exactly.
    EXPECT_EQ(ApplicationAccess::FontColor(app, "Times", 0x00FF01), 1);
    EXPECT_EQ(ApplicationAccess::SizeColor(app, -12, 0x0000FF), 0);
    // -10 and -11 pair up as -14 and -15 do: one entry with 10.7px, corrected to 10.4px. The -12
    // above has no partner here and is written as a plain 12px.
    EXPECT_EQ(ApplicationAccess::SizeColor(app, -10, 1), 1);
    EXPECT_EQ(ApplicationAccess::SizeColor(app, -11, 1), 1);
    EXPECT_EQ(ApplicationAccess::FontSizeColor(app, "Arial", -13, 0xFFFFFF), 0);
    // -19 creates the entry and -18 finds it. The same face and size with colour 1 then needs
    // entry 2, because the colour is part of the key.
    EXPECT_EQ(ApplicationAccess::FontSizeColor(app, "Arial", -19, 0), 1);
    EXPECT_EQ(ApplicationAccess::FontSizeColor(app, "Arial", -18, 0), 1);
    EXPECT_EQ(ApplicationAccess::FontSizeColor(app, "Arial", -18, 1), 2);
    EXPECT_EQ(WyText(app.GetStyleString()),
              "#a0 {font-family:\"Arial\";font-size:14.7px;}\r\n"
              "#a1 {font-family:\"Arial\";font-size:16px;}\r\n"
              "#b0 {font-family:\"Times\";color:rgb(0,255,0);}\r\n"
              "#b1 {font-family:\"Times\";color:rgb(0,255,1);}\r\n"
              "#e0 {font-size:12px;color:rgb(0,0,255);}\r\n"
              "#e1 {font-size:10.7px;color:rgb(0,0,1);}\r\n"
              "#g0 {font-family:\"Arial\";font-size:13.4px;color:rgb(255,255,255);}\r\n"
              "#g1 {font-family:\"Arial\";font-size:18.7px;color:rgb(0,0,0);}\r\n"
              "#g2 {font-family:\"Arial\";font-size:18.7px;color:rgb(0,0,1);}\r\n");
    // Lines appear only for entries with a paired size: a0 (-15), e1 (-10), g1 (-19) and g2 (-18).
    // The entries with 16, 12 and 13.4px are left out, and the b entries have no size at all.
    EXPECT_EQ(WyText(app.GetNS6SizeCorrectionString()),
              "fs('a0','14.4px');\r\n"
              "fs('e1','10.4px');\r\n"
              "fs('g1','18.4px');\r\n"
              "fs('g2','18.4px');\r\n");
}

// Replaces one face, and counts its calls.
class ReplacingApplication : public FormattedTextApplication {
public:
    // Counts calls, not successful replacements, so a face that passes through unchanged is
    // counted too.
    int replaced = 0;
    // The name is changed in place, and the caller writes the result into the rule.
    void ReplaceFont(WyString& font) override {
        ++replaced;
        if (font == "Arial") font = "Liberation Sans";
        // The replacement itself carries a quote and a brace, to show that names are cleaned after
        // the replacement and not before it.
        if (font == "Evil") font = "E\"vi}l";
    }
};

TEST(FormattedTextApplicationTables, TheRuleNamesTheReplacedFaceTheTableKeepsTheName) {
    ReplacingApplication app;
    EXPECT_EQ(ApplicationAccess::Font(app, "Arial"), 0);
    // The lookup uses the name asked for. Were the replaced name the key, \"Arial\" would not be
    // found and would get a second entry.
    EXPECT_EQ(ApplicationAccess::Font(app, "Arial"), 0);
    EXPECT_EQ(ApplicationAccess::Font(app, "Evil"), 1);
    EXPECT_EQ(ApplicationAccess::FontColor(app, "Arial", 0), 0);
    // Three new entries make three calls: Arial and Evil in the font table and Arial with colour 0
    // in the combined table. The repeated Arial is found in the table and replaces nothing.
    EXPECT_EQ(app.replaced, 3);
    // In the second face the quote gets a backslash and the brace is dropped, so E\"vi}l becomes
    // E\\\"vil inside the quotes.
    EXPECT_EQ(WyText(app.GetStyleString()),
              "#f0 {font-family:\"Liberation Sans\";}\r\n"
              "#f1 {font-family:\"E\\\"vil\";}\r\n"
              "#b0 {font-family:\"Liberation Sans\";color:rgb(0,0,0);}\r\n");
}

// Quotes and backslashes are escaped with a backslash; braces, semicolons, angle brackets and
// control characters are dropped. Spaces and slashes stay. In the first row only x, the escaped
// quote and /style remain of the whole name.
TEST(FormattedTextApplicationTables, AFaceNameCannotLeaveItsRule) {
    const struct {
        const char* face;
        const char* family;
    } cases[] = {
        {"x\";}</style>", "\"x\\\"/style\""},
        {"a\\b{c}", "\"a\\\\bc\""},
        {"Tab\tNew\nLine\x7f", "\"TabNewLine\""},
        {"Times New Roman", "\"Times New Roman\""},
    };
    for (const auto& c : cases) {
        // A fresh application for each face keeps every index at 0, so the expected rules can be
        // written with fixed names.
        FormattedTextApplication app;
        // The returned indexes do not matter here; the calls are made for their rules. All four
        // kinds of rule that name a face are covered, since each must carry the cleaned name.
        ApplicationAccess::Font(app, c.face);
        ApplicationAccess::FontSize(app, c.face, -16);
        ApplicationAccess::FontColor(app, c.face, 0);
        ApplicationAccess::FontSizeColor(app, c.face, -16, 0);
        const std::string family = c.family;
        std::string expected = "#f0 {font-family:" + family + ";}\r\n";
        expected += "#a0 {font-family:" + family + ";font-size:16px;}\r\n";
        expected += "#b0 {font-family:" + family + ";color:rgb(0,0,0);}\r\n";
        expected += "#g0 {font-family:" + family + ";font-size:16px;color:rgb(0,0,0);}\r\n";
        EXPECT_EQ(WyText(app.GetStyleString()), expected) << c.face;
    }
}

// ---- Registered texts and the look of links ----------------------------------------

TEST(FormattedTextApplicationTexts, RegistersEachTextOnce) {
    FormattedTextApplication app;
    FormattedText loose(nullptr);
    // With an empty list the answer is false; the same call below answers true once another text
    // is registered.
    EXPECT_FALSE(app.RemoveFormattedText(&loose));  // nothing registered
    {
        FormattedText text(&app);  // registers itself
        // The constructor has already added the text, so adding it again is refused with false and
        // the list keeps one entry for it.
        EXPECT_FALSE(app.AddFormattedText(&text));
        // Removing an unregistered text is no failure while texts are registered.
        EXPECT_TRUE(app.RemoveFormattedText(&loose));
        // A text built without an application can be added by hand. It is removed again inside the
        // block, so that the end of the other text leaves the list empty for the check that
        // follows.
        EXPECT_TRUE(app.AddFormattedText(&loose));
        EXPECT_TRUE(app.RemoveFormattedText(&loose));
    }
    // The text's end unregistered it.
    EXPECT_FALSE(app.RemoveFormattedText(&loose));

    // Texts outlive their application without one.
    auto owned = std::make_unique<FormattedTextApplication>();
    FormattedText survivor(owned.get());
    // The application goes first and has to clear the pointer its texts hold. Otherwise the
    // survivor's own end would try to unregister from an object that no longer exists.
    owned.reset();
    EXPECT_EQ(survivor.GetApplication(), nullptr);
}

// Writes its name into a shared log when the look of links changes.
class NamedDisplayer : public richtext_testing::RecordingDisplayer {
public:
    // The log is held by reference and must outlive the displayer; several displayers share one
    // log so that the order between them can be compared.
    NamedDisplayer(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    // The name is written before the callback runs, so the entry is there even when the callback
    // ends texts.
    void LinkAttributesChanged() override {
        log_.push_back(name_);
        if (onChange) onChange();
    }
    // Optional: while it is empty, a change is only logged.
    std::function<void()> onChange;

private:
    std::vector<std::string>& log_;
    std::string name_;
};

TEST(FormattedTextApplicationTexts, ChangesOfTheLinkLookReachEveryDisplayerOfEveryText) {
    FormattedTextApplication app;
    std::vector<std::string> log;
    // The displayers are declared before the texts, so the texts are destroyed first and never
    // hold a displayer that is already gone.
    NamedDisplayer a(log, "a"), b(log, "b"), c(log, "c"), elsewhere(log, "elsewhere");
    FormattedText first(&app);
    auto second = std::make_unique<FormattedText>(&app);
    FormattedText unregistered(nullptr);
    app.AddFormattedText(second.get());  // refused: told once
    first.AddDisplayer(&a);
    second->AddDisplayer(&b);
    second->AddDisplayer(&c);
    // This text belongs to no application, so the name \"elsewhere\" must not turn up in the log.
    unregistered.AddDisplayer(&elsewhere);

    FormattedTextApplication::LinkAttributes look;
    look.linkColor = {0x0000FF, 1, 2, 0xFF0000};
    look.linkUnderline = {true, true, true, false};
    look.useModeLook = {false, false, true};
    app.SetLinkAttributes(look);
    // Texts are told in the order of their registration, and the displayers of a text in the order
    // in which they were added. A second entry for the second text would show as another \"b\" and
    // \"c\".
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(app.GetLinkAttributes(), look);
    log.clear();
    app.SetDisplayedLinkMode(3);
    // Changing the displayed mode tells the displayers just as changing the attributes does.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));

    // A displayer that ends a later text while it is told.
    log.clear();
    // The callback destroys the second text while the application is still going through its
    // texts. The walk must notice that the list has shrunk, or it would go on to a destroyed text.
    a.onChange = [&second] { second.reset(); };
    app.SetDisplayedLinkMode(0);
    // b and c belonged to the text that ended, so they are not told any more, although the change
    // had already begun.
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
}

TEST(FormattedTextApplicationTexts, ModeThreeShowsItsOwnLookOnlyWhenAsked) {
    // Modes 1 and 2 keep the look of mode 0 even with their flags set; only mode 3 with its flag
    // switches over. The two rows for mode 3 differ in nothing but that flag.
    const struct {
        int mode;
        bool useModeLook;
        long color;
        bool underline;
    } cases[] = {
        {0, false, 0x0000FF, true}, {0, true, 0x0000FF, true},  {1, true, 0x0000FF, true},
        {2, true, 0x0000FF, true},  {3, false, 0x0000FF, true}, {3, true, 0xFF0000, false},
    };
    for (const auto& c : cases) {
        FormattedTextApplication app;
        FormattedTextApplication::LinkAttributes look;
        // The four colours differ, and only mode 0 is underlined, so a look taken from a wrong
        // index shows up in the result.
        look.linkColor = {0x0000FF, 1, 2, 0xFF0000};
        look.linkUnderline = {true, false, false, false};
        // The third flag is the one for mode 3. The first two are set throughout, to show that
        // they change nothing for modes 1 and 2.
        look.useModeLook = {true, true, c.useModeLook};
        app.SetLinkAttributes(look);
        app.SetDisplayedLinkMode(c.mode);
        EXPECT_EQ(app.GetDisplayedLinkColor(), c.color) << c.mode << c.useModeLook;
        EXPECT_EQ(app.GetDisplayedLinkUnderline(), c.underline) << c.mode << c.useModeLook;
    }
}

// ---- Links in RTF -------------------------------------------------------------------

// What the getters of a link show.
std::string Describe(const WyLink& link) {
    // The description grows in steps: the target, then the window name if a new browser opens,
    // then the options if there are some. Two links with equal descriptions can therefore still
    // differ in values that a shorter form leaves out.
    const Browser& browser = *link.GetBrowser();
    int x, y, width, height;
    bool border, noResize, menu, tool, address, status;
    // The results of the three getters are printed in front of their values, so a lost position,
    // size or set of bars is noticed even when the numbers agree.
    const bool pos = browser.GetBrowserPos(x, y);
    const bool size = browser.GetBrowserSize(width, height, border, noResize);
    const bool bars = browser.GetBars(menu, tool, address, status);
    std::string out = WyText(link.GetLink());
    if (!browser.OpensNewBrowser()) return out;
    out += " | new '" + WyText(browser.GetBrowserName()) + "'";
    if (!browser.HasBrowserOptions()) return out;
    out += " | pos " + std::to_string(pos) + " " + std::to_string(x) + "," + std::to_string(y);
    out += " size " + std::to_string(size) + " " + std::to_string(width) + "x" + std::to_string(height) + " " +
           std::to_string(border) + std::to_string(noResize);
    // The three digits stand for resizable, scrollbars and dependent, in this order.
    out += " rsd " + std::to_string(browser.IsResizable()) + std::to_string(browser.HasScrollbars()) +
           std::to_string(browser.IsDependent());
    out += " bars " + std::to_string(bars) + " " + std::to_string(menu) + std::to_string(tool) +
           std::to_string(address) + std::to_string(status);
    return out;
}

// What an RTF reader makes of the characters of a field instruction: the
// escaped specials become themselves, line breaks are not text.
WyString RtfDecoded(const WyString& text) {
    std::string out;
    const std::string in = WyText(text);
    for (size_t i = 0; i < in.size(); ++i) {
        // Only a backslash before a backslash or a brace is an escape. One before another
        // character, as in \\t, is kept, and so is one at the very end, where the length check
        // prevents reading past the text.
        if (in[i] == '\\' && i + 1 < in.size() && (in[i + 1] == '\\' || in[i + 1] == '{' || in[i + 1] == '}')) {
            // The increment consumes the escaped character, so it cannot start an escape itself:
            // three backslashes and a brace become one backslash and a brace.
            out += in[++i];
        } else if (in[i] != '\r' && in[i] != '\n') {
            out += in[i];
        }
    }
    return WyString(out.c_str());
}

std::unique_ptr<WyLink> Link(const char* target) {
    auto link = std::make_unique<WyLink>();
    link->SetLink(WyString(target));
    return link;
}

// A link to "a.htm" in the window "Info" with every option set.
std::unique_ptr<WyLink> FullOptionsLink() {
    auto link = Link("a.htm");
    Browser& browser = *link->GetBrowser();
    browser.SetBrowserName("Info");
    browser.SetBrowserPos(10, 20);
    // The two flags come back in the RTF export as UseAsBorder=true and NoResizeAfterOpen=false.
    browser.SetBrowserSize(300, 200, true, false);
    browser.SetResizable(false);
    browser.SetScrollbars(true);
    browser.SetDependent(true);
    // SetBars takes pointers, so the values need variables of their own. Alternating them makes a
    // mixed-up order visible: menu on, tool off, address on, status off.
    const bool on = true, off = false;
    browser.SetBars(&on, &off, &on, &off);
    return link;
}

TEST(FormattedTextApplicationRtf, ExportsTheQuotedTargetAndTheWindowSwitches) {
    FormattedTextApplication app;
    // A null link and a link without a target both give an empty string, so there is no argument
    // to write for either.
    EXPECT_EQ(WyText(app.ExportLinkRTF(nullptr)), "");
    EXPECT_EQ(WyText(app.ExportLinkRTF(Link("").get())), "");
    EXPECT_EQ(WyText(app.ExportLinkRTF(Link("http://x.org/").get())), "\"http://x.org/\"");
    auto blank = Link("a.htm");
    // A new window without a name is written as the target _blank. The backslash of the switch is
    // doubled because the instruction is itself RTF text.
    blank->GetBrowser()->SetNewBrowser(true);
    EXPECT_EQ(WyText(app.ExportLinkRTF(blank.get())), "\"a.htm\" \\\\t\"_blank\"");
    // Every option becomes a key and a value closed by a semicolon and a line break, all inside
    // the one quoted argument of the \\w switch.
    EXPECT_EQ(WyText(app.ExportLinkRTF(FullOptionsLink().get())),
              "\"a.htm\" \\\\t\"Info\" \\\\w\"PosX=10;\r\nPosY=20;\r\nWidth=300;\r\nHeight=200;\r\n"
              "UseAsBorder=true;\r\nNoResizeAfterOpen=false;\r\nResizable=false;\r\nScrollbars=true;\r\n"
              "Dependent=true;\r\nMenubar=true;\r\nToolbar=false;\r\nAdressbar=true;\r\nStatusbar=false;\r\n\"");
    // RTF specials are escaped, a quote cannot end the argument.
    auto special = Link("C:\\d\\{x}\"q\".htm");
    // Setting a name is enough to make the link open a new window, so the \\t switch appears
    // without a call of SetNewBrowser.
    special->GetBrowser()->SetBrowserName("w\"{}");
    // Each backslash is doubled and each brace gets one, so the three backslashes before the brace
    // are two for the path and one for the brace. Quotes become %22 in the target and in the
    // window name.
    EXPECT_EQ(WyText(app.ExportLinkRTF(special.get())), "\"C:\\\\d\\\\\\{x\\}%22q%22.htm\" \\\\t\"w%22\\{\\}\"");
}

TEST(FormattedTextApplicationRtf, EveryLinkKindSurvivesTheRoundTrip) {
    std::vector<std::unique_ptr<WyLink>> links;
    links.push_back(Link("http://example.com/a?b=1"));
    links.push_back(Link("page.htm"));
    links.back()->GetBrowser()->SetNewBrowser(true);
    links.push_back(Link("page.htm"));
    links.back()->GetBrowser()->SetBrowserName("Info");
    links.push_back(FullOptionsLink());
    links.push_back(Link("page.htm"));  // options without a name, position or size
    links.back()->GetBrowser()->SetScrollbars(false);
    links.push_back(Link("page.htm"));  // a size that is not the window's border
    links.back()->GetBrowser()->SetBrowserSize(640, 480, false, true);
    links.push_back(Link("C:\\d\\{x}\"q\".htm"));
    // The name ends with a backslash, which stands right before the closing quote once it is
    // decoded. The import must not take the two together as an escaped quote.
    links.back()->GetBrowser()->SetBrowserName("w\"{}\\");
    links.back()->GetBrowser()->SetDependent(true);

    FormattedTextApplication app;
    for (const auto& link : links) {
        const WyString instruction = app.ExportLinkRTF(link.get());
        // The import expects the text as an RTF reader delivers it, so the escapes of the export
        // are undone first.
        const std::unique_ptr<WyLink> back = app.ImportLinkRTF(RtfDecoded(instruction));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(Describe(*back), Describe(*link)) << WyText(instruction);
        // Undecoded, with the switches' doubled backslashes, it reads the same.
        if (WyText(instruction).find_first_of("{}\r\n") == std::string::npos &&
            WyText(link->GetLink()).find('\\') == std::string::npos) {
            // The condition skips instructions that cannot be read without decoding: escaped
            // braces, targets with backslashes, and option lists, which contain line breaks. The
            // plain link and the links with only a window target remain.
            EXPECT_EQ(Describe(*app.ImportLinkRTF(instruction)), Describe(*link)) << WyText(instruction);
        }
    }
}

TEST(FormattedTextApplicationRtf, ImportReadsSwitchesOnlyAtTheStartOfTheRest) {
    // Text without a closed pair of quotes gives an empty target, and a switch with an unclosed or
    // absent argument is ignored. A \\o switch with its argument may stand before \\t, but a
    // second space after the target hides the switch. The name _BLANK is recognised in capitals
    // and becomes a new window without a name.
    const struct {
        const char* instruction;
        const char* link;
    } cases[] = {
        {"no quotes", ""},
        {"HYPERLINK \"only", ""},
        {"HYPERLINK \"http://a\" \\l \"top\"", "http://a"},
        {"\"x\" \\\\t\"win\"", "x | new 'win'"},
        {"\"x\" \\t\"_BLANK\"", "x | new ''"},
        {"\"x\"  \\t\"win\"", "x"},
        {"\"x\" \\o \"tip\" \\t\"win\"", "x | new 'win'"},
        {"\"x\" \\t\"win", "x"},
        {"\"x\" \\t", "x"},
        // Missing options read as 0 and false.
        {"\"x\" \\w\"Resizable=true;\"", "x | new '' | pos 1 0,0 size 1 0x0 00 rsd 100 bars 1 0000"},
    };
    FormattedTextApplication app;
    // The result is used without a null check, as even text without a target must give a link
    // object.
    for (const auto& c : cases) EXPECT_EQ(Describe(*app.ImportLinkRTF(c.instruction)), c.link) << c.instruction;
}

// ---- Links in HTML ------------------------------------------------------------------

TEST(FormattedTextApplicationHtml, AnchorsOnlyForSafeTargetsWithEscapedAttributes) {
    // A colon counts as the end of a scheme only before a slash, so dir/a:b.htm stays a relative
    // target. Schemes are compared without case, and leading blanks or control characters, or a
    // tab in the middle, do not hide javascript: or vbscript:. A refused target gives an empty
    // string, not an anchor without a target.
    const struct {
        const char* target;
        const char* anchor;
    } cases[] = {
        {"page.htm", "href=\"page.htm\""},
        {"dir/a:b.htm", "href=\"dir/a:b.htm\""},
        {"#top", "href=\"#top\""},
        {"MAILTO:a@b.c", "href=\"MAILTO:a@b.c\""},
        {"ftp://h/f", "href=\"ftp://h/f\""},
        {"https://x.org/?a=1&b=\"<i>\"", "href=\"https://x.org/?a=1&amp;b=&quot;&lt;i&gt;&quot;\""},
        {"javascript:alert(1)", ""},
        {" JavaScript:alert(1)", ""},
        {"java\tscript:alert(1)", ""},
        {"\x01vbscript:x", ""},
        {"data:text/html,x", ""},
        {"C:\\page.htm", ""},
    };
    FormattedTextApplication app;
    EXPECT_EQ(WyText(app.ExportLinkHTML(nullptr)), "");
    EXPECT_EQ(WyText(app.ExportLinkHTML(Link("").get())), "");
    for (const auto& c : cases) EXPECT_EQ(WyText(app.ExportLinkHTML(Link(c.target).get())), c.anchor) << c.target;
}

TEST(FormattedTextApplicationHtml, NewWindowsGetATargetAndTheirFeatures) {
    FormattedTextApplication app;
    auto blank = Link("a.htm");
    blank->GetBrowser()->SetNewBrowser(true);
    EXPECT_EQ(WyText(app.ExportLinkHTML(blank.get())), "href=\"a.htm\" target=\"_blank\"");
    auto named = Link("a.htm");
    named->GetBrowser()->SetBrowserName("Info_2");
    EXPECT_EQ(WyText(app.ExportLinkHTML(named.get())), "href=\"a.htm\" target=\"Info_2\"");
    // A name that is not a plain word opens a new window instead.
    named->GetBrowser()->SetBrowserName("x\" onmouseover=\"y");
    // The RTF export keeps such a name by writing %22 for its quotes; here the whole name is given
    // up for _blank.
    EXPECT_EQ(WyText(app.ExportLinkHTML(named.get())), "href=\"a.htm\" target=\"_blank\"");

    // The script opens the window by name with its features, and the anchor's target has the same
    // name, so the page loads into that window. Bars that are off are left out of the list, while
    // resizable and scrollbars can appear with \"no\".
    EXPECT_EQ(WyText(app.ExportLinkHTML(FullOptionsLink().get())),
              "href=\"a.htm\" target=\"Info\" onClick=\"window.open('','Info','screenX=10,screenY=20,"
              "width=300,height=200,resizable=no,scrollbars=yes,menubar=yes,locationbar=yes,dependent=yes')"
              ".focus()\"");
    // A size not used as the border is not a feature; an unnamed window is "MyWindow".
    auto sized = Link("a.htm");
    sized->GetBrowser()->SetBrowserSize(640, 480, false, true);
    // Resizable windows add nothing to the list, so only the scrollbars remain as a feature. They
    // were never set and are written as \"no\".
    sized->GetBrowser()->SetResizable(true);
    EXPECT_EQ(WyText(app.ExportLinkHTML(sized.get())),
              "href=\"a.htm\" target=\"MyWindow\" onClick=\"window.open('','MyWindow','scrollbars=no').focus()\"");
}

// Hands out features of its own.
class FeatureApplication : public FormattedTextApplication {
protected:
    // Returning true makes the anchor use this name and these features, even for a link that opens
    // no window of its own.
    bool ExportBrowserOptionsHTML(const Browser*, WyString& name, WyString& features) override {
        name = "w";
        features = "a',b\"c\\\n<";
        return true;
    }
};

TEST(FormattedTextApplicationHtml, FeaturesStayInsideTheirScriptString) {
    FeatureApplication app;
    // Two layers of escaping apply. For the script string the apostrophe and the backslash get a
    // backslash and the line break becomes \\x0A; for the attribute the quote becomes &quot; and
    // the angle bracket &lt;. A browser undoes the attribute layer first, so the script sees a
    // plain quote inside its apostrophes.
    EXPECT_EQ(WyText(app.ExportLinkHTML(Link("a.htm").get())),
              "href=\"a.htm\" target=\"w\" onClick=\"window.open('','w','a\\',b&quot;c\\\\\\x0A&lt;').focus()\"");
}

}  // namespace
