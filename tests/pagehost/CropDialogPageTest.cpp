// The crop hand-over pages in the test host: shown, each asks the gallery
// page to open its crop page (one open event, data 0, nothing to the
// filters); the matching close event closes it, reported handled only by
// the crop page; other events do nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Interfaces/AnimFilterDialog.h"
#include "tests/pagehost/PageHost.h"

namespace {

using pagehost::Host;
using E = std::vector<UINT>;

struct HandOver {
    const char* filter;
    UINT open;
    UINT done;
    bool handled;
};

constexpr HandOver kHandOvers[] = {
    {"Crop", FilterDialogEvent::kOpenCrop, FilterDialogEvent::kCropDone, true},
    {"PrintCrop", FilterDialogEvent::kOpenPrintCrop, FilterDialogEvent::kPrintCropDone, false},
    {"RotCrop", FilterDialogEvent::kOpenRotCrop, FilterDialogEvent::kRotCropDone, false},
};

TEST(CropHandOverPage, ShowAsksTheGalleryPageAndTheMatchingAnswerClosesThePage) {
    Host& host = pagehost::SharedHost();
    ASSERT_TRUE(host.Ready()) << host.Problem();
    for (const HandOver& c : kHandOvers) {
        auto* filter = new pagehost::RecordingFilter(host, c.filter);
        filter->AddRef();
        auto page = host.Open(c.filter);
        ASSERT_TRUE(page) << host.Problem();
        page->Connect(filter);
        host.events.clear();
        page->Show();
        ASSERT_EQ(host.Messages(), E{c.open}) << c.filter;
        EXPECT_EQ(host.events[0].dispatcher, kGalleryPageDispatcher);
        EXPECT_EQ(host.events[0].words, std::vector<int32_t>{0});
        EXPECT_TRUE(filter->texts.empty()) << c.filter;

        // Refreshes, the close broadcast and the other pages' answers do
        // nothing.
        host.Refresh();
        CloseBroadcastWords closing{1, 2};
        host.Broadcast(FilterDialogEvent::kCloseBroadcast, &closing, sizeof closing);
        for (const HandOver& other : kHandOvers) {
            if (other.done != c.done) {
                EXPECT_EQ(host.Broadcast(other.done, nullptr, 0), 0) << c.filter;
            }
        }
        EXPECT_EQ(host.Messages(), E{c.open}) << c.filter;
        EXPECT_TRUE(filter->texts.empty()) << c.filter;

        // The gallery page's answer: the page closes (59908), handled only
        // on the crop page.
        EXPECT_EQ(host.AnswerCrop() != 0, c.handled) << c.filter;
        EXPECT_EQ(host.Messages(), (E{c.open, FilterDialogEvent::kClosed})) << c.filter;
        page->DropReference();
        page.reset();
        filter->Release();
    }
}

}  // namespace
