// The tonal-levels page ("TonwertDialog.Page", stored as "TonWertDialog.Page")
// in the test host: the three switches, the paired absolute and relative
// sliders on one row of objects each, and what goes to the filter.
#include <gtest/gtest.h>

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

// Drives the tonal-levels page as a user would and checks both sides of it: the texts, fields and
// switch states it shows, and the parameter texts the filter receives. Where a test makes a filter
// itself, it connects it before showing the page, so the page opens on the filter's values. The
// recorded texts are cleared before an action, so that the comparison after it covers that action
// alone. The filter is declared before the page and so, as a local object, outlives it.
class TonwertPageInHost : public pagehost::PageInHost {};

TEST_F(TonwertPageInHost, OpensFromItsScriptStoredInAnotherCaseAndFollowsTheFilter) {
    SpiedFilter filter(*host_, "Tonwert");
    ASSERT_TRUE(filter.Ready());
    auto page = host_->Open("Tonwert");
    ASSERT_TRUE(page) << host_->Problem();
    ASSERT_NE(page->EnginePage()->GetScreen(), nullptr);
    EXPECT_EQ(page->EnginePage()->GetScreen()->GetSizeX(), 287);
    EXPECT_EQ(page->EnginePage()->GetScreen()->GetSizeY(), 325);
    const char* script = nullptr;
    page->Dialog()->GetPageScripts(&script, nullptr);
    ASSERT_NE(script, nullptr);
    EXPECT_NE(std::string(script).find("TonwertDialogPage"), std::string::npos);
    page->Connect(filter.get());
    page->Show();
    EXPECT_EQ(Text(*page, "TextHeader"), "Auto Tone Levels");
    // The filter's automatic contrast is on: the relative highlights and
    // shadows, the absolute midtones.
    EXPECT_EQ(page->StateSet("ButtonAutocon"), 1);
    // Inactive is distinct from Disabled, which this switch takes once automatic contrast is
    // turned off with a filter connected.
    EXPECT_EQ(ButtonState(*page, "ButtonAutoconRGB"), OnButton::Inactive);
    EXPECT_EQ(Text(*page, "TextHi"), "Highlights relative to Auto-Contrast");
    EXPECT_EQ(Text(*page, "TextMed"), "Midtones");
    EXPECT_EQ(Text(*page, "TextLo"), "Shadows relative to Auto-Contrast");
    // This object belongs to the look with automatic contrast off, so its absence here is the
    // counterpart of the non-null check made after switching.
    EXPECT_EQ(page->EnginePage()->GetAO("ObjectDialog2"), nullptr);
    EXPECT_EQ(page->StateSet("ButtonTop"), 0);
    page->Close();
}

TEST_F(TonwertPageInHost, AutomaticToneSendsItsSwitchThenZeroesTheValuesAndShowsTheRelativeMidtones) {
    // The midtones start away from zero because the reset would otherwise not show in the field:
    // 30 must become 0.
    SpiedFilter filter(*host_, "Tonwert", "Med=30");
    ASSERT_TRUE(filter.Ready());
    auto page = host_->Open("Tonwert");
    ASSERT_TRUE(page) << host_->Problem();
    page->Connect(filter.get());
    page->Show();
    ASSERT_EQ(page->EditText("EditTextZahlMed"), "30");
    filter->texts.clear();
    host_->events.clear();
    EXPECT_TRUE(page->ClickButton("ButtonAutoton"));
    // The whole list is compared, so the order counts and an additional text, such as one for the
    // relative midtones, would fail.
    EXPECT_EQ(filter->texts, (std::vector<std::string>{"AutoTone=1", "Med=0"}));
    const std::vector<UINT> messages = host_->Messages();
    ASSERT_FALSE(messages.empty());
    // Only the outer two messages are fixed: the change must be bracketed, whatever is sent in
    // between.
    EXPECT_EQ(messages.front(), FilterDialogEvent::kBeginChange);
    EXPECT_EQ(messages.back(), FilterDialogEvent::kEndChange);
    EXPECT_EQ(page->StateSet("ButtonAutoton"), 1);
    EXPECT_EQ(page->EditText("EditTextZahlMed"), "0") << "the relative midtones";
    EXPECT_EQ(Text(*page, "TextMed"), "Midtones relative to Auto-Tone");
    EXPECT_NE(filter->Parameters().find("AutoTone=1"), std::string::npos) << filter->Parameters();

    // A step of the midtones row now moves the relative slider.
    filter->texts.clear();
    // One step takes both calls, the press and then the click, and must send a single text: from 0
    // the value goes to 1, not 2.
    page->Call("bu_plusmed_dwnrep");
    page->Call("bu_plusmed_clk");
    EXPECT_EQ(filter->texts, (std::vector<std::string>{"Addmed=1"}));
    page->Close();
}

TEST_F(TonwertPageInHost, AutomaticContrastOffShowsTheAbsoluteRowsAndTheSecondBackground) {
    // Automatic contrast is on at the start, so the highlights row shows the relative value, 12
    // here; switching must clear it.
    SpiedFilter filter(*host_, "Tonwert", "Addhi=12");
    ASSERT_TRUE(filter.Ready());
    auto page = host_->Open("Tonwert");
    ASSERT_TRUE(page) << host_->Problem();
    page->Connect(filter.get());
    page->Show();
    ASSERT_EQ(page->EditText("EditTextZahlHi"), "12");
    filter->texts.clear();
    page->Call("ButtonAutocon");
    EXPECT_EQ(filter->texts, (std::vector<std::string>{"AutoContrast=0", "Addhi=0"}));
    EXPECT_NE(page->EnginePage()->GetAO("ObjectDialog2"), nullptr);
    EXPECT_EQ(Text(*page, "TextHi"), "Highlights");
    EXPECT_EQ(Text(*page, "TextLo"), "Shadows");
    EXPECT_EQ(page->EditText("EditTextZahlHi"), "0");
    // The apply button's refresh read the filter back at once, which
    // disabled the per-channel switch.
    EXPECT_EQ(ButtonState(*page, "ButtonAutoconRGB"), OnButton::Disabled);

    filter->texts.clear();
    page->Call("bu_plushi_dwnrep");
    page->Call("bu_plushi_clk");
    // "Addhi=1" here would mean that the row still drives the relative slider.
    EXPECT_EQ(filter->texts, (std::vector<std::string>{"Hi=1"})) << "the absolute highlights";
    page->Close();
}

TEST_F(TonwertPageInHost, WithoutAFilterToReadBackThePerChannelSwitchKeepsItsState) {
    // No filter is made or connected, so whatever changes below comes from the page itself.
    auto page = host_->Open("Tonwert");
    ASSERT_TRUE(page) << host_->Problem();
    page->Show();
    // The starting state is asserted so that the same value at the end proves the switch was left
    // alone.
    ASSERT_EQ(ButtonState(*page, "ButtonAutoconRGB"), OnButton::Inactive);
    page->Call("ButtonAutocon");
    EXPECT_EQ(page->StateSet("ButtonAutocon"), 0);
    EXPECT_EQ(Text(*page, "TextHi"), "Highlights");
    EXPECT_EQ(ButtonState(*page, "ButtonAutoconRGB"), OnButton::Inactive);
    page->Close();
}

TEST_F(TonwertPageInHost, LooksAsReviewedShownAndWithAutomaticContrastOff) {
    SpiedFilter filter(*host_, "Tonwert");
    auto page = OpenShown(filter, "Tonwert");
    ASSERT_TRUE(page);
    // The size is the screen size checked in the first test; a change of the page's size affects
    // both, and the reviewed pictures too.
    EXPECT_EQ(pagehost::CompareWithReviewed(*page, *host_, 287, 325, "tonwert-shown.png"), "");
    page->Call("ButtonAutocon");
    // Switching changes the headings and the background, so the page is refreshed before it is
    // compared again.
    host_->Refresh();
    EXPECT_EQ(pagehost::CompareWithReviewed(*page, *host_, 287, 325, "tonwert-absolute.png"), "");
    page->Close();
}

}  // namespace
