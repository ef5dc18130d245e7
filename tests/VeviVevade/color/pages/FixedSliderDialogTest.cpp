// The fixed-slider tone pages (colour tuning, exposure optimisation) on a
// recording host page: their texts, what they switch and write when shown
// and hidden, context help, and which calls reach what.  Their travel
// through the real engine is in tests/pagehost.
#include <gtest/gtest.h>

#include <string>

#include "VeviVevade/color/pages/FarbEqualizerDialog.h"
#include "VeviVevade/color/pages/OptimizeDialog.h"
#include "tests/VeviVevade/color/pages/SliderPageProbe.h"

namespace {

using pagetest::PageHostDouble;
using FixedSliderProbe = pagetest::SliderPageProbe<CFixedSliderDialog>;

// Drives two pages built from one fixed-slider dialog class, each set apart by the description
// passed to the probe. Values enter as parameter text or from a connected filter and are read back
// through Text, while button calls go the other way and end in the filter's parameters. What the
// page shows is checked in the host's records before and after closing.
class FixedSliderPages : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pagetest::LendServerResource()); }
    PageHostDouble host;
};

TEST_F(FixedSliderPages, ColourTuningWritesSixEntriesAndClosesOnlyOnItsCloseCall) {
    auto* page = new FixedSliderProbe("QVFilter.ColorTuning.1", host, CColorTuningDialog::Page());
    int width = 0;
    int height = 0;
    page->GetPageSize(&width, &height);
    EXPECT_EQ(width * 1000 + height, 220 * 1000 + 305);
    page->Show(0, 0);
    EXPECT_EQ(page->Text(1024), "SatR=000,SatY=000,SatG=000,SatC=000,SatB=000,SatM=000");
    // 20 bytes hold 19 characters. Two entries and their comma take 17, a third would need 26, and
    // the two places left are filled with separators.
    EXPECT_EQ(page->Text(20), "SatR=000,SatY=000,,") << "whole entries, then commas";
    EXPECT_EQ(host.texts["fe_tx_Header"], "IDS_FARBEQUALIZER_HEADER");
    EXPECT_EQ(host.objects.count("fe_ob_dialog"), 1u);
    EXPECT_EQ(host.buttons.count("fe_bu_close"), 1u);
    page->SetParameters("SatB=-50,SatR=12");
    EXPECT_EQ(page->Text(1024), "SatR=012,SatY=000,SatG=000,SatC=000,SatB=-050,SatM=000");

    // The marker shows that this page leaves the answer buffer alone, unlike the optimisation
    // page, which writes its help there.
    char help[16] = "untouched";
    host.Call("GetContexthelp", nullptr, help, sizeof help);
    EXPECT_STREQ(help, "untouched") << "its script asks the host's help itself";
    host.Call("fe_bu_red");
    EXPECT_EQ(host.buttons.count("fe_bu_red"), 1u) << "a slider's own name does not close";
    // Closing clears the sliders, the header and the value texts, and reports kClosed, so no
    // separate Close is needed before Drop.
    host.Call("ButtonClose");
    EXPECT_EQ(host.buttons.count("fe_bu_red"), 0u);
    EXPECT_EQ(host.buttons.count("fe_bu_close"), 0u);
    EXPECT_EQ(host.texts["fe_tx_Header"], "");
    EXPECT_EQ(host.texts["fe_etx_magenta"], "");
    EXPECT_EQ(host.Messages().back(), FilterDialogEvent::kClosed);
    page->Drop();
}

TEST_F(FixedSliderPages, OptimisationLabelsItsRowsAnswersItsHelpAndSendsItsKeys) {
    host.strings["HLP_OPT"] = "optimisation help";
    auto* page = new FixedSliderProbe("QVFilter.Optimize.1", host, COptimizeDialog::Page());
    IAnimFilterParameter* filter = pagetest::MakeFilter("Optimize", "Slider3=-40");
    ASSERT_NE(filter, nullptr);
    // Connected before Show, so that showing the page takes over the filter's -40. The other three
    // rows start at 0.
    page->Connect(filter);
    page->Show(0, 0);
    EXPECT_EQ(page->Text(1024), "Slider1=000,Slider2=000,Slider3=-040,Slider4=000") << "the filter's values loaded";
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(host.texts["TextSlider" + std::to_string(i)], "IDS_OPT_SLIDER" + std::to_string(i));
    char help[64] = {};
    EXPECT_EQ(host.Call("GetContexthelp", nullptr, help, sizeof help), 0);
    EXPECT_STREQ(help, "optimisation help");
    // Down and click form one press, which raises row 4 from 0 to 1 and sends it to the filter.
    host.Call("bu_slider4plus_dwnrep");
    host.Call("bu_slider4plus_clk");
    EXPECT_NE(pagetest::ParametersOf(filter).find("Slider4=001"), std::string::npos) << pagetest::ParametersOf(filter);
    page->Close();
    EXPECT_EQ(host.texts["TextSlider2"], "");
    EXPECT_EQ(host.texts["TextZahlSlider2"], "");
    page->Drop();
    filter->Release();
}

}  // namespace
