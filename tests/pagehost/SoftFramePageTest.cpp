// The soft-frame page ("SoftFrameDialog.Page") in the test host: its
// toggles, what each click and the apply send to the filters, the close
// broadcast, and its looks with the picture the connected filter computes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Interfaces/AnimFilterDialog.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "tests/pagehost/PageHost.h"
#include "tests/pagehost/PageInHost.h"
#include "tests/pagehost/RecordingFilter.h"
#include "tests/pagehost/SliderPagesLooks.h"

namespace {

using pagehost::SpiedFilter;
using E = std::vector<UINT>;
using S = std::vector<std::string>;

// These tests run the soft-frame page inside the shared test host and check it from both ends: the
// toggles and texts it shows, and what reaches the filter and the host. A test usually connects a
// SpiedFilter through OpenShown, empties the two recordings (the filter's texts and
// host_->events), runs page commands by name with Call, and compares the recordings in exact
// order. Changes made directly on the filter reach the page through host_->Refresh. The last test
// hands its case to the check shared by the slider pages.
class SoftFramePageInHost : public pagehost::PageInHost {};

TEST_F(SoftFramePageInHost, OpensWithItsTextsAndTheFiltersFlagsOnItsToggles) {
    SpiedFilter filter(*host_, "SoftFrame", "SoftCorner=0,Rechts=0,FrameWidth=12");
    auto page = OpenShown(filter, "SoftFrame");
    ASSERT_TRUE(page);
    ASSERT_NE(page->EnginePage()->GetScreen(), nullptr);
    EXPECT_EQ(page->EnginePage()->GetScreen()->GetSizeX(), 232);
    EXPECT_EQ(page->EnginePage()->GetScreen()->GetSizeY(), 210);
    EXPECT_EQ(Text(*page, "TextHeader"), "Soft Edge");
    EXPECT_EQ(Text(*page, "tx_softcorner"), "Rounded corners");
    EXPECT_EQ(Text(*page, "tx_chooseedges"), "Choose Edges");
    EXPECT_EQ(page->EditText("EditTextZahl"), "12");
    EXPECT_EQ(page->StateSet("bu_softcorner"), 0);
    // Oben and Links are missing from the starting text, so their toggles show the filter's own
    // default of 1, while the named SoftCorner and Rechts show 0.
    EXPECT_EQ(page->StateSet("bu_oben"), 1);
    EXPECT_EQ(page->StateSet("bu_rechts"), 0);
    EXPECT_EQ(page->StateSet("bu_links"), 1);
    page->Close();
    // A closed page answers -1, which is distinct from a toggle that is merely off (0).
    EXPECT_EQ(page->StateSet("bu_oben"), -1);
    EXPECT_EQ(page->EnginePage()->GetOnButton("ButtonSlider"), nullptr);
}

TEST_F(SoftFramePageInHost, EachToggleClickSendsItsKeyInAPairAndTheFilterFollows) {
    SpiedFilter filter(*host_, "SoftFrame");
    auto page = OpenShown(filter, "SoftFrame");
    ASSERT_TRUE(page);
    // Connecting and showing may already have left texts and messages; both lists are emptied so
    // that the exact comparisons below hold the clicks alone.
    filter->texts.clear();
    host_->events.clear();
    page->Call("bu_oben");
    EXPECT_EQ(page->StateSet("bu_oben"), 0);
    EXPECT_EQ(page->StateSet("ButtonTop"), 0) << "refreshed: the filter agrees with the page";
    page->Call("bu_oben");
    page->Call("bu_softcorner");
    // Oben starts at 1, so its two clicks send 0 and then 1; SoftCorner also starts at 1 and goes
    // to 0. Each click sends its own key only, inside its own begin and end message.
    EXPECT_EQ(filter->texts, (S{"Oben=0", "Oben=1", "SoftCorner=0"}));
    const E pair{FilterDialogEvent::kBeginChange, FilterDialogEvent::kEndChange};
    EXPECT_EQ(host_->Messages(), (E{pair[0], pair[1], pair[0], pair[1], pair[0], pair[1]}));
    EXPECT_EQ(page->StateSet("bu_oben"), 1);
    EXPECT_EQ(filter->Parameters(), "FrameWidth=000, SoftCorner=0, Oben=1, Unten=1, Rechts=1, Links=1");

    // The filter's text read back moves only the toggles whose flags differ.
    IAnimFilterParameter* face = filter.get();
    // This goes straight to the filter, past the page, so the toggles can follow only once the
    // host refreshes.
    face->SetParameters("Unten=0,Links=0", 1);
    host_->Refresh();
    EXPECT_EQ(page->StateSet("bu_unten"), 0);
    EXPECT_EQ(page->StateSet("bu_links"), 0);
    EXPECT_EQ(page->StateSet("bu_oben"), 1);
    page->Close();
}

TEST_F(SoftFramePageInHost, ApplySendsTheWidthThenFiveTextsWithOneModifiedNoticeFirst) {
    SpiedFilter filter(*host_, "SoftFrame");
    auto page = OpenShown(filter, "SoftFrame");
    ASSERT_TRUE(page);
    page->Call("bu_rechts");
    // The page is marked modified before the events are cleared, so the kModifiedChange expected
    // below comes from the apply and not from this call.
    page->Dialog()->SetModified();
    filter->texts.clear();
    host_->events.clear();
    page->Call("ButtonTop");
    // The apply sends every key, changed or not, as six separate texts. One begin and end pair
    // encloses them all, where toggle clicks make a pair each.
    EXPECT_EQ(filter->texts, (S{"FrameWidth=0", "SoftCorner=1", "Oben=1", "Unten=1", "Rechts=0", "Links=1"}));
    EXPECT_EQ(host_->Messages(),
              (E{FilterDialogEvent::kBeginChange, FilterDialogEvent::kModifiedChange, FilterDialogEvent::kEndChange}));
    page->Close();
}

TEST_F(SoftFramePageInHost, EveryCloseBroadcastIsUnhandledAndOnlyTheClosingOneCloses) {
    struct Case {
        CloseBroadcastWords words;
        bool closes;
    };
    // Closing needs word0 to be 1 and word1 to be 2 together: the other cases spoil the first
    // word, both words, and the second word in turn.
    for (const Case& c : {Case{{1, 2}, true}, Case{{0, 2}, false}, Case{{0, 5}, false}, Case{{1, 5}, false}}) {
        SCOPED_TRACE(std::to_string(c.words.word0) + "," + std::to_string(c.words.word1));
        auto page = host_->Open("SoftFrame");
        ASSERT_TRUE(page) << host_->Problem();
        page->Show();
        host_->events.clear();
        CloseBroadcastWords words = c.words;
        EXPECT_EQ(host_->Broadcast(FilterDialogEvent::kCloseBroadcast, &words, sizeof words), 0) << "never handled";
        // The broadcast returns 0 in every case, so only the kClosed message tells whether the
        // page closed.
        EXPECT_EQ(host_->Messages(), c.closes ? E{FilterDialogEvent::kClosed} : E{});
        if (c.closes) {
            page->DropReference();  // closed by the broadcast
        } else {
            page->Close();
        }
    }
}

TEST_F(SoftFramePageInHost, LooksAsReviewedAndItsFilterComputesAsThePagesText) {
    // On the headless backend the knob is dragged 40 pixels and the field's number is put after
    // "FrameWidth=" to set up the fresh filter for comparison. With a single entry the separator
    // is never written.
    pagehost::CheckLooksAndFilterPicture(*host_, {"SoftFrame",
                                                  232,
                                                  210,
                                                  "ButtonSlider",
                                                  40,
                                                  "softframe-shown.png",
                                                  "softframe-dragged.png",
                                                  {{"FrameWidth", "EditTextZahl"}},
                                                  ","});
}

}  // namespace
