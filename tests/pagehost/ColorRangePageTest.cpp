// The colour-range pages (colour balance, hue/saturation/brightness) in the
// test host: the area chosen through the menu's call stays chosen when the
// page is shown again, with the filter's values of that area in its fields
// and its used mark; both pages look as reviewed when shown and after a
// drag, their filters computing as filters given the page's text.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/pagehost/PageHost.h"
#include "tests/pagehost/PageInHost.h"
#include "tests/pagehost/SliderPagesLooks.h"

namespace {

using pagehost::FilterSet;
using pagehost::Host;
using pagehost::ParametersOf;

class ColorRangePageInHost : public pagehost::PageInHost {};

int Used(pagehost::ShownPage& page, const char* area) {
    int32_t used = -1;
    page.Call("mn_colorarea_used", area, &used, sizeof used);
    return used;
}

TEST_F(ColorRangePageInHost, AChosenAreaStaysChosenWithItsValuesWhenThePageIsShownAgain) {
    FilterSet filters(*host_);
    IAnimFilterParameter* filter = filters.Make("Gamma", "S10=12,S23=30");
    auto page = host_->Open("Gamma");
    ASSERT_TRUE(page) << host_->Problem();
    page->Connect(filter);
    page->Show();
    EXPECT_EQ(page->EditText("EditTextZahlSlider1"), "12");
    EXPECT_EQ(Used(*page, "0"), 0) << "row 1 alone marks nothing";
    EXPECT_EQ(Used(*page, "3"), 1);
    EXPECT_EQ(Used(*page, "7"), 0);
    EXPECT_EQ(page->Call("mn_colorarea_clk", "3"), 0);
    EXPECT_EQ(page->EditText("EditTextZahlSlider2"), "30");
    EXPECT_EQ(page->EditText("EditTextZahlSlider1"), "0");
    char current[64] = {};
    page->Call("mn_colorarea_current", nullptr, current, sizeof current);
    EXPECT_STREQ(current, "ccex_mne_green");
    page->Close();
    page->Show();
    EXPECT_EQ(page->EditText("EditTextZahlSlider2"), "30") << "area 3's sliders, loaded from the filter";
    EXPECT_GT(page->GroupX("DragGroupSliderSlider2"), 0) << "the knob stands at 30";
    EXPECT_EQ(page->GroupX("DragGroupSliderSlider1"), 0);
    ASSERT_TRUE(page->ClickButton("ccex_bu_plusslider5"));
    EXPECT_NE(ParametersOf(filter).find("S53=001"), std::string::npos) << ParametersOf(filter);
    page->Close();
}

TEST_F(ColorRangePageInHost, TheHuePageAnswersItsHelpAndReadsTheAreasOfItsFilter) {
    FilterSet filters(*host_);
    IAnimFilterParameter* filter = filters.Make("HSB", "Hue=10,HueR=20");
    auto page = host_->Open("HSB");
    ASSERT_TRUE(page) << host_->Problem();
    page->Connect(filter);
    page->Show();
    EXPECT_EQ(page->EditText("EditTextZahlHue"), "10");
    char help[256] = {};
    EXPECT_EQ(page->Call("GetContexthelp", nullptr, help, sizeof help), 0);
    EXPECT_STREQ(help, "Hue, saturation, brightness per colour area.");
    page->Call("mn_colorarea_clk", "1");
    EXPECT_EQ(page->EditText("EditTextZahlHue"), "20");
    page->Call("mn_colorarea_clk", "0");
    page->Close();
}

TEST_F(ColorRangePageInHost, EachPageLooksAsReviewedShownAndAfterADrag) {
    std::vector<std::pair<const char*, const char*>> balance;
    static const char* keys[35];
    static char names[35][8];
    for (int area = 0; area < 7; ++area)
        for (int row = 1; row <= 5; ++row) {
            std::snprintf(names[area * 5 + row - 1], sizeof names[0], "S%d%d", row, area);
            keys[area * 5 + row - 1] = names[area * 5 + row - 1];
        }
    // The shown area is 0: its five fields; the other areas stay at 0 and
    // need no entry.
    const char* fields[] = {"EditTextZahlSlider1", "EditTextZahlSlider2", "EditTextZahlSlider3", "EditTextZahlSlider4",
                            "EditTextZahlSlider5"};
    for (int row = 0; row < 5; ++row) balance.push_back({keys[row], fields[row]});
    pagehost::CheckLooksAndFilterPicture(
        *host_, {"Gamma", 235, 365, "ButtonSliderSlider2", 30, "ccex-shown.png", "ccex-dragged.png", balance, ","});
    pagehost::CheckLooksAndFilterPicture(
        *host_, {"HSB",
                 235,
                 257,
                 "ButtonSliderHue",
                 -30,
                 "hsb-shown.png",
                 "hsb-dragged.png",
                 {{"Hue", "EditTextZahlHue"}, {"Sat", "EditTextZahlSaturation"}, {"Bright", "EditTextZahlBrightness"}},
                 ","});
}

}  // namespace
