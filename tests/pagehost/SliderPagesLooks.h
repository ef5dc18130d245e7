#pragma once
// The looks and picture check the multi-slider page families share in the
// test host: the page shown with a filter of its class connected equals its
// reviewed image; on the headless backend a drag of one knob equals the
// second reviewed image, and the picture computed through the connected
// filter equals the one a fresh filter computes when given the page's text
// (built from the shown fields).  Runs on the test's thread, in the shared
// host.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/pagehost/PageHost.h"
#include "tests/pagehost/ReviewedPixels.h"
#include "tests/support/Pictures.h"

namespace pagehost {

struct LooksCase {
    const char* filter;  // short name ("RGBColor")
    int width;           // the page's size
    int height;
    const char* knob;       // the knob dragged
    int dx;                 // by this many pixels
    const char* shownFile;  // reviewed images
    const char* draggedFile;
    // The page's text after the drag: key and field of each slider.
    std::vector<std::pair<const char*, const char*>> keysAndFields;
    const char* separator;  // between the entries
};

inline void CheckLooksAndFilterPicture(Host& host, const LooksCase& c) {
    SCOPED_TRACE(c.filter);
    FilterSet filters(host);
    IAnimFilter* byPage = nullptr;
    IAnimFilterParameter* parameters = filters.Make(c.filter, nullptr, &byPage);
    ASSERT_NE(parameters, nullptr);
    auto page = host.Open(c.filter);
    ASSERT_TRUE(page) << host.Problem();
    const std::string byPageName = std::string("pagehost_") + c.filter + "_by_page";
    ASSERT_TRUE(page->FilterPicture(byPage, byPageName.c_str(), "props c"));
    page->Connect(parameters);
    page->Show();
    EXPECT_EQ(pagehost::CompareWithReviewed(*page, host, c.width, c.height, c.shownFile), "");

    const std::string backend = platform::WindowBackendName(host.Window()->GetHWnd());
    if (const char* asked = std::getenv("OZMAR_WINDOW_BACKEND")) {
        EXPECT_EQ(backend, asked) << "no fallback";
    }
    if (backend == "headless") {
        ASSERT_TRUE(page->DragButton(c.knob, c.dx));
        EXPECT_EQ(pagehost::ShownAsReviewed(host, c.width, c.height, c.draggedFile), "");

        std::string text;
        for (const auto& [key, field] : c.keysAndFields) {
            if (!text.empty()) text += c.separator;
            text += std::string(key) + "=" + page->EditText(field);
        }
        IAnimFilter* direct = nullptr;
        filters.Make(c.filter, text.c_str(), &direct);
        ASSERT_NE(direct, nullptr);
        const std::string directName = std::string("pagehost_") + c.filter + "_direct";
        ASSERT_TRUE(page->FilterPicture(direct, directName.c_str(), "props c"));
        page->Objects()->PictureCalculate(byPageName.c_str());
        page->Objects()->PictureCalculate(directName.c_str());
        const std::vector<uint8_t> computed = host.PictureBytes(byPageName.c_str());
        EXPECT_FALSE(computed.empty());
        EXPECT_TRUE(computed == host.PictureBytes(directName.c_str())) << "the page's filter computes as " << text;
        direct->SetSource(nullptr);
        direct->SetDest(nullptr);
        page->Objects()->PictureDelete(directName.c_str());
    }
    page->Close();
    byPage->SetSource(nullptr);
    byPage->SetDest(nullptr);
    page->Objects()->PictureDelete(byPageName.c_str());
}

}  // namespace pagehost
