// The scaling pages on the recording host: field texts the engine's fields
// would not hold (negative, empty), a flag of 2 from a text, and the
// parameter text written whole or not at all.  Their travel through the
// real engine is in tests/pagehost.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "VeviVevade/color/pages/Scale100Dialog.h"
#include "VeviVevade/color/pages/ScaleDialog.h"
#include "tests/VeviVevade/color/pages/PageTestSupport.h"

namespace {

using pagetest::PageHostDouble;

// Checks how the two scaling pages read typed fields, flags and buffer lengths, by letting a page
// and a real filter work on each other through the host double. A test makes a filter, links and
// connects a page, shows it, then changes a field or a text and reads the filter's parameters
// back. The server's resources must be lent before a page is made, so SetUp stops the test when
// that fails. Pages are closed before their reference is released, and the filter goes last.
class ScalingPageUnit : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pagetest::LendServerResource()); }
    PageHostDouble host;
};

// The filter starts with 150 in both size parameters, a value no case expects, so a page that sent
// nothing would fail. An empty field gives 100 on the percent page and 010 on the pixel page,
// while -5 is raised to 001.
TEST_F(ScalingPageUnit, FieldsWithoutANumberReadAsTheirPagesDefaultAndANegativeWidthSendsOne) {
    struct Case {
        const char* filter;
        const char* progId;
        const char* typed;
        const char* sent;  // the start of the filter's text afterwards
    };
    for (const Case& c : {Case{"Scale100", "QVFilter.Scale100.1", "", "KeepProportions=0, AllowEnlarge=1, HorizontalProz=100"},
                          Case{"Scale", "QVFilter.Scale.1", "", "KeepProportions=0, AllowEnlarge=0, MaximumHorizontalSize=010"},
                          Case{"Scale", "QVFilter.Scale.1", "-5", "KeepProportions=0, AllowEnlarge=0, MaximumHorizontalSize=001"}}) {
        // Each case has its own host, so field texts and events of one page cannot reach the next;
        // the fixture's host stays unused here.
        PageHostDouble pageHost;
        IAnimFilterParameter* filter =
            pagetest::MakeFilter(c.filter, "KeepProportions=0, HorizontalProz=150, MaximumHorizontalSize=150");
        CScalingDialog* page = nullptr;
        if (std::strcmp(c.filter, "Scale") == 0) page = pagetest::LinkedPage<CScaleDialog>(c.progId, pageHost, filter);
        else page = pagetest::LinkedPage<CScale100Dialog>(c.progId, pageHost, filter);
        page->Show(0, 0);
        EXPECT_EQ(page->GetWidthValue(), 150);
        pageHost.edits["EditTextZahlH"] = c.typed;
        // The key only marks the field as changed; its text is read on the following turn of the
        // run loop, so both calls are needed, in this order.
        pageHost.Key('5');
        pageHost.Turn();
        // A find that may only match at position 0 tests the start of the text, so the parameters
        // after the width are left open.
        EXPECT_EQ(pagetest::ParametersOf(filter).rfind(c.sent, 0), 0u) << c.filter << " '" << c.typed << "': "
                                                                          << pagetest::ParametersOf(filter);
        EXPECT_EQ(pageHost.edits["EditTextZahlH"], c.typed) << "the field keeps what was typed";
        page->Close();
        pagetest::ReleasePage(page);
        filter->Release();
    }
}

TEST_F(ScalingPageUnit, AFlagOfTwoSwitchesTheToggleOnAndIsAppliedAsOne) {
    IAnimFilterParameter* filter = pagetest::MakeFilter("Scale");
    auto* page = pagetest::LinkedPage<CScaleDialog>("QVFilter.Scale.1", host, filter);
    page->Show(0, 0);
    page->SetParameters("KeepProportions=0");
    EXPECT_EQ(host.stateSets["ButtonProport"], 0);
    page->SetParameters("KeepProportions=2");
    EXPECT_TRUE(page->KeepsProportions());
    EXPECT_EQ(host.stateSets["ButtonProport"], 1);
    // The filter is set back to 0 behind the page's back, so the 1 read afterwards can only come
    // from the page applying its own flag, sent as 1 although it was read as 2.
    filter->SetParameters("KeepProportions=0", 1);
    host.Call("ButtonTop");
    EXPECT_EQ(pagetest::ParametersOf(filter).rfind("KeepProportions=1", 0), 0u) << pagetest::ParametersOf(filter);
    page->Close();
    pagetest::ReleasePage(page);
    filter->Release();
}

TEST_F(ScalingPageUnit, TheTextIsWrittenWholeOrNotAtAll) {
    auto* page = pagetest::LinkedPage<CScale100Dialog>("QVFilter.Scale100.1", host);
    const std::string expected = "KeepProportions=1,AllowEnlarge=1,HorizontalProz=100,VerticalProz=100";
    char buffer[128];
    std::strcpy(buffer, "untouched");
    // The length counts the closing null: the text's bare size is one too short and must leave the
    // buffer alone, and one more is just enough.
    page->GetParameters(buffer, static_cast<int>(expected.size()));
    EXPECT_STREQ(buffer, "untouched");
    page->GetParameters(buffer, static_cast<int>(expected.size()) + 1);
    EXPECT_EQ(buffer, expected);
    pagetest::ReleasePage(page);
}

}  // namespace
