// The soft-frame page's own parameter text, its reading of the five flags
// and the refresh after each send, on the recording host page (the engine
// hands none of them out; the page's travel through the engine is in
// tests/pagehost/SoftFramePageTest.cpp).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "VeviVevade/color/pages/SoftFrameDialog.h"
#include "tests/VeviVevade/color/pages/ShownPageProbe.h"

namespace {

using pagetest::PageHostDouble;
using pagetest::ShownPageProbe;

// Notes the connected filter's text at every refresh of the apply button.
class SoftFrameProbe final : public CSoftFrameDialog {
public:
    using CSoftFrameDialog::ApplyToFilters;
    using CSoftFrameDialog::GetParameters;
    using CSoftFrameDialog::SetParameters;
    void UpdateApplyButton() override {
        // The text is taken before the base refresh runs, so each entry shows what the filter held
        // when the page asked for the refresh. If the page refreshed before sending, the old flag
        // would still be in it.
        if (filter != nullptr) refreshedWith.push_back(pagetest::ParametersOf(filter));
        CSoftFrameDialog::UpdateApplyButton();
    }
    // While this is null nothing is noted, so the refreshes during showing and connecting stay out
    // of the list.
    IAnimFilterParameter* filter = nullptr;
    std::vector<std::string> refreshedWith;
};

// Flags are one digit and the width is filled to three, so 40 comes out as 040. The text has 59
// characters.
constexpr const char* kSoftFrameFresh = "SoftCorner=0,Oben=1,Unten=1,Rechts=1,Links=1,FrameWidth=000";

TEST(SoftFrameDialog, WritesItsFreshTextOnlyIntoABufferLongerThanIt) {
    PageHostDouble host;
    ShownPageProbe<SoftFrameProbe> page(host, "QVFilter.SoftFrame.1");
    const int length = static_cast<int>(std::strlen(kSoftFrameFresh));
    // strlen leaves out the terminator: 60 characters hold the text, while at 59 the page writes
    // nothing rather than a cut text.
    EXPECT_EQ(page.Text(length + 1), kSoftFrameFresh);
    EXPECT_EQ(page.Text(length), "<untouched>");
    EXPECT_EQ(host.stateSets["bu_softcorner"], 0);
    EXPECT_EQ(host.stateSets["bu_links"], 1);
}

TEST(SoftFrameDialog, AFlagTakesANumberThatDiffersFromItsStoredByte) {
    struct Case {
        const char* text;
        const char* expected;
        bool topButtonSet;  // the "bu_oben" state set written
    };
    // Every flag but SoftCorner starts at 1. "Oben=5" differs from the stored 1, so it is taken,
    // yet written back as 1; "Oben=1" changes nothing and leaves the button alone. "Oben=x" and a
    // bare "Rechts" carry no number and are skipped, and the Links=0 after the bad value is still
    // read.
    for (const Case& c : {Case{"Oben=5", "SoftCorner=0,Oben=1,Unten=1,Rechts=1,Links=1,FrameWidth=000", true},
                          Case{"Oben=1", kSoftFrameFresh, false},
                          Case{"Oben=0,SoftCorner=1,FrameWidth=40",
                               "SoftCorner=1,Oben=0,Unten=1,Rechts=1,Links=1,FrameWidth=040", true},
                          Case{"Oben=x,Links=0", "SoftCorner=0,Oben=1,Unten=1,Rechts=1,Links=0,FrameWidth=000", false},
                          Case{"Rechts", kSoftFrameFresh, false}}) {
        SCOPED_TRACE(c.text);
        PageHostDouble host;
        ShownPageProbe<SoftFrameProbe> page(host, "QVFilter.SoftFrame.1");
        // Clears whatever state the showing wrote, so that the count below sees only a write made
        // by SetParameters.
        host.stateSets.erase("bu_oben");
        page->SetParameters(c.text);
        EXPECT_EQ(page.Text(1024), c.expected);
        EXPECT_EQ(host.stateSets.count("bu_oben"), c.topButtonSet ? 1u : 0u) << "changed flags set their buttons";
        EXPECT_TRUE(host.events.empty() || host.Messages().back() != FilterDialogEvent::kBeginChange) << "nothing sent";
    }
}

TEST(SoftFrameDialog, EachToggleAndEachAppliedFlagRefreshesAfterItsSend) {
    ASSERT_TRUE(pagetest::LendServerResource());
    IAnimFilterParameter* filter = pagetest::MakeFilter("SoftFrame");
    ASSERT_NE(filter, nullptr);
    PageHostDouble host;
    ShownPageProbe<SoftFrameProbe> page(host, "QVFilter.SoftFrame.1");
    pagetest::Connect(page.operator->(), filter);
    // Set only after connecting, so the first entry noted belongs to the click below.
    page->filter = filter;
    host.Call("bu_unten");
    ASSERT_FALSE(page->refreshedWith.empty());
    EXPECT_NE(page->refreshedWith.back().find("Unten=0"), std::string::npos) << "refreshed after the send";
    EXPECT_EQ(page.Text(1024), "SoftCorner=1,Oben=1,Unten=0,Rechts=1,Links=1,FrameWidth=000")
        << "the refresh loaded the filter's soft corners";

    // Emptied so that the count of five covers ApplyToFilters alone: SoftCorner, Oben, Unten,
    // Rechts and Links, with none for FrameWidth.
    page->refreshedWith.clear();
    page->ApplyToFilters();
    ASSERT_EQ(page->refreshedWith.size(), 5u) << "one refresh per flag";
    EXPECT_EQ(pagetest::ParametersOf(filter), "FrameWidth=000, SoftCorner=1, Oben=1, Unten=0, Rechts=1, Links=1");
    filter->Release();
}

TEST(SoftFrameDialog, KilledDropsTheSliderAndDetachesWithoutHidingTheToggles) {
    PageHostDouble host;
    ShownPageProbe<SoftFrameProbe> page(host, "QVFilter.SoftFrame.1");
    ASSERT_NE(page->GetSlider(), nullptr);
    host.Call("Killed");
    EXPECT_EQ(page->GetSlider(), nullptr);
    EXPECT_TRUE(host.runnables.empty()) << "detached";
    EXPECT_EQ(host.buttons.count("bu_oben"), 1u) << "the page objects stay";
    // The width is read from the slider, so without one the text stops after the comma that
    // follows Links.
    EXPECT_EQ(page.Text(1024), "SoftCorner=0,Oben=1,Unten=1,Rechts=1,Links=1,") << "no slider, no width";
}

}  // namespace
