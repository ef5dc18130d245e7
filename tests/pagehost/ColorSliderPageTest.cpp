// The colour-slider pages (RGB colour, colour correction, exposure
// correction, image enhancement) in the test host: each opens at its size,
// a step of a row reaches the connected filter under the row's key, and the
// RGB page looks as reviewed when shown and after a drag of its red knob,
// its filter computing as a filter given the page's text.
#include <gtest/gtest.h>

#include <string>

#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "tests/pagehost/PageHost.h"
#include "tests/pagehost/PageInHost.h"
#include "tests/pagehost/SliderPagesLooks.h"

namespace {

using pagehost::FilterSet;
using pagehost::Host;
using pagehost::ParametersOf;

class ColorSliderPageInHost : public pagehost::PageInHost {};

TEST_F(ColorSliderPageInHost, EachPageOpensAtItsSizeAndAStepSendsItsRowsKey) {
    struct Case {
        const char* filter;
        const char* plus;  // the green row's plus button
        const char* sent;
    };
    for (const Case& c :
         {Case{"RGBColor", "color_bu_plusgreen", "Green=001"}, Case{"Exposure2", "color_bu_plusgreen", "Green=001"},
          Case{"Exposure", "color_bu_plusgreen", "Green=001"},
          Case{"BrightnessContrast", "color_bu_plusgreen", "Contrast=001"}}) {
        SCOPED_TRACE(c.filter);
        FilterSet filters(*host_);
        IAnimFilterParameter* filter = filters.Make(c.filter);
        auto page = host_->Open(c.filter);
        ASSERT_TRUE(page) << host_->Problem();
        ASSERT_NE(page->EnginePage()->GetScreen(), nullptr);
        EXPECT_EQ(page->EnginePage()->GetScreen()->GetSizeX(), 248);
        EXPECT_EQ(page->EnginePage()->GetScreen()->GetSizeY(), 277);
        page->Connect(filter);
        page->Show();
        EXPECT_EQ(page->EditText("EditTextZahlRed"), "0");
        EXPECT_EQ(page->GroupX("DragGroupSliderRed"), 0) << "0 stands in the middle";
        ASSERT_TRUE(page->ClickButton(c.plus));
        EXPECT_EQ(page->EditText("EditTextZahlGreen"), "1");
        EXPECT_NE(ParametersOf(filter).find(c.sent), std::string::npos) << ParametersOf(filter);
        page->Close();
    }
}

TEST_F(ColorSliderPageInHost, TheRgbPageLooksAsReviewedShownAndAfterADrag) {
    pagehost::CheckLooksAndFilterPicture(
        *host_, {"RGBColor",
                 248,
                 277,
                 "ButtonSliderRed",
                 30,
                 "color-shown.png",
                 "color-dragged.png",
                 {{"Red", "EditTextZahlRed"}, {"Green", "EditTextZahlGreen"}, {"Blue", "EditTextZahlBlue"}},
                 ","});
}

}  // namespace
