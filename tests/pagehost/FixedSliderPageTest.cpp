// The fixed-slider tone pages (colour tuning, exposure optimisation) in the
// test host: the colour-tuning page closes from its own close button, a
// slider's name reaches only that slider, the optimisation page answers the
// host's help text, and both look as reviewed when shown and after a drag,
// their filters computing as filters given the page's text.
#include <gtest/gtest.h>

#include <string>

#include "tests/pagehost/PageHost.h"
#include "tests/pagehost/PageInHost.h"
#include "tests/pagehost/SliderPagesLooks.h"

namespace {

using pagehost::FilterSet;
using pagehost::Host;
using pagehost::ParametersOf;
using E = std::vector<UINT>;

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class FixedSliderPageInHost : public pagehost::PageInHost {};

// Only SatG is given to the filter, so the other five values must read 000 at the end. A slider
// name that reached a neighbour, or closed the page, would show up in the text or in the close
// button's state.
TEST_F(FixedSliderPageInHost, ColourTuningClosesFromItsOwnButtonAndASliderNameReachesOnlyItsSlider) {
    FilterSet filters(*host_);
    IAnimFilterParameter* filter = filters.Make("ColorTuning", "SatG=-30");
    auto page = host_->Open("ColorTuning");
    ASSERT_TRUE(page) << host_->Problem();
    page->Connect(filter);
    page->Show();
    // The page takes the value from the connected filter: SatG=-30 appears as -30 here, while the
    // filter's own text pads it to -030.
    EXPECT_EQ(page->EditText("fe_ed_green"), "-30");
    // The marker text shows whether the call wrote into the buffer; an empty buffer could not tell
    // "not written" from "written empty".
    char help[64] = "untouched";
    page->Call("GetContexthelp", nullptr, help, sizeof help);
    EXPECT_STREQ(help, "untouched") << "its script asks the host itself";
    // From here on the host's list holds only what the slider call and the close button cause.
    host_->events.clear();
    page->Call("fe_bu_red");
    page->Turns(2);
    // StateSet gives 0 while the page's objects are shown and -1 once they are hidden, which the
    // check after the click relies on.
    EXPECT_EQ(page->StateSet("fe_bu_close"), 0) << "still shown";
    EXPECT_EQ(ParametersOf(filter), "SatR=000,SatY=000,SatG=-030,SatC=000,SatB=000,SatM=000");
    ASSERT_TRUE(page->ClickButton("fe_bu_close"));
    EXPECT_EQ(host_->Messages().back(), FilterDialogEvent::kClosed);
    EXPECT_EQ(page->StateSet("fe_bu_red"), -1) << "the page hid its objects";
    // The close button has already closed the page, so the test just lets go of it instead of
    // calling Close as the others do.
    page.reset();
}

TEST_F(FixedSliderPageInHost, OptimisationAnswersTheHostsHelpText) {
    auto page = host_->Open("Optimize");
    ASSERT_TRUE(page) << host_->Problem();
    page->Show();
    char help[256] = {};
    // Unlike the colour-tuning page, this one writes its text into the caller's buffer and returns
    // 0.
    EXPECT_EQ(page->Call("GetContexthelp", nullptr, help, sizeof help), 0);
    EXPECT_STREQ(help, "Exposure optimisation: exposure, contrast and saturation.");
    page->Close();
}

TEST_F(FixedSliderPageInHost, EachPageLooksAsReviewedShownAndAfterADrag) {
    // The pairs tie each key of the filter text to the edit field showing its value, such as SatG
    // to "fe_ed_green". A new slider needs its pair here, in the order in which the filter writes
    // its keys.
    pagehost::CheckLooksAndFilterPicture(*host_, {"ColorTuning",
                                                  220,
                                                  305,
                                                  "fe_bu_yellow",
                                                  40,
                                                  "fe-shown.png",
                                                  "fe-dragged.png",
                                                  {{"SatR", "fe_ed_red"},
                                                   {"SatY", "fe_ed_yellow"},
                                                   {"SatG", "fe_ed_green"},
                                                   {"SatC", "fe_ed_cyan"},
                                                   {"SatB", "fe_ed_blue"},
                                                   {"SatM", "fe_ed_magenta"}},
                                                  ","});
    // The same check with four sliders; here the keys and the edit fields share the slider's
    // number, so Slider3 belongs to "EditTextZahlSlider3".
    pagehost::CheckLooksAndFilterPicture(*host_, {"Optimize",
                                                  248,
                                                  311,
                                                  "ButtonSlider3",
                                                  30,
                                                  "opt-shown.png",
                                                  "opt-dragged.png",
                                                  {{"Slider1", "EditTextZahlSlider1"},
                                                   {"Slider2", "EditTextZahlSlider2"},
                                                   {"Slider3", "EditTextZahlSlider3"},
                                                   {"Slider4", "EditTextZahlSlider4"}},
                                                  ","});
}

}  // namespace
