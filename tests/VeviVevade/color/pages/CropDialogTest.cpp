// The crop hand-over pages on the recording host: no scripts, a 1 x 1 page
// of the host's own class, a GetParameters that leaves the buffer as it
// was, and nothing sent without the dispatcher interface.  The hand-over
// itself runs in tests/pagehost.
#include <gtest/gtest.h>

#include <cstring>

#include "VeviVevade/color/pages/CropDialog.h"
#include "tests/VeviVevade/color/pages/PageTestSupport.h"

namespace {

using pagetest::PageHostDouble;

template <class Dialog>
void ExpectHandsOverOnly(const char* progId) {
    PageHostDouble host;
    host.answersDispatcher = false;
    auto* page = pagetest::LinkedPage<Dialog>(progId, host);
    const char* pageText = "x";
    const char* seqText = "x";
    page->GetPageScripts(&pageText, &seqText);
    EXPECT_EQ(pageText, nullptr);
    EXPECT_EQ(seqText, nullptr);
    const char* className = nullptr;
    page->GetPageClassName(&className);
    EXPECT_STREQ(className, "FilterDialogPage");
    int width = 0;
    int height = 0;
    page->GetPageSize(&width, &height);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(height, 1);
    char buffer[16];
    std::strcpy(buffer, "untouched");
    page->GetParameters(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "untouched") << progId;
    page->Show(0, 0);
    EXPECT_TRUE(host.events.empty()) << "no dispatcher interface: nothing sent";
    EXPECT_EQ(page->GetGalleryDispatcher(), 0);
    page->Close();
    pagetest::ReleasePage(page);
}

TEST(CropHandOverPageUnit, HasNoScriptsKeepsTheBufferAndSendsNothingWithoutDispatcher) {
    ASSERT_TRUE(pagetest::LendServerResource());
    ExpectHandsOverOnly<CCropDialog>("QVFilter.Crop.1");
    ExpectHandsOverOnly<CPrintCropDialog>("QVFilter.PrintCrop.1");
    ExpectHandsOverOnly<CRotCropDialog>("QVFilter.RotCrop.1");
}

}  // namespace
