// The text page ("TextDialog.Page") in the test host with the host's text
// service, font picker, colour picker and bubble help: what it shows, what
// each command sends to the filters and the host, the font and colour
// pickers' protocol, the final text at its close, and its looks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Interfaces/AnimFilterDialog.h"
#include "Interfaces/TextRenderRequest.h"
#include "VeviVevade/color/pageframework/ColorPicker.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "tests/pagehost/ColorPageSupport.h"
#include "tests/pagehost/HostColorPicker.h"
#include "tests/pagehost/HostFontPicker.h"
#include "tests/pagehost/HostTextService.h"
#include "tests/pagehost/PageHost.h"
#include "tests/pagehost/PageInHost.h"
#include "tests/pagehost/RecordingFilter.h"
#include "tests/pagehost/ReviewedPixels.h"

namespace {

using pagehost::kBegin;
using pagehost::kEnd;
using pagehost::SpiedFilter;
using E = std::vector<UINT>;
using S = std::vector<std::string>;

class TextPageInHost : public pagehost::PageInHost {
protected:
    // The text page made in the host with the text service listening; shown
    // with the filter connected, when there is one.
    void Open(SpiedFilter* filter, const char* startingText = "") {
        page = host_->Open("Text");
        ASSERT_TRUE(page) << host_->Problem();
        // The service and its starting text must be in place before Show, because the page has
        // asked for that text by the time it is shown.
        service = std::make_unique<pagehost::HostTextService>(*page);
        service->startingText = startingText;
        if (filter != nullptr) {
            ASSERT_TRUE(filter->Ready());
            page->Connect(filter->get());
        }
        page->Show();
        // The traffic of connecting and showing is dropped here, so tests can compare whole lists
        // of texts and messages from their first command on.
        host_->events.clear();
        if (filter != nullptr) (*filter)->texts.clear();
    }
    void TearDown() override {
        // TearDown runs after the test body even when an assertion ended it early, so this order,
        // service before page, holds on that path too.
        service.reset();
        page.reset();
    }
    // Types the text into the field (the first key replaces what the field
    // showed) and lets the page take it.
    void Type(const char* field, const std::string& typed) {
        page->Objects()->EditTextOn(field);
        page->TypeText(typed);
        // Typed text is taken on a later turn and not inside TypeText; running the turns here lets
        // callers compare the filter's texts at once.
        page->Turns(2);
    }
    // Looks up the number the page's objects give to a dispatcher name, which the tests compare
    // with the number carried in picker requests. The result stays 0 when the interface can't be
    // had.
    LONG Id(const char* name) {
        LONG id = 0;
        IAnimMessageDispatcher* dispatcher = nullptr;
        if (SUCCEEDED(
                page->Objects()->QueryInterface(IID_IAnimMessageDispatcher, reinterpret_cast<void**>(&dispatcher)))) {
            dispatcher->GetDispatcher(name, &id);
            // A successful QueryInterface hands out a reference of its own, which has to be given
            // back.
            dispatcher->Release();
        }
        return id;
    }

    std::unique_ptr<pagehost::ShownPage> page;
    std::unique_ptr<pagehost::HostTextService> service;
};

TEST_F(TextPageInHost, OpensWithItsTextsAndAsksForTheStartingTextOncePerPage) {
    // The service delivers its text escaped: \2c is the hexadecimal code of a comma, so the field
    // must show "Hello, world".
    Open(nullptr, "Hello\\2c world");
    ASSERT_NE(page->EnginePage()->GetScreen(), nullptr);
    EXPECT_EQ(page->EnginePage()->GetScreen()->GetSizeX(), 357);
    EXPECT_EQ(page->EnginePage()->GetScreen()->GetSizeY(), 356);
    // Most entries are fixed labels, but the last two are values: tx_direction and tx_fontname
    // change with the chosen direction and font, as later tests show.
    const std::pair<const char*, const char*> texts[] = {{"tx_headline", "Text"},
                                                         {"tx_entertext", "Text to be Inserted"},
                                                         {"tx_descriptor", "Descriptor"},
                                                         {"tx_choosedescriptor", "Insert"},
                                                         {"tx_choosefont", "Font Properties"},
                                                         {"tx_shadow", "Text Shadow"},
                                                         {"tx_shadowcolor", "Shadow Color"},
                                                         {"tx_transparency", "Transparency"},
                                                         {"tx_position", "Position"},
                                                         {"tx_setdirection", "Direction"},
                                                         {"tx_setdistance", "Distance from Border (Pixel)"},
                                                         {"tx_direction", "Normal"},
                                                         {"tx_fontname", "Arial"}};
    for (const auto& [name, text] : texts) EXPECT_EQ(Text(*page, name), text) << name;
    EXPECT_EQ(page->EditText("ed_text"), "Hello, world");
    EXPECT_EQ(page->EditText("ed_distance"), "10");
    EXPECT_EQ(page->EditText("EditTextZahl"), "0");
    // The nine position buttons act as one choice: without a filter, cell 8 is on and the other
    // eight are off.
    for (int cell = 1; cell <= 9; ++cell) {
        const std::string button = "bu_p0" + std::to_string(cell);
        EXPECT_EQ(page->StateSet(button.c_str()), cell == 8 ? 1 : 0) << button;
    }
    EXPECT_EQ(page->StateSet("bu_shadow"), 1);
    EXPECT_TRUE(ObjectShown(*page, "ob_direction_normal"));
    EXPECT_FALSE(ObjectShown(*page, "ob_direction_up"));
    EXPECT_TRUE(ObjectShown(*page, "ob_farbfeld"));
    EXPECT_EQ(service->startingAsks, 1);
    EXPECT_EQ(colorpages::SwatchPixel(*host_, "FarbfeldPictureTextFilter"), (colorpages::Bgr{0, 1, 0}));

    page->Close();
    EXPECT_EQ(page->StateSet("bu_p08"), -1);
    // The service now offers a different text; if the page asked again on its second showing, the
    // field would change to "Other".
    service->startingText = "Other";
    page->Show();
    EXPECT_EQ(service->startingAsks, 1) << "asked once per page object";
    EXPECT_EQ(page->EditText("ed_text"), "Hello, world");
    page->Close();
}

TEST_F(TextPageInHost, CommandsSendTheirKeyInAPairOnlyWhenTheValueChanges) {
    // The start is chosen so that one command repeats the present value and another runs into the
    // upper limit of 999.
    SpiedFilter filter(*host_, "Text", "pos=5, offset=998");
    Open(&filter);
    page->Call("bu_pos_clk_5");
    page->Call("mn_direction_clk_90");
    page->Call("mn_direction_clk_90");
    page->Call("edit_distance_plus");
    page->Call("edit_distance_plus");
    page->Call("bu_pos_clk_1");
    // Six commands give three texts: position 5 is already set, the second 90 repeats the first,
    // and the second plus finds the distance at 999 after 998. The silent commands send no begin
    // or end message either.
    EXPECT_EQ(filter->texts, (S{"dir=90", "offset=999", "pos=1"}));
    EXPECT_EQ(host_->Messages(), (E{kBegin, kEnd, kBegin, kEnd, kBegin, kEnd}));
    EXPECT_EQ(page->StateSet("bu_p01"), 1) << "the controls follow the filter read back";
    EXPECT_EQ(page->StateSet("bu_p05"), 0);
    EXPECT_TRUE(ObjectShown(*page, "ob_direction_up"));
    EXPECT_EQ(Text(*page, "tx_direction"), "Up");
    EXPECT_EQ(page->EditText("ed_distance"), "999");

    IAnimFilterParameter* face = filter.get();
    // The same at the lower end: from 1 the first minus sends 0 and the second sends nothing. The
    // refresh is needed so that the page counts down from 1 and not from the 999 it last showed.
    face->SetParameters("offset=1", 1);
    host_->Refresh();
    filter->texts.clear();
    page->Call("edit_distance_minus");
    page->Call("edit_distance_minus");
    EXPECT_EQ(filter->texts, (S{"offset=0"}));

    // A typed distance is sent on the next turn.
    filter->texts.clear();
    Type("ed_distance", "25");
    EXPECT_EQ(filter->texts, (S{"offset=25"}));
    page->Close();
}

TEST_F(TextPageInHost, TheShadowButtonTogglesAndAnyPositiveShadowCountsAsOn) {
    // 40 is neither of the two values the button itself sends, so this covers a strength that came
    // from elsewhere.
    SpiedFilter filter(*host_, "Text", "shd=40");
    Open(&filter);
    EXPECT_EQ(page->StateSet("bu_shadow"), 1);
    EXPECT_EQ(ButtonState(*page, "bu_shadowcolor_inop"), -1) << "the colour button is not covered";
    page->Call("bu_shadow_clk");
    EXPECT_EQ(page->StateSet("bu_shadow"), 0);
    EXPECT_NE(ButtonState(*page, "bu_shadowcolor_inop"), -1) << "covered while there is no shadow";
    page->Call("bu_shadow_clk");
    // Switching back on sends 100 and does not restore the 40 the filter started with.
    EXPECT_EQ(filter->texts, (S{"shd=0", "shd=100"}));
    EXPECT_EQ(host_->Messages(), (E{kBegin, kEnd, kBegin, kEnd}));
    page->Close();
}

TEST_F(TextPageInHost, ATypedTextTravelsEscapedAndComesBackUnchanged) {
    SpiedFilter filter(*host_, "Text");
    Open(&filter);
    const struct {
        std::string typed;
        // Commas and equals signs separate entries and values in the parameter text, so typed ones
        // travel as a backslash and two hexadecimal digits. The backslash itself becomes \5c, or a
        // typed one would be read as the beginning of an escape.
        std::string sent;
    } cases[] = {{"a,b=c", "txt=a\\2cb\\3dc"}, {"x&y\\z", "txt=x\\26y\\5cz"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        filter->texts.clear();
        Type("ed_text", c.typed);
        EXPECT_EQ(filter->texts, (S{c.sent}));
        // The filter keeps the escaped form; the refresh that follows makes the page read and
        // decode it, which completes the round trip.
        EXPECT_NE(filter->Parameters().find(c.sent), std::string::npos) << filter->Parameters();
        host_->Refresh();
        EXPECT_EQ(page->EditText("ed_text"), c.typed) << "read back unchanged";
    }
    page->Close();
}

TEST_F(TextPageInHost, TheFontPickerGetsNewCopiesAndItsReportIsAppliedOnlyWhenItDiffers) {
    SpiedFilter filter(*host_, "Text");
    Open(&filter);
    pagehost::HostFontPicker picker(*page);
    page->Call("bu_font_clk");
    ASSERT_EQ(picker.opened.size(), 1u);
    // The request carries the page's own dispatcher number.
    EXPECT_EQ(picker.opened[0], Id(kTextPageDispatcher));
    // Opening the picker is not yet a change, so no begin message may be left as the last one.
    EXPECT_TRUE(host_->events.empty() || host_->Messages().back() != kBegin);

    // Each request gets a copy of its own, which the picker deletes.
    for (int ask = 0; ask < 2; ++ask) {
        LONG asked = 0;
        const std::optional<FontProperty> copy = picker.Ask(&asked);
        EXPECT_NE(asked, 0) << "handled";
        ASSERT_TRUE(copy.has_value());
        EXPECT_STREQ(copy->GetFontName(), "Arial");
        EXPECT_EQ(copy->GetFontSize(), 10);
        EXPECT_EQ(copy->GetFontColor(), 16777215);
    }

    FontProperty same = *picker.Ask();
    host_->events.clear();
    // Being handled and being applied are separate: an equal font gets a nonzero answer but causes
    // no text and no message.
    EXPECT_NE(picker.Report(same), 0) << "handled although equal";
    EXPECT_TRUE(filter->texts.empty());
    EXPECT_TRUE(host_->events.empty());

    FontProperty chosen = same;
    chosen.SetFontName("Times", true);
    chosen.SetFontSize(300, true);  // out of range: the size stays
    chosen.SetBold(true, true);
    chosen.SetFontColor(0x102030, true);
    EXPECT_NE(picker.Report(chosen), 0);
    ASSERT_FALSE(filter->texts.empty());
    // All font keys travel in one text. The size is still 10 because 300 was refused, and 0x102030
    // is written in decimal: 16 * 65536 + 32 * 256 + 48 = 1056816.
    EXPECT_NE(filter->texts[0].find("fname=Times, fpia=0, fchs=0, fsz=10, fcol=1056816, fb=1, fi=0"), std::string::npos)
        << filter->texts[0];
    EXPECT_EQ(host_->Messages().front(), kBegin);
    EXPECT_EQ(host_->Messages().back(), kEnd);
    EXPECT_EQ(Text(*page, "tx_fontname"), "Times");
    page->Close();
}

TEST_F(TextPageInHost, TheFontBubbleDescribesTheFontWithItsStyles) {
    SpiedFilter filter(*host_, "Text", "fb=1, fi=1");
    Open(&filter);
    page->Call("bu_font_in");
    // Only the two styles are given to the filter; name, size and white colour in the bubble are
    // its defaults.
    EXPECT_EQ(service->bubbleText,
              "Font: Arial\nSize: 10\nColor (Red, Green, Blue): 255, 255, 255\nStyle: Bold, Italic");
    // The reported length counts the characters without a terminating null.
    EXPECT_EQ(service->bubbleLength, static_cast<LONG>(service->bubbleText.size()));
    EXPECT_TRUE(service->bubbleShown);
    page->Call("bu_font_out");
    EXPECT_FALSE(service->bubbleShown);
    EXPECT_EQ(service->bubbleHides, 1);
    page->Close();
}

TEST_F(TextPageInHost, AChosenDescriptorGoesInAtTheCaretAndIsSent) {
    SpiedFilter filter(*host_, "Text");
    Open(&filter);
    page->Call("bu_choose_descriptor_clk");
    // The service is asked, but as it has not yet been told to answer, the page must leave both
    // field and filter alone.
    EXPECT_EQ(service->descriptorAsks, 1);
    EXPECT_TRUE(filter->texts.empty()) << "not answered: nothing changes";

    service->answerDescriptor = true;
    service->descriptor = "<Date>";
    // Typing leaves the caret behind the x, so the descriptor lands at the end. Typing also sends
    // a text of its own, hence the clearing before the command.
    Type("ed_text", "On x");
    filter->texts.clear();
    page->Call("bu_choose_descriptor_clk");
    EXPECT_EQ(page->EditText("ed_text"), "On x<Date>");
    EXPECT_EQ(filter->texts, (S{"txt=On x<Date>"}));
    page->Close();
}

TEST_F(TextPageInHost, TheColourPickerSetsTheShadowColourAndItsSwatch) {
    SpiedFilter filter(*host_, "Text");
    Open(&filter);
    pagehost::HostColorPicker picker(*page);
    page->Call("bu_shadowcolor_clk");
    ASSERT_EQ(picker.requests.size(), 1u);
    EXPECT_EQ(picker.requests[0].message, ColorPickerEvent::kOpenPicker);
    EXPECT_EQ(picker.requests[0].dispatcher, Id(kTextPageDispatcher));
    // The picked colour splits into red 0xFF = 255, green 0x20 = 32 and blue 0, which are sent as
    // three separate texts in that order.
    const auto pick = picker.Play(0xFF2000);
    EXPECT_EQ(pick.answered, 0u) << "the page's colour before the pick";
    EXPECT_NE(pick.changed, 0);
    EXPECT_EQ(filter->texts, (S{"shr=255", "shg=32", "shb=0"}));
    EXPECT_TRUE(colorpages::SwatchIsFilterGiven(*page, *host_, "FarbfeldPictureTextFilter",
                                                "Blue=-100, Red=100, Green=-1", "text_shadowfarbfeld"));
    page->Close();
}

TEST_F(TextPageInHost, TheCloseButtonReportsTheFinalTextCutToWholeEscapes) {
    SpiedFilter filter(*host_, "Text");
    Open(&filter);
    pagehost::HostColorPicker colours(*page);
    // The number is fetched while the page is still open, since it is compared only after the
    // close button has ended the page.
    const LONG own = Id(kTextPageDispatcher);
    // The field is too narrow for so many commas; the text comes from the
    // filter (which keeps 199 characters), escaped three bytes each.
    std::string commas = "txt=";
    for (int i = 0; i < 200; ++i) commas += "\\2c";
    IAnimFilterParameter* face = filter.get();
    face->SetParameters(commas.c_str(), 1);
    host_->Refresh();
    page->DropReference();  // the close button ends the page
    page->Call("ButtonClose");
    // Closing the page also asks the colour picker to close, under the same dispatcher number the
    // page uses when opening it.
    ASSERT_EQ(colours.requests.size(), 1u);
    EXPECT_EQ(colours.requests[0].message, ColorPickerEvent::kClosePicker);
    EXPECT_EQ(colours.requests[0].dispatcher, own);
    ASSERT_EQ(service->finals.size(), 1u);
    EXPECT_EQ(service->finals[0].length, 200);
    std::string expected;
    // The final text has a buffer of 200 bytes. 66 escapes of three bytes fill 198 and the null
    // follows at index 198; a 67th would need 201, so it is left out whole and not cut in the
    // middle.
    for (int i = 0; i < 66; ++i) expected += "\\2c";
    EXPECT_EQ(service->finals[0].Text(), expected);
    EXPECT_EQ(service->finals[0].bytes[198], '\0');
    EXPECT_EQ(host_->Messages().back(), FilterDialogEvent::kClosed);
}

TEST_F(TextPageInHost, OnlyTheClosingBroadcastClosesAndItReportsNoFinalText) {
    struct Case {
        CloseBroadcastWords words;
        bool closes;
    };
    for (const Case& c : {Case{{1, 2}, true}, Case{{0, 2}, false}, Case{{1, 5}, false}}) {
        SCOPED_TRACE(std::to_string(c.words.word0) + "," + std::to_string(c.words.word1));
        Open(nullptr);
        CloseBroadcastWords words = c.words;
        EXPECT_EQ(host_->Broadcast(FilterDialogEvent::kCloseBroadcast, &words, sizeof words), 0) << "never handled";
        EXPECT_EQ(host_->Messages(), c.closes ? E{FilterDialogEvent::kClosed} : E{});
        // Unlike the close button, a broadcast reports no final text, whether it closes the page
        // or not.
        EXPECT_TRUE(service->finals.empty());
        if (c.closes) {
            page->DropReference();
        } else {
            page->Close();
        }
        // Open assigns the new page before it replaces the service, so without this the old
        // service would outlast the page it was built on.
        service.reset();
        page.reset();
    }
}

TEST_F(TextPageInHost, LooksAsReviewedWhenShownAndAfterAnEdit) {
    SpiedFilter filter(*host_, "Text");
    Open(&filter, "Hello");
    EXPECT_EQ(pagehost::CompareWithReviewed(*page, *host_, 357, 356, "text-shown.png"), "");
    // Input goes in through the headless backend only: on a real display
    // (the SDL backend under xvfb) the shown page is what is compared.
    if (platform::WindowBackendName(host_->Window()->GetHWnd()) != "headless") {
        page->Close();
        return;
    }
    // One reviewed image covers four edits together: position, shadow, direction and typed text.
    page->Call("bu_pos_clk_1");
    page->Call("bu_shadow_clk");
    page->Call("mn_direction_clk_270");
    Type("ed_text", "Hello");
    EXPECT_EQ(pagehost::CompareWithReviewed(*page, *host_, 357, 356, "text-edited.png"), "");
    page->Close();
}

}  // namespace
