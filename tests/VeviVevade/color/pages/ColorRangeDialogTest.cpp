// The colour-range pages (colour balance, hue/saturation/brightness) on a
// recording host page: the text of all seven colour areas and how it fills
// short buffers, reading keys area by area, the used mark and the menu's
// calls, choosing an area and keeping it across a new showing.  Their
// travel through the real engine is in tests/pagehost.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "VeviVevade/color/pages/GammaDialog.h"
#include "VeviVevade/color/pages/HsbDialog.h"
#include "tests/VeviVevade/color/pages/SliderPageProbe.h"

namespace {

using pagetest::PageHostDouble;
using pagetest::SliderPageProbe;

// Runs the two pages that split their sliders by colour area against a host double that records
// texts, fields, buttons and objects. A test makes a page with new, shows it, drives it by
// parameter text or by the host's named calls, and then reads the result from the page's text, its
// sliders or the host's records. The colour menu is reached through the mn_colorarea calls, which
// the two helpers wrap. Each test ends with Close before Drop.
class ColorRangePages : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no page is built without the
    // lent resource.
    void SetUp() override { ASSERT_TRUE(pagetest::LendServerResource()); }

    // The integer answer of "mn_colorarea_used" for the text.
    int Used(const char* area) {
        // Starts at a value no test expects, so a call that answers 0 but writes nothing cannot
        // pass for "not used".
        int32_t answer = -1;
        EXPECT_EQ(host.Call("mn_colorarea_used", area, &answer, sizeof answer), 0);
        return answer;
    }
    std::string Current() {
        // Zero-filled, so an answer that was never written reads as an empty name and fails the
        // comparison.
        char name[64] = {};
        EXPECT_EQ(host.Call("mn_colorarea_current", nullptr, name, sizeof name), 0);
        return name;
    }

    PageHostDouble host;
};

// "S10=000,S20=000,...,S56=000" cut after the entry count.
std::string BalanceEntries(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0) text += ",";
        // The first digit is the row from 1, the second the area from 0: entry 7 gives 7 % 5 + 1 =
        // 3 and 7 / 5 = 1, so "S31=000". All 35 entries are seven areas of five rows.
        text += "S" + std::to_string(i % 5 + 1) + std::to_string(i / 5) + "=000";
    }
    return text;
}

TEST_F(ColorRangePages, TheBalanceTextRunsAreaByAreaAndFillsShortBuffersWithWholeEntriesThenCommas) {
    auto* page = new SliderPageProbe<CGammaDialog>("QVFilter.Gamma.1", host);
    page->Show(0, 0);
    EXPECT_EQ(page->Text(1024), BalanceEntries(35));
    // 25 entries of 7 characters and 24 commas make 199 characters, which with the terminator fill
    // 200 bytes exactly.
    EXPECT_EQ(page->Text(200), BalanceEntries(25));
    EXPECT_EQ(BalanceEntries(25).size(), 199u);
    // 202 characters fit. The next entry does not, but separators are still written while there is
    // room, hence three commas after the 199 characters.
    EXPECT_EQ(page->Text(203), BalanceEntries(25) + ",,,");
    EXPECT_EQ(page->Text(0), "<untouched>");
    EXPECT_EQ(page->Text(1), "");

    // The keys come out of order on purpose: the written text keeps its own order. A minus sign is
    // added to the three digits, so an entry can grow to 8 characters.
    page->SetParameters("S23=-45,S14=9,S56=7");
    const std::string text = page->Text(1024);
    EXPECT_NE(text.find("S14=009,S24=000"), std::string::npos);
    EXPECT_NE(text.find("S23=-045,S33=000"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 8), ",S56=007");
    page->Close();
    page->Drop();
}

TEST_F(ColorRangePages, RowOneAloneMarksNoAreaAndNumbersOutsideTheAreasAreIgnored) {
    auto* page = new SliderPageProbe<CGammaDialog>("QVFilter.Gamma.1", host);
    page->Show(0, 0);
    EXPECT_EQ(host.objects.count("ccex_ob_colormenuused"), 0u);
    page->SetParameters("S10=20");
    host.Turn();
    EXPECT_EQ(host.objects.count("ccex_ob_colormenuused"), 0u) << "row 1 does not count";
    EXPECT_EQ(Used("0"), 0);
    page->SetParameters("S20=010");
    host.Turn();
    EXPECT_EQ(host.objects.count("ccex_ob_colormenuused"), 1u);
    EXPECT_EQ(Used("0"), 1);
    EXPECT_EQ(Used("1"), 0);
    // Valid areas run from 0 to 6. These lie just above, just below, hold no number, or exceed 32
    // bits, and each must still get a written 0 rather than leave the -1.
    for (const char* outside : {"7", "-1", "x", "99999999999"}) EXPECT_EQ(Used(outside), 0) << outside;
    EXPECT_EQ(host.Call("mn_colorarea_used", nullptr, nullptr, 0), 0) << "no buffer: answered, nothing written";

    host.Call("mn_colorarea_clk", "9");
    EXPECT_EQ(Current(), "ccex_mne_allcolors") << "ignored";
    EXPECT_EQ(host.objects.count("ccex_ob_allcolorsscala"), 1u);
    page->Close();
    page->Drop();
}

TEST_F(ColorRangePages, AChosenAreaShowsItsSlidersScaleAndLabelsAndSurvivesANewShowing) {
    auto* page = new SliderPageProbe<CGammaDialog>("QVFilter.Gamma.1", host);
    page->Show(0, 0);
    EXPECT_EQ(host.texts["TextSlider1All"], "IDS_CCEX_SLIDER1_ALL");
    EXPECT_EQ(host.texts["TextSlider1AllR"], "IDS_CCEX_SLIDER1_ALL_R");
    EXPECT_EQ(host.texts.count("TextSlider1"), 0u);
    EXPECT_EQ(host.objects.count("ccex_ob_colormenusymbol"), 1u);
    // S43 is row 4 of area 3. The field of row 4 is shared by the areas and still shows area 0, so
    // it stays at 0 until area 3 is chosen below.
    page->SetParameters("S43=30");
    EXPECT_EQ(host.edits["EditTextZahlSlider4"], "0") << "area 3 is hidden";

    host.Call("mn_colorarea_clk", "3");
    EXPECT_EQ(Current(), "ccex_mne_green");
    EXPECT_EQ(host.texts["ccex_tx_colormenutext"], "IDS_CCEX_GREEN");
    EXPECT_EQ(host.objects.count("ccex_ob_greenscala"), 1u);
    EXPECT_EQ(host.objects.count("ccex_ob_allcolorsscala"), 0u);
    EXPECT_EQ(host.texts["TextSlider1"], "IDS_CCEX_SLIDER1");
    EXPECT_EQ(host.texts["TextSlider1All"], "");
    EXPECT_EQ(host.edits["EditTextZahlSlider4"], "30");
    host.Turn();
    EXPECT_EQ(host.objects.count("ccex_ob_colormenuused"), 1u);

    page->Close();
    EXPECT_EQ(host.objects.count("ccex_ob_greenscala"), 0u);
    EXPECT_EQ(host.texts["TextZahlSlider4"], "");
    page->Show(0, 0);
    // The chosen area outlives Close and Show, while the value 30 set before does not.
    EXPECT_EQ(page->GetCurrentArea(), 3);
    EXPECT_EQ(host.objects.count("ccex_ob_greenscala"), 1u);
    EXPECT_EQ(host.texts["ccex_tx_colormenutext"], "IDS_CCEX_ALLCOLORS") << "the name shows all colours";
    EXPECT_EQ(host.texts["TextSlider1"], "IDS_CCEX_SLIDER1");
    // GetSlider takes the row from 0 and then the area, so (3, 3) is S43 and (3, 0) is the same
    // row for all colours, which must stay hidden.
    ASSERT_NE(page->GetSlider(3, 3), nullptr);
    EXPECT_TRUE(page->GetSlider(3, 3)->IsShown());
    EXPECT_FALSE(page->GetSlider(3, 0)->IsShown());
    EXPECT_EQ(page->GetSlider(3, 3)->GetValue(), 0) << "a new showing starts at 0";

    host.Call("mn_colorarea_clk", "0");
    EXPECT_EQ(host.texts["TextSlider1"], "");
    EXPECT_EQ(host.texts["TextSlider1All"], "IDS_CCEX_SLIDER1_ALL");
    page->Close();
    page->Drop();
}

TEST_F(ColorRangePages, TheHuePageReadsEachKeyAtItsFirstPlaceAndShowsNoScaleForAllColours) {
    host.strings["HLP_HSB"] = "hue help";
    auto* page = new SliderPageProbe<CHSBDialog>("QVFilter.HSB.1", host);
    int width = 0;
    int height = 0;
    page->GetPageSize(&width, &height);
    EXPECT_EQ(width * 1000 + height, 235 * 1000 + 257);
    page->Show(0, 0);
    std::string fresh;
    // The order is area by area with all colours first, so the text starts
    // "Hue=000,Sat=000,Bright=000,HueR=000".
    for (const char* suffix : {"", "R", "Y", "G", "C", "B", "M"})
        for (const char* key : {"Hue", "Sat", "Bright"})
            fresh += std::string(fresh.empty() ? "" : ",") + key + suffix + "=000";
    EXPECT_EQ(page->Text(1024), fresh);
    for (const char* area : {"allcolors", "red", "yellow", "green", "cyan", "blue", "magenta"})
        EXPECT_EQ(host.objects.count(std::string("hsb_ob_") + area + "scala"), 0u) << area;
    EXPECT_EQ(host.texts["TextHue"], "IDS_HSB_HUE");
    char help[32] = {};
    host.Call("GetContexthelp", nullptr, help, sizeof help);
    EXPECT_STREQ(help, "hue help");

    page->SetParameters("Hue=10");
    EXPECT_EQ(page->GetSlider(0, 0)->GetValue(), 10);
    EXPECT_EQ(page->GetSlider(0, 1)->GetValue(), 0) << "HueR is a key of its own";
    // A search for "Hue" stops at "HueR", where no number follows, so the later Hue=30 is not
    // reached. In the page's own text the bare key stands before the suffixed ones and is read
    // correctly.
    page->SetParameters("HueR=20,Hue=30");
    EXPECT_EQ(page->GetSlider(0, 0)->GetValue(), 10) << "finds HueR first and reads no number";
    EXPECT_EQ(page->GetSlider(0, 1)->GetValue(), 20);

    page->SetParameters("SatM=5");
    host.Turn();
    EXPECT_EQ(Used("6"), 1);
    // Hue still holds 10 from the first text. It is the first row, which counts here, unlike row 1
    // of the balance page.
    EXPECT_EQ(Used("0"), 1) << "the hue of all colours counts";
    host.Call("mn_colorarea_clk", "1");
    EXPECT_EQ(host.objects.count("hsb_ob_redscala"), 1u);
    EXPECT_EQ(host.texts["hsb_tx_colormenutext"], "IDS_HSB_RED");
    EXPECT_EQ(host.edits["EditTextZahlHue"], "20");
    host.Call("mn_colorarea_clk", "0");
    EXPECT_EQ(host.objects.count("hsb_ob_redscala"), 0u);
    page->Close();
    EXPECT_EQ(host.texts["TextHue"], "");
    page->Drop();
}

}  // namespace
