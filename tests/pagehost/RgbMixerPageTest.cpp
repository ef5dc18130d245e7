// The RGB mixer page ("RgbMixerDialog.Page" with "RgbMixerDialog.Seq") in the
// test host: colour and monochrome output, the channel menu, the relative
// switches, the mark of a changed channel and what goes to the filter.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Interfaces/AnimFilterDialog.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "tests/pagehost/PageHost.h"
#include "tests/pagehost/PageInHost.h"
#include "tests/pagehost/RecordingFilter.h"
#include "tests/pagehost/ReviewedPixels.h"

namespace {

using pagehost::Host;
using pagehost::SpiedFilter;
using E = std::vector<UINT>;
using Texts = std::vector<std::string>;

// Drives the RGB mixer page by calling its handlers or clicking its buttons, then reads back what
// the page shows and what reached the filter. An edit on the page goes to the recording filter as
// name=value texts collected in `texts`, while the host collects the messages around it in
// `events`. The other way round, a test changes the filter's parameters and calls Refresh so that
// the page takes them over. Both lists keep growing, so they are cleared just before the step
// whose output is compared whole.
class RgbMixerPageInHost : public pagehost::PageInHost {};

// Opens the page by hand instead of through OpenShown, because the screen's size is read before
// the filter is connected and the page shown.
TEST_F(RgbMixerPageInHost, OpensOnTheRedChannelWithItsStartValuesAndLabels) {
    SpiedFilter filter(*host_, "RgbMixer");
    ASSERT_TRUE(filter.Ready());
    auto page = host_->Open("RgbMixer");
    ASSERT_TRUE(page) << host_->Problem();
    ASSERT_NE(page->EnginePage()->GetScreen(), nullptr);
    EXPECT_EQ(page->EnginePage()->GetScreen()->GetSizeX(), 219);
    EXPECT_EQ(page->EnginePage()->GetScreen()->GetSizeY(), 388);
    page->Connect(filter.get());
    page->Show();
    EXPECT_EQ(Text(*page, "TextHeader"), "RGB Mixer");
    EXPECT_EQ(Text(*page, "mntx_rgbmixer_channelmenu"), "Red");
    EXPECT_EQ(Text(*page, "TextSliderRed"), "Red");
    EXPECT_EQ(Text(*page, "TextSliderConst"), "Brightness");
    EXPECT_EQ(Text(*page, "TextBtnColorRel"), "relative");
    EXPECT_EQ(page->EditText("EditTextZahlRed"), "100");
    EXPECT_EQ(page->EditText("EditTextZahlGreen"), "0");
    EXPECT_EQ(page->StateSet("BtnColor"), 1);
    EXPECT_EQ(page->StateSet("BtnMonochrome"), 0);
    EXPECT_EQ(ButtonState(*page, "ButtonChannelMenu"), OnButton::Inactive);
    EXPECT_FALSE(ObjectShown(*page, "ObjectChannelUsed"));
    EXPECT_EQ(page->StateSet("ButtonTop"), 0) << "the filter's text agrees";
    // Zero-filled, so a call that writes nothing leaves an empty string and the comparison fails
    // cleanly instead of reading stale bytes.
    char entry[64] = {};
    page->Call("mn_rgbmixer_channelmenu_current", nullptr, entry, sizeof entry);
    EXPECT_STREQ(entry, "mne_rgbmixer_channelmenu_red");
    page->Close();
}

TEST_F(RgbMixerPageInHost, MonochromeSendsItsFourFlagsInOnePairAndShowsTheGreyChannel) {
    SpiedFilter filter(*host_, "RgbMixer");
    auto page = OpenShown(filter, "RgbMixer");
    ASSERT_TRUE(page);
    // Whatever opening and connecting sent is dropped here; the two empty comparisons below would
    // otherwise count it.
    host_->events.clear();
    filter->texts.clear();
    page->Call("BtnColor");
    EXPECT_EQ(filter->texts, Texts{}) << "already colour";
    EXPECT_EQ(host_->Messages(), E{});

    EXPECT_TRUE(page->ClickButton("BtnMonochrome"));
    // The vectors are compared whole, so the order counts too: the three colour flags go off
    // before BOnK goes on, and nothing else may be sent.
    EXPECT_EQ(filter->texts, (Texts{"BOnR=0", "BOnG=0", "BOnB=0", "BOnK=1"}));
    // Kept in one variable so that begin() and end() below belong to the same vector. Counting the
    // two messages, rather than comparing the list, lets others lie between them.
    E messages = host_->Messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), FilterDialogEvent::kBeginChange), 1);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), FilterDialogEvent::kEndChange), 1);
    EXPECT_EQ(Text(*page, "mntx_rgbmixer_channelmenu"), "Grey");
    EXPECT_EQ(page->EditText("EditTextZahlRed"), "0") << "the grey channel's red share";
    EXPECT_EQ(Text(*page, "TextSliderRed"), "Red Offset") << "grey's colour sliders are relative";
    EXPECT_EQ(page->StateSet("BtnColorRel"), 1);
    EXPECT_EQ(page->StateSet("BtnMonochrome"), 1);
    EXPECT_EQ(page->StateSet("BtnColor"), 0);
    EXPECT_EQ(ButtonState(*page, "ButtonChannelMenu"), OnButton::Disabled);
    filter->texts.clear();
    page->Call("BtnMonochrome");
    EXPECT_EQ(filter->texts, Texts{}) << "already monochrome";

    // Back to colour: the red channel and its menu.
    page->Call("BtnColor");
    EXPECT_EQ(filter->texts, (Texts{"BOnR=1", "BOnG=1", "BOnB=1", "BOnK=0"}));
    EXPECT_EQ(Text(*page, "mntx_rgbmixer_channelmenu"), "Red");
    EXPECT_EQ(ButtonState(*page, "ButtonChannelMenu"), OnButton::Inactive);
    page->Close();
}

// After BtnMonochrome the three colour flags are 0 and BOnK is 1. Setting BOnK=0,BOnG=1 then
// leaves green as the one colour channel on, so Green is selected; with BOnR=1 as well, red comes
// first and wins. The filter and page are made anew for each case, so the second does not inherit
// the flags of the first.
TEST_F(RgbMixerPageInHost, AChannelSwitchedOnWhileGreyIsShownSelectsTheFirstOneOn) {
    struct Case {
        const char* text;
        const char* channel;
    };
    for (const Case& c : {Case{"BOnK=0,BOnG=1", "Green"}, Case{"BOnK=0,BOnR=1,BOnG=1", "Red"}}) {
        SCOPED_TRACE(c.text);
        SpiedFilter filter(*host_, "RgbMixer");
        auto page = OpenShown(filter, "RgbMixer");
        ASSERT_TRUE(page);
        page->Call("BtnMonochrome");
        ASSERT_EQ(Text(*page, "mntx_rgbmixer_channelmenu"), "Grey");
        filter->SetParameters(c.text, 1);
        // The parameters were changed behind the page's back; the refresh is what the test relies
        // on to make the page read them and leave grey.
        host_->Refresh();
        EXPECT_EQ(Text(*page, "mntx_rgbmixer_channelmenu"), c.channel);
        EXPECT_EQ(ButtonState(*page, "ButtonChannelMenu"), OnButton::Inactive);
        page->Close();
    }
}

TEST_F(RgbMixerPageInHost, TheChannelMenuSwitchesTheSlidersAndMarksChangedChannels) {
    SpiedFilter filter(*host_, "RgbMixer");
    auto page = OpenShown(filter, "RgbMixer");
    ASSERT_TRUE(page);
    // The constant alone does not count as a change of the channel.
    filter->texts.clear();
    // A step is played as two calls, the repeat of the held button and then the click that ends
    // it. The constant goes up by one, which arrives as rC=1, the leading letter being the channel
    // shown.
    page->Call("bu_constplus_dwnrep");
    page->Call("bu_constplus_clk");
    page->Turns(1);
    EXPECT_EQ(filter->texts, Texts{"rC=1"});
    EXPECT_FALSE(ObjectShown(*page, "ObjectChannelUsed"));
    // Starts at -1, a value neither expected answer has, so a query that writes nothing cannot
    // pass for "unchanged".
    int used = -1;
    page->Call("mn_channel_used", "r", &used, sizeof used);
    EXPECT_EQ(used, 0);

    page->Call("bu_greenminus_dwnrep");
    page->Call("bu_greenminus_clk");
    page->Turns(1);
    // Only the last text is looked at, since rC=1 from the step before is still in the list. Green
    // started at 0, so one step down gives -1.
    EXPECT_EQ(filter->texts.back(), "rG=-1");
    EXPECT_TRUE(ObjectShown(*page, "ObjectChannelUsed"));
    page->Call("mn_channel_used", "r", &used, sizeof used);
    EXPECT_EQ(used, 1);

    // The blue channel: its own start values, unchanged.
    EXPECT_EQ(page->Call("mn_rgbmixer_channelmenu_clk", "b"), 0);
    EXPECT_EQ(Text(*page, "mntx_rgbmixer_channelmenu"), "Blue");
    // Red now holds green -1 and constant 1, yet blue shows 0 for both: the sliders show the
    // values of the selected channel, and switching must not carry red's over.
    EXPECT_EQ(page->EditText("EditTextZahlBlue"), "100");
    EXPECT_EQ(page->EditText("EditTextZahlGreen"), "0");
    EXPECT_EQ(page->EditText("EditTextZahlConst"), "0");
    // The mark is checked after a turn of the page, as it was after the steps above, while the
    // texts and fields are read straight after the switch.
    page->Turns(1);
    EXPECT_FALSE(ObjectShown(*page, "ObjectChannelUsed"));
    page->Call("mn_rgbmixer_channelmenu_clk", "x");
    EXPECT_EQ(Text(*page, "mntx_rgbmixer_channelmenu"), "Blue") << "an unknown letter does nothing";

    // Its relative switches: their flag, its labels.
    filter->texts.clear();
    page->Call("BtnColorRel");
    page->Call("BtnGammaRel");
    // The flags sent while blue is shown end in 3, so the page must pick the flag's name by the
    // current channel.
    EXPECT_EQ(filter->texts, (Texts{"BRgb3=1", "BCon3=1"}));
    EXPECT_EQ(Text(*page, "TextSliderBlue"), "Blue Offset");
    EXPECT_EQ(Text(*page, "TextSliderConst"), "Gamma");
    // Going back to red shows that both kinds of state are kept per channel: the label is plain
    // again although blue's switch is on, and green still has the -1 set before the detour.
    page->Call("mn_rgbmixer_channelmenu_clk", "r");
    EXPECT_EQ(Text(*page, "TextSliderBlue"), "Blue") << "red's switches are off";
    EXPECT_EQ(page->EditText("EditTextZahlGreen"), "-1");
    page->Close();
}

// The second picture depends on the state built up here: grey selected and its red share stepped
// up once from 0. A difference in the first picture does not stop the test, so both are compared
// in one run.
TEST_F(RgbMixerPageInHost, LooksAsReviewedShownAndOnTheGreyChannel) {
    SpiedFilter filter(*host_, "RgbMixer");
    auto page = OpenShown(filter, "RgbMixer");
    ASSERT_TRUE(page);
    EXPECT_EQ(pagehost::CompareWithReviewed(*page, *host_, 219, 388, "rgbmixer-shown.png"), "");
    page->Call("BtnMonochrome");
    page->Call("bu_redplus_dwnrep");
    page->Call("bu_redplus_clk");
    EXPECT_EQ(pagehost::CompareWithReviewed(*page, *host_, 219, 388, "rgbmixer-grey.png"), "");
    page->Close();
}

}  // namespace
