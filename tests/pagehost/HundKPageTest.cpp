// The offset and dust-removal pages ("HundKDialog.Page") in the test host:
// their two slider rows, texts, the close broadcast's rules and what goes
// to the filters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Interfaces/AnimFilterDialog.h"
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

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class HundKPageInHost : public pagehost::PageInHost {};

// Both pages use the same object names for their rows and texts, so the check that the other
// background is absent shows that the right one of the two variants was built.
TEST_F(HundKPageInHost, BothPagesOpenWithTheirRowsTextsAndBackground) {
    struct Case {
        const char* filter;
        const char* upper;
        const char* lower;
        const char* header;
        const char* upperLabel;
        const char* lowerLabel;
        const char* shownBackground;
        const char* otherBackground;
        const char* help;
        std::vector<std::string> applied;
    };
    for (const Case& c : {Case{"Offset",
                               "0",
                               "0",
                               "Offset",
                               "Vertical",
                               "Horizontal",
                               "ObjectDialog",
                               "ObjectDialog2",
                               "Offset: shifts the picture.",
                               {"OffsetX=0", "OffsetY=0"}},
                          Case{"Staub",
                               "5",
                               "45",
                               "Despeckle",
                               "Particle Size",
                               "Gray Tolerance",
                               "ObjectDialog2",
                               "ObjectDialog",
                               "Dust removal: removes small specks.",
                               {"GrayTolerance=45", "MaxRgnSize=5"}}}) {
        // Both cases run in one test body, so the trace names the filter a failed check belongs
        // to.
        SCOPED_TRACE(c.filter);
        SpiedFilter filter(*host_, c.filter);
        ASSERT_TRUE(filter.Ready());
        auto page = host_->Open(c.filter);
        ASSERT_TRUE(page) << host_->Problem();
        ASSERT_NE(page->EnginePage()->GetScreen(), nullptr);
        EXPECT_EQ(page->EnginePage()->GetScreen()->GetSizeX(), 248);
        EXPECT_EQ(page->EnginePage()->GetScreen()->GetSizeY(), 211);
        page->Show();
        EXPECT_EQ(page->EditText("EditTextZahlK2"), c.upper);
        EXPECT_EQ(page->EditText("EditTextZahlH2"), c.lower);
        EXPECT_EQ(Text(*page, "TextHeader"), c.header);
        EXPECT_EQ(Text(*page, "TextHK"), c.upperLabel);
        EXPECT_EQ(Text(*page, "TextK"), c.lowerLabel);
        EXPECT_NE(page->EnginePage()->GetAO(c.shownBackground), nullptr);
        EXPECT_EQ(page->EnginePage()->GetAO(c.otherBackground), nullptr);
        char help[64] = {};
        EXPECT_EQ(page->Call("GetContexthelp", nullptr, help, sizeof help), 0);
        EXPECT_STREQ(help, c.help) << "the host's help text";

        // Applied: the lower row's key, then the upper row's.
        page->Connect(filter.get());
        // Open gives the page a filter of its own, so the spied one has to be connected before
        // ButtonTop can reach it. Clearing here leaves just the texts of that call for the
        // comparison.
        filter->texts.clear();
        page->Call("ButtonTop");
        EXPECT_EQ(filter->texts, c.applied);
        page->Close();
        // The engine page outlives Close, since the shown page object holds it until its
        // destructor, so its objects can still be looked up here and have to be gone.
        EXPECT_EQ(page->EnginePage()->GetOnButton("ButtonSliderK"), nullptr);
        EXPECT_EQ(page->EnginePage()->GetAO(c.shownBackground), nullptr);
    }
}

// The two pages differ on {0, 5} alone, which closes Offset and leaves Staub open. {1, 2} closes
// both and {1, 5} closes neither.
TEST_F(HundKPageInHost, TheCloseBroadcastFollowsEachPagesRule) {
    struct Case {
        const char* filter;
        CloseBroadcastWords words;
        bool closes;
    };
    for (const Case& c : {Case{"Offset", {0, 5}, true}, Case{"Offset", {1, 2}, true}, Case{"Offset", {1, 5}, false},
                          Case{"Staub", {0, 5}, false}, Case{"Staub", {1, 2}, true}, Case{"Staub", {1, 5}, false}}) {
        SCOPED_TRACE(std::string(c.filter) + " " + std::to_string(c.words.word0) + "," + std::to_string(c.words.word1));
        auto page = host_->Open(c.filter);
        ASSERT_TRUE(page) << host_->Problem();
        page->Show();
        // Drops what opening and showing the page sent, so that the list compared below holds the
        // broadcast's effect alone.
        host_->events.clear();
        // Broadcast takes a pointer to non-const data and the case is const, so a copy is sent.
        CloseBroadcastWords words = c.words;
        EXPECT_EQ(host_->Broadcast(FilterDialogEvent::kCloseBroadcast, &words, sizeof words), 0) << "never handled";
        EXPECT_EQ(host_->Messages(), c.closes ? E{FilterDialogEvent::kClosed} : E{});
        EXPECT_EQ(page->EnginePage()->GetOnButton("ButtonSliderH") == nullptr, c.closes);
        if (c.closes) {
            // The page has closed itself, so the reference is dropped without another Close; this
            // also clears the shown flag, which would make the destructor close it again.
            page->DropReference();  // closed by the broadcast
        } else {
            page->Close();
        }
    }
}

TEST_F(HundKPageInHost, TheRowsStepTheirOwnKeysWithinTheirLimits) {
    SpiedFilter filter(*host_, "Offset");
    auto page = OpenShown(filter, "Offset");
    ASSERT_TRUE(page);
    filter->texts.clear();
    host_->events.clear();
    // The row starts at 0 and stops at -20, so the first 20 of the 25 repeats send OffsetX=-1 to
    // OffsetX=-20 and the last five send nothing.
    for (int i = 0; i < 25; ++i) page->Call("bu_minushk_dwnrep");
    page->Call("bu_minushk_clk");
    EXPECT_EQ(page->EditText("EditTextZahlH2"), "-20");
    EXPECT_EQ(page->EditText("EditTextZahlK2"), "0");
    ASSERT_EQ(filter->texts.size(), 20u) << "one text per step down to the minimum";
    EXPECT_EQ(filter->texts.front(), "OffsetX=-1");
    EXPECT_EQ(filter->texts.back(), "OffsetX=-20");
    // However many steps a series has, its first event is the begin of the change and its last one
    // the end, after the click.
    EXPECT_EQ(host_->Messages().front(), FilterDialogEvent::kBeginChange);
    EXPECT_EQ(host_->Messages().back(), FilterDialogEvent::kEndChange);

    // The names ending in "hk" move the lower row and OffsetX; those ending in "k" alone move the
    // upper row and OffsetY.
    page->Call("bu_plusk_dwnrep");
    page->Call("bu_plusk_clk");
    EXPECT_EQ(filter->texts.back(), "OffsetY=1");
    EXPECT_EQ(page->EditText("EditTextZahlK2"), "1");

    // Read back from the filter: both rows follow its text.
    IAnimFilterParameter* face = filter.get();
    // The two values differ in size and sign, so swapped rows or a lost minus would show.
    face->SetParameters("OffsetX=7,OffsetY=-3", 1);
    host_->Refresh();
    EXPECT_EQ(page->EditText("EditTextZahlH2"), "7");
    EXPECT_EQ(page->EditText("EditTextZahlK2"), "-3");
    page->Close();
}

// The comparison answers with a text that is empty when the picture matches, so a failure prints
// its reason. The size given is the page's own, 248 by 211.
TEST_F(HundKPageInHost, TheOffsetPageLooksAsReviewedShownAndAfterAStep) {
    SpiedFilter filter(*host_, "Offset");
    auto page = OpenShown(filter, "Offset");
    ASSERT_TRUE(page);
    EXPECT_EQ(pagehost::CompareWithReviewed(*page, *host_, 248, 211, "hundk-shown.png"), "");
    // Five repeats and one click give 5 and not 6: the click ends the series without a step of its
    // own.
    for (int i = 0; i < 5; ++i) page->Call("bu_plushk_dwnrep");
    page->Call("bu_plushk_clk");
    EXPECT_EQ(page->EditText("EditTextZahlH2"), "5");
    EXPECT_EQ(pagehost::CompareWithReviewed(*page, *host_, 248, 211, "hundk-stepped.png"), "");
    page->Close();
}

}  // namespace
