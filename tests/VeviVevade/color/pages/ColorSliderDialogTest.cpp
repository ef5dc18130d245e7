// The colour-slider pages (RGB colour, colour correction, exposure
// correction, image enhancement) on a recording host page: their own
// parameter texts and how they fill short buffers, what they switch and
// write when shown and hidden, their keys, help texts and closing.  Their
// travel through the real engine is in tests/pagehost.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "VeviVevade/color/pages/BrightnessContrastDialog.h"
#include "VeviVevade/color/pages/ColorDialog.h"
#include "VeviVevade/color/pages/Exposure2Dialog.h"
#include "VeviVevade/color/pages/ExposureDialog.h"
#include "tests/VeviVevade/color/pages/SliderPageProbe.h"

namespace {

using pagetest::PageHostDouble;
// Checks four pages that share one dialog class and differ in the page description handed to the
// probe, which is why the default base lets tests write the alias with empty brackets. Parameter
// text goes in through SetParameters and comes out through Text with a chosen buffer size. Button
// presses arrive as named host calls and travel on to a connected filter. Show fills the host's
// records and closing empties them again, so the tests compare the records on both sides of it.
template <class Base = CColorSliderDialog>
using ColorSliderProbe = pagetest::SliderPageProbe<Base>;

// The host is new for each test. The test that walks through all four pages makes a further host
// per page, so that nothing recorded for one page can satisfy a check on the next.
class ColorSliderPages : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pagetest::LendServerResource()); }
    PageHostDouble host;
};

TEST_F(ColorSliderPages, TheirTextsCarryTheRowsInOrderWithTheirSeparatorAndFillShortBuffersBySliders) {
    auto* rgb = new ColorSliderProbe<>("QVFilter.RGBColor.1", host, CRGBColorDialog::Page());
    rgb->Show(0, 0);
    // Given in another order than the rows, to show that the text follows the rows and not the
    // input.
    rgb->SetParameters("Blue=100,Red=5,Green=-20");
    EXPECT_EQ(rgb->Text(1024), "Red=005,Green=-020,Blue=100");
    EXPECT_EQ(rgb->Text(0), "<untouched>");
    EXPECT_EQ(rgb->Text(1), "");
    // A value that does not fit is left out whole; the separator stays.
    EXPECT_EQ(rgb->Text(10), "Red=005,,");
    // The full text has 27 characters and needs one more byte for the terminator.
    EXPECT_EQ(rgb->Text(28), "Red=005,Green=-020,Blue=100");
    // One byte less leaves room for 26 characters. Blue would end at 27, so it is dropped whole
    // and the text stops after the 19 characters up to the second comma.
    EXPECT_EQ(rgb->Text(27), "Red=005,Green=-020,");
    rgb->SetParameters("Green=7");
    EXPECT_EQ(rgb->Text(1024), "Red=005,Green=007,Blue=100") << "a missing key leaves its row";
    rgb->Close();
    rgb->Drop();

    auto* enhance = new ColorSliderProbe<>("QVFilter.BrightnessContrast.1", host, CBrightnessContrastDialog::Page());
    enhance->Show(0, 0);
    EXPECT_EQ(enhance->Text(1024), "Brightness=000, Contrast=000, Saturation=000");
    // "Brightness=000" has 14 characters and 16 bytes hold 15. The one place left is too small for
    // the comma and blank, so neither is written; 17 bytes take both.
    EXPECT_EQ(enhance->Text(16), "Brightness=000") << "a two-character separator needs room for two";
    EXPECT_EQ(enhance->Text(17), "Brightness=000, ");
    enhance->Close();
    enhance->Drop();
}

TEST_F(ColorSliderPages, EachMemberShowsItsLabelsAndHelpAndSendsItsKeys) {
    struct Case {
        const ColorSliderPage& page;
        const char* progId;
        const char* filter;
        // The header comes first, then the three rows in the order of the red, green and blue
        // controls.
        const char* labels[4];
        const char* help;
        // The key of the first row. The controls keep their red name on every page, so on the
        // enhancement page the red button changes Brightness.
        const char* redKey;
    };
    for (const Case& c :
         {Case{CRGBColorDialog::Page(),
               "QVFilter.RGBColor.1",
               "RGBColor",
               {"IDS_COLOR_HEADER", "IDS_COLOR_RED", "IDS_COLOR_GREEN", "IDS_COLOR_BLUE"},
               "HLP_COLOR",
               "Red"},
          Case{CExposure2Dialog::Page(),
               "QVFilter.Exposure2.1",
               "Exposure2",
               {"IDS_EXPOSURE2_HEADER", "IDS_EXPOSURE2_RED", "IDS_EXPOSURE2_GREEN", "IDS_EXPOSURE2_BLUE"},
               "HLP_EXPOSURE2",
               "Red"},
          Case{CExposureDialog::Page(),
               "QVFilter.Exposure.1",
               "Exposure",
               {"IDS_EXPOSURE_HEADER", "IDS_EXPOSURE_RED", "IDS_EXPOSURE_GREEN", "IDS_EXPOSURE_BLUE"},
               "HLP_EXPOSURECORRECTION",
               "Red"},
          Case{CBrightnessContrastDialog::Page(),
               "QVFilter.BrightnessContrast.1",
               "BrightnessContrast",
               {"IDS_HUNDK_HEADER", "IDS_HUNDK_BRIGHTNESS", "IDS_HUNDK_CONTRAST", "IDS_HUNDK_SATURATION"},
               "HLP_IMAGE_ENHANCEMENT",
               "Brightness"}}) {
        SCOPED_TRACE(c.progId);
        PageHostDouble page;
        // The text contains the page's own id, so help fetched under another page's key cannot
        // match.
        page.strings[c.help] = std::string("help of ") + c.progId;
        auto* probe = new ColorSliderProbe<>(c.progId, page, c.page);
        int width = 0;
        int height = 0;
        const char* className = nullptr;
        probe->GetPageSize(&width, &height);
        probe->GetPageClassName(&className);
        EXPECT_EQ(width, 248);
        EXPECT_EQ(height, 277);
        EXPECT_STREQ(className, "ColorDialogPage");
        probe->Show(0, 0);
        EXPECT_EQ(page.texts["TextHeader"], c.labels[0]);
        EXPECT_EQ(page.texts["TextRed"], c.labels[1]);
        EXPECT_EQ(page.texts["TextGreen"], c.labels[2]);
        EXPECT_EQ(page.texts["TextBlue"], c.labels[3]);
        // Asked by count because indexing would add an empty entry and hide whether the page ever
        // set it.
        EXPECT_EQ(page.texts.count("TextCyan"), 0u) << "declared, set by none";
        EXPECT_EQ(page.edits["EditTextZahlGreen"], "0");
        EXPECT_EQ(page.subscribed.count("RoomChangedEvents"), 1u);
        char help[64] = {};
        EXPECT_EQ(page.Call("GetContexthelp", nullptr, help, sizeof help), 0);
        EXPECT_EQ(std::string(help), std::string("help of ") + c.progId);

        // The red row's plus button sends the row's key to every filter.
        IAnimFilterParameter* filter = pagetest::MakeFilter(c.filter);
        ASSERT_NE(filter, nullptr);
        probe->Connect(filter);
        // One press is two calls, button down and then click. Together they move the row a single
        // step, from 0 to "=001".
        page.Call("bu_plusred_dwnrep");
        page.Call("bu_plusred_clk");
        EXPECT_NE(pagetest::ParametersOf(filter).find(std::string(c.redKey) + "=001"), std::string::npos)
            << pagetest::ParametersOf(filter);

        probe->Close();
        EXPECT_EQ(page.texts["TextHeader"], "");
        EXPECT_EQ(page.texts["TextGreen"], "");
        EXPECT_EQ(page.texts["TextZahlBlue"], "");
        EXPECT_EQ(page.buttons.count("ButtonTop"), 0u);
        EXPECT_EQ(page.subscribed.count("RoomChangedEvents"), 0u);
        probe->Drop();
        // The page is dropped first, and then the test gives back the reference it got from
        // MakeFilter.
        filter->Release();
    }
}

TEST_F(ColorSliderPages, CloseButtonAndTheClosingBroadcastEndTheShowing) {
    auto* probe = new ColorSliderProbe<>("QVFilter.RGBColor.1", host, CRGBColorDialog::Page());
    probe->Show(0, 0);
    for (CloseBroadcastWords words : {CloseBroadcastWords{0, 2}, CloseBroadcastWords{1, 3}}) {
        IAnimMessageStruct record;
        record.message = FilterDialogEvent::kCloseBroadcast;
        // The record carries the address of the loop variable as an integer, so it is valid just
        // for the event sent in this round.
        record.data = reinterpret_cast<intptr_t>(&words);
        // Starts as true so that the check proves the page itself wrote false.
        bool handled = true;
        probe->ReceiveEvent(reinterpret_cast<COEvent*>(&record), &handled);
        EXPECT_FALSE(handled);
        EXPECT_EQ(host.buttons.count("ButtonSliderRed"), 1u) << "still shown";
    }
    // The named call does the whole closing: the slider button goes and the last message to the
    // host is kClosed. The test therefore drops the page without calling Close.
    host.Call("ButtonClose");
    EXPECT_EQ(host.buttons.count("ButtonSliderRed"), 0u);
    EXPECT_EQ(host.Messages().back(), FilterDialogEvent::kClosed);
    probe->Drop();
}

}  // namespace
