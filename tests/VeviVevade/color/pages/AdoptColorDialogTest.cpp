// The colour pages' own texts on a recording host page: the swatch filter's
// text, the packed colour, the colour keys read from a text, the page's
// parameter text (as a drag hands it out), the duotone page's selector and
// the context help.  What travels through the real engine and picker is in
// tests/pagehost (AdoptColorPageTest, DuoColorPageTest).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Platform/kernel/Resources.h"
#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/framework/FilterObjectSeams.h"
#include "VeviVevade/color/pageframework/ColorPicker.h"
#include "VeviVevade/color/pageframework/ColorSwatch.h"
#include "VeviVevade/color/pages/ColorAdoptionDialog.h"
#include "tests/VeviVevade/color/pages/PageHostDouble.h"
#include "tests/VeviVevade/color/pages/PageTestSupport.h"
#include "tests/VeviVevade/support/FilterLibraryModule.h"

namespace {

using pagetest::LendServerResource;
using pagetest::PageHostDouble;

// The expected values are (page colour - source) * 100 / 255, cut towards zero; the row whose text
// is all zeros shows the source to be red 0, green 36, blue 255. Black gives green -36 * 100 / 255
// = -14.1, so -14, where rounding down would give -15. White gives green 219 * 100 / 255 = 85.9,
// so 85.
TEST(ColorSwatchText, ShiftsTheSourceColourToThePagesColourInTruncatedPercent) {
    struct Case {
        PageColor color;
        const char* text;
    };
    for (const Case& c :
         {Case{{0, 0, 0}, "Blue=-100, Red=0, Green=-14"}, Case{{180, 180, 180}, "Blue=-29, Red=70, Green=56"},
          Case{{255, 255, 255}, "Blue=0, Red=100, Green=85"}, Case{{0, 36, 255}, "Blue=0, Red=0, Green=0"},
          Case{{200, 50, 10}, "Blue=-96, Red=78, Green=5"}})
        EXPECT_EQ(ColorSwatch::SwatchText(c.color), c.text);
}

// Red takes the highest of the three bytes, the reverse of a Windows COLORREF, so the two must not
// be mixed without swapping red and blue.
TEST(PackedColor, IsRedGreenBlueInTheLowThreeBytes) {
    EXPECT_EQ((PageColor{0x10, 0x20, 0x30}).Packed(), 0x00102030u);
    EXPECT_EQ(PageColor::Unpack(0xFF102030u), (PageColor{0x10, 0x20, 0x30})) << "the top byte is ignored";
}

// The first place where the key's letters stand wins, even inside a longer key: "Red" finds the 5
// of "ColorRed=5,Red=7". The number is then cut to a byte, so 300 becomes 300 - 256 = 44 and -1
// becomes 255. A missing key, a value that is no number and one too large for an int all count as
// not found.
TEST(ColorKeys, AreFoundAsPlainSubstringsAndKeepTheirLowByte) {
    struct Case {
        const char* text;
        const char* key;
        bool found;
        int value;
    };
    for (const Case& c :
         {Case{"Red=300", "Red", true, 44}, Case{"Red=-1", "Red", true, 255}, Case{"ColorRed=5,Red=7", "Red", true, 5},
          Case{"Red2=9,ColorRed=4", "Red2", true, 9}, Case{"ColorRed=4", "Red2", false, 0},
          Case{"Red=x", "Red", false, 0}, Case{"Green=1", "Red", false, 0}, Case{"Red=99999999999", "Red", false, 0}}) {
        // Starts at 0, the value the rows that find nothing expect to see still there.
        uint8_t component = 0;
        EXPECT_EQ(ReadColorComponent(c.text, c.key, &component), c.found) << c.text;
        EXPECT_EQ(component, c.value) << c.text;
    }
}

class ColorPage : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes gtest skip the test's body, so no page is made without the
        // resource.
        ASSERT_TRUE(LendServerResource());
        host.strings["HLP_COLORIZE"] = "Colorize help";
    }
    // A page as its filter makes it, linked to the double and shown.
    IAnimFilterDialog* Open(const char* filterName) {
        const FilterCatalogueEntry* entry = FindCatalogueEntryByName(filterName);
        EXPECT_NE(entry, nullptr);
        IAnimFilterDialog* dialog = nullptr;
        EXPECT_EQ(CreateFilterDialogObject(*entry, entry->versionedProgId, IID_IAnimFilterDialog,
                                           reinterpret_cast<void**>(&dialog)),
                  S_OK);
        IAnimLinkable* linkable = nullptr;
        dialog->QueryInterface(IID_IAnimLinkable, reinterpret_cast<void**>(&linkable));
        LONG result = 0;
        // Linking comes before Show, so the page already knows its host when it is shown. The
        // caller gets the page's reference and must close and release it while the host still
        // lives.
        linkable->Link(host.GetUnknown(), &result);
        linkable->Release();
        dialog->Show(0, 0);
        return dialog;
    }
    // The parameter text the page hands out with a drag.
    std::string Dragged() {
        // Emptied first, so a drag that hands out nothing cannot return the text of an earlier
        // one. The parameter text is the third of the three formats; with another count the result
        // is empty and the comparison fails.
        host.draggedFormats.clear();
        host.Call("ButtonTopDrag");
        return host.draggedFormats.size() == 3 ? host.draggedFormats[2] : "";
    }
    bool Receive(UINT message, intptr_t data) {
        IAnimMessageStruct event;
        event.message = message;
        event.data = data;
        bool handled = false;
        // The event goes straight to the receiver the page registered, in place of the picker, and
        // the result tells whether the page took it.
        host.receiver->ReceiveEvent(reinterpret_cast<COEvent*>(&event), &handled);
        return handled;
    }

    PageHostDouble host;
};

TEST_F(ColorPage, TheColourAdoptionTextsCarryTheColourKeysThenTheSlider) {
    IAnimFilterDialog* page = Open("AdoptColor");
    EXPECT_EQ(Dragged(), "ColorBlue=0,ColorGreen=0,ColorRed=0,Intensity=100");
    // 0x0A141E is red 10, green 20, blue 30; the text lists them the other way round, blue first.
    EXPECT_TRUE(Receive(ColorPickerEvent::kColorChanged, 0x000A141E));
    EXPECT_EQ(Dragged(), "ColorBlue=30,ColorGreen=20,ColorRed=10,Intensity=100");
    page->Close();
    page->Release();

    // The first page is closed and released by now, so the same host can serve the second one.
    page = Open("ImgBg");
    EXPECT_EQ(Dragged(), "Blue=180,Green=180,Red=180,Transparency=000");
    page->Close();
    page->Release();
}

TEST_F(ColorPage, TheColorizeHelpIsCutToTheCallersBuffer) {
    IAnimFilterDialog* page = Open("AdoptColor");
    // Eight bytes hold seven letters and the terminating zero, hence "Coloriz".
    char help[8] = {};
    EXPECT_EQ(host.Call("GetContexthelp", nullptr, help, sizeof help), 0);
    EXPECT_STREQ(help, "Coloriz");
    page->Close();
    page->Release();
}

TEST_F(ColorPage, TheDuotoneTextAndItsSelectorPickingNeitherThenTheBrightColour) {
    IAnimFilterDialog* page = Open("DuoColor");
    EXPECT_EQ(Dragged(), "ColorBlue=0,ColorGreen=0,ColorRed=0,Blue2=255,Green2=255,Red2=255,Intensity=100");
    // A value that neither colour of the page has, so that any write by the page would show.
    uint32_t asked = 0xABCDEF;
    EXPECT_TRUE(Receive(ColorPickerEvent::kAskColor, reinterpret_cast<intptr_t>(&asked)));
    EXPECT_EQ(asked, 0xABCDEFu);
    EXPECT_TRUE(Receive(ColorPickerEvent::kAskColor, 0)) << "no data: nothing written, handled";
    // Picks the second colour and brings in the picker: from here on a question is answered with
    // Blue2, Green2, Red2 (all 255), and a change goes into these while the first colour stays 0.
    host.Call("ButtonColor2");
    EXPECT_TRUE(host.subscribed.count("DuoColorDialog") && host.subscribed.count("DuoColorDialog2") &&
                host.subscribed.count("FarbwahlAufrufer"));
    EXPECT_TRUE(Receive(ColorPickerEvent::kAskColor, reinterpret_cast<intptr_t>(&asked)));
    EXPECT_EQ(asked, 0x00FFFFFFu);
    EXPECT_TRUE(Receive(ColorPickerEvent::kColorChanged, 0x00102030));
    EXPECT_EQ(Dragged(), "ColorBlue=0,ColorGreen=0,ColorRed=0,Blue2=48,Green2=32,Red2=16,Intensity=100");
    // Closes the page as its button does and takes back the three subscriptions, so only the
    // release is left to do.
    host.Call("ButtonClose");
    EXPECT_FALSE(host.subscribed.count("DuoColorDialog") || host.subscribed.count("DuoColorDialog2") ||
                 host.subscribed.count("FarbwahlAufrufer"));
    page->Release();
}

// The engine's page component always answers its dispatcher interface:
// only the double can leave it out.
TEST_F(ColorPage, WithoutTheDispatcherInterfaceThePickerButtonsDoNothingAndCloseStillCloses) {
    // Must be set before Open, since the page is linked to the host in there.
    host.answersDispatcher = false;
    IAnimFilterDialog* page = Open("AdoptColor");
    EXPECT_EQ(host.Call("ButtonColor"), -1) << "not shown: no runnable takes the call";
    IAnimRunnable* runnable = nullptr;
    page->QueryInterface(IID_IAnimRunnable, reinterpret_cast<void**>(&runnable));
    // Not 0, so that the 0 expected at the end must have been written by a call.
    int status = -1;
    EXPECT_EQ(runnable->CallFunction("ButtonColor", nullptr, nullptr, 0, &status), S_OK);
    EXPECT_EQ(runnable->CallFunction("ButtonClose", nullptr, nullptr, 0, &status), S_OK);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(host.subscribed.empty());
    runnable->Release();
    page->Release();
}

}  // namespace
