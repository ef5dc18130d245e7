// The duotone page in the test host, with the host's colour picker: two
// swatches, the picking selector over the two colour dispatchers, the
// texts read from connected filters, and the page's pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Interfaces/AnimFilterDialog.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "tests/pagehost/ColorPageSupport.h"
#include "tests/pagehost/HostColorPicker.h"
#include "tests/pagehost/PageHost.h"
#include "tests/pagehost/PageInHost.h"
#include "tests/pagehost/ReviewedPixels.h"
#include "tests/support/Pictures.h"

namespace {

using colorpages::Bgr;
using pagehost::Host;
using pagehost::HostColorPicker;
using pagehost::ParametersOf;
using Filters = pagehost::FilterSet;
using colorpages::SwatchPixel;
using E = std::vector<UINT>;

// The picture names of the two swatches. The tests look them up in the host by these names, so a
// pixel can be read without going through the page.
constexpr const char* kDark = "duocolor_FarbfeldPicture";
constexpr const char* kBright = "duocolor_FarbfeldPicture2";
// The filter texts expected behind a fresh page's swatches. They turn the source pictures nearly
// black and white, not exactly: the first test reads (0, 1, 0) and (255, 252, 255) in blue, green,
// red order.
constexpr const char* kBlackText = "Blue=-100, Red=0, Green=-14";
constexpr const char* kWhiteText = "Blue=0, Red=100, Green=85";

class DuoColorInHost : public pagehost::PageInHost {
protected:
    // Supplies the fixture's host, so a test names just the page, the swatch, the expected text
    // and the source picture that text is applied to.
    bool Swatch(pagehost::ShownPage& page, const char* swatch, const char* text, const char* source) {
        return colorpages::SwatchIsFilterGiven(page, *host_, swatch, text, source);
    }
};

// The picker is opened by hand before the page is shown, because it receives colour questions only
// while open. Without that, the count of zero asks would hold even for a page that did ask. Its
// colour is neither black nor white, so an adopted answer would also show in the swatches.
TEST_F(DuoColorInHost, AFreshPageShowsBlackAndWhiteAndAsksNoPickerForItsColour) {
    auto page = host_->Open("DuoColor");
    ASSERT_TRUE(page) << host_->Problem();
    EXPECT_EQ(page->EnginePage()->GetScreen()->GetSizeX(), 231);
    EXPECT_EQ(page->EnginePage()->GetScreen()->GetSizeY(), 217);
    HostColorPicker picker(*page);
    picker.color = 0x00102030;
    picker.Open(0);
    page->Show();
    EXPECT_EQ(picker.asks, 0);
    EXPECT_EQ(page->EditText("EditTextZahlIntensity"), "100");
    EXPECT_EQ(SwatchPixel(*host_, kDark), (Bgr{0, 1, 0}));
    EXPECT_EQ(SwatchPixel(*host_, kBright), (Bgr{255, 252, 255}));
    EXPECT_TRUE(Swatch(*page, kDark, kBlackText, "duocolor_farbfeld1"));
    EXPECT_TRUE(Swatch(*page, kBright, kWhiteText, "duocolor_farbfeld2"));
    page->Close();
    // Closing the page takes both swatch pictures out of the host.
    EXPECT_TRUE(SwatchPixel(*host_, kDark).missing);
    EXPECT_TRUE(SwatchPixel(*host_, kBright).missing);
}

// With no button clicked yet, neither colour is selected for picking. The page must still reply to
// both events with a nonzero value, while the filter text, the swatches and the asker's variable
// stay as they were.
TEST_F(DuoColorInHost, BeforeEitherPickerButtonTheColourEventsChangeNothingAndAreHandled) {
    Filters filters(*host_);
    IAnimFilterParameter* filter = filters.Make("DuoColor");
    auto page = host_->Open("DuoColor");
    ASSERT_TRUE(page) << host_->Problem();
    HostColorPicker picker(*page);
    page->Connect(filter);
    page->Show();
    // Taken after connecting and showing, so that the comparison below covers the two colour
    // events alone.
    const std::string before = ParametersOf(filter);
    // The page receives through every dispatcher it requested.
    const LONG room = picker.Id("RoomChangedEvents");
    // A marker value that is neither swatch's colour, so any write by the page would be noticed.
    uint32_t asked = 0xABCDEF;
    EXPECT_NE(picker.SendAsk(&asked, room), 0);
    EXPECT_EQ(asked, 0xABCDEFu) << "nothing written";
    EXPECT_NE(picker.SendChanged(0x00C8320A, room), 0);
    // A refresh arrives only when the host takes a turn, so the zero count below means something
    // only after one.
    page->Turns(1);
    EXPECT_EQ(ParametersOf(filter), before);
    EXPECT_EQ(picker.refreshes, 0);
    EXPECT_TRUE(Swatch(*page, kDark, kBlackText, "duocolor_farbfeld1"));
    EXPECT_TRUE(Swatch(*page, kBright, kWhiteText, "duocolor_farbfeld2"));
    page->Close();
}

// Runs both buttons in one session, checking after each pick that the other colour kept its value
// in the filter text and in its swatch.
TEST_F(DuoColorInHost, EachPickerButtonHandsOverTheOtherDispatcherAndItsPickChangesOnlyItsColour) {
    Filters filters(*host_);
    IAnimFilterParameter* filter = filters.Make("DuoColor");
    auto page = host_->Open("DuoColor");
    ASSERT_TRUE(page) << host_->Problem();
    HostColorPicker picker(*page);
    page->Connect(filter);
    page->Show();

    ASSERT_TRUE(page->ClickButton("ButtonColor"));
    ASSERT_EQ(picker.requests.size(), 1u);
    EXPECT_EQ(picker.requests[0].message, 59985u);
    // The names run crosswise: the dark colour's button hands over "DuoColorDialog2" and the
    // bright colour's button "DuoColorDialog". Making them look parallel would break the page's
    // contract with the picker.
    EXPECT_EQ(picker.requests[0].dispatcher, picker.Id("DuoColorDialog2"));
    EXPECT_NE(picker.Id("FarbwahlAufrufer"), 0);
    // Drops the messages from connecting and showing, so that the list below holds just the begin
    // and end of this one pick.
    host_->events.clear();
    // The packed colour is red, green, blue from the high byte down: 0xC8, 0x32, 0x0A is 200, 50,
    // 10, which the filter text writes with three digits as 200, 050, 010.
    HostColorPicker::Pick pick = picker.Play(0x00C8320A);
    EXPECT_EQ(pick.answered, 0u) << "the dark colour, black";
    EXPECT_TRUE(pick.begun != 0 && pick.asked != 0 && pick.changed != 0 && pick.ended != 0);
    EXPECT_EQ(host_->Messages(), (E{FilterDialogEvent::kBeginChange, FilterDialogEvent::kEndChange}));
    for (const char* key : {"ColorRed=200", "ColorGreen=050", "ColorBlue=010", "Red2=255", "Green2=255", "Blue2=255"})
        EXPECT_NE(ParametersOf(filter).find(key), std::string::npos) << ParametersOf(filter);
    // The swatch comes from a filter and only approximates the pick: red 200, green 50, blue 10 is
    // shown as 198, 48, 11.
    EXPECT_EQ(SwatchPixel(*host_, kDark), (Bgr{11, 48, 198}));
    EXPECT_TRUE(Swatch(*page, kDark, "Blue=-96, Red=78, Green=5", "duocolor_farbfeld1"));
    EXPECT_TRUE(Swatch(*page, kBright, kWhiteText, "duocolor_farbfeld2"));
    page->Turns(1);
    EXPECT_EQ(picker.refreshes, 1);

    // The picker is still open from the first button, so this click merely points it at another
    // dispatcher.
    ASSERT_TRUE(page->ClickButton("ButtonColor2"));
    ASSERT_EQ(picker.requests.size(), 2u);
    EXPECT_EQ(picker.requests[1].dispatcher, picker.Id("DuoColorDialog"));
    // 0x10, 0x20, 0x30 must arrive as 016, 032, 048 in the second colour's keys, while ColorRed
    // stays at 200 from the first pick.
    pick = picker.Play(0x00102030);
    EXPECT_EQ(pick.answered, 0x00FFFFFFu) << "the bright colour, white";
    for (const char* key : {"ColorRed=200", "Red2=016", "Green2=032", "Blue2=048"})
        EXPECT_NE(ParametersOf(filter).find(key), std::string::npos) << ParametersOf(filter);
    EXPECT_TRUE(Swatch(*page, kDark, "Blue=-96, Red=78, Green=5", "duocolor_farbfeld1"));
    EXPECT_TRUE(Swatch(*page, kBright, "Blue=-81, Red=6, Green=-1", "duocolor_farbfeld2"));
    // The same colour again: nothing sent, nothing posted.
    page->Turns(1);
    // Counted after a turn, so the refresh caused by the pick above is already included.
    const int refreshes = picker.refreshes;
    // Changes the filter behind the page's back. If the page sent its text again for the repeated
    // colour, Red2 would return to 016 and the comparison below would fail.
    filter->SetParameters("Red2=1", 1);
    const std::string before = ParametersOf(filter);
    EXPECT_NE(picker.SendChanged(0x00102030, picker.OpenedFor()), 0);
    page->Turns(1);
    EXPECT_EQ(ParametersOf(filter), before);
    EXPECT_EQ(picker.refreshes, refreshes);
    page->Close();
}

TEST_F(DuoColorInHost, TheCloseButtonClosesThePickerOncePerDispatcher) {
    auto page = host_->Open("DuoColor");
    ASSERT_TRUE(page) << host_->Problem();
    HostColorPicker picker(*page);
    page->Show();
    page->Call("ButtonColor2");
    // Both ids are read while the page is still open, since the sends after closing have to
    // address each dispatcher explicitly.
    const LONG dark = picker.Id("DuoColorDialog");
    const LONG bright = picker.Id("DuoColorDialog2");
    page->DropReference();
    ASSERT_TRUE(page->ClickButton("ButtonClose"));
    // One request to open from ButtonColor2, then two to close: first for "DuoColorDialog", then
    // for "DuoColorDialog2".
    ASSERT_EQ(picker.requests.size(), 3u);
    EXPECT_EQ(picker.requests[1].message, 59986u);
    EXPECT_EQ(picker.requests[1].dispatcher, dark);
    EXPECT_EQ(picker.requests[2].message, 59986u);
    EXPECT_EQ(picker.requests[2].dispatcher, bright);
    // A reply of 0 means no receiver took the event; an open page replies with a nonzero value
    // even when it changes nothing.
    EXPECT_EQ(picker.Play(0x00FFFFFF, dark).changed, 0) << "nobody subscribes any more";
    EXPECT_EQ(picker.Play(0x00FFFFFF, bright).changed, 0);
}

TEST_F(DuoColorInHost, ATextWithOnlyTheDarkKeysLeavesTheBrightColourAndItsSwatch) {
    Filters filters(*host_);
    // The colorize filter's text carries the dark colour's keys alone.
    IAnimFilterParameter* colorize = filters.Make("AdoptColor", "ColorRed=200, ColorGreen=50, ColorBlue=10");
    auto page = host_->Open("DuoColor");
    ASSERT_TRUE(page) << host_->Problem();
    HostColorPicker picker(*page);
    page->Connect(colorize);
    page->Show();
    EXPECT_TRUE(Swatch(*page, kDark, "Blue=-96, Red=78, Green=5", "duocolor_farbfeld1"));
    EXPECT_TRUE(Swatch(*page, kBright, kWhiteText, "duocolor_farbfeld2"));
    page->Call("ButtonColor2");
    // The swatch alone would not prove that the stored colour survived. Play asks before it sends
    // its pick, so the answer is the bright colour the page held until then.
    EXPECT_EQ(picker.Play(0x00FFFFFF).answered, 0x00FFFFFFu);
    page->Close();
}

TEST_F(DuoColorInHost, TheDuotonePageLooksAsReviewedShownAndAfterAPick) {
    auto page = host_->Open("DuoColor");
    ASSERT_TRUE(page) << host_->Problem();
    HostColorPicker picker(*page);
    page->Show();
    EXPECT_EQ(pagehost::CompareWithReviewed(*page, *host_, 231, 217, "duocolor-shown.png"), "");
    // Each button comes directly before its pick, because Play without a dispatcher goes to the
    // one named in the latest open request.
    page->Call("ButtonColor");
    picker.Play(0x00C8320A);
    page->Call("ButtonColor2");
    picker.Play(0x00F0E68C);
    page->Wait(100);
    EXPECT_EQ(pagehost::ShownAsReviewed(*host_, 231, 217, "duocolor-picked.png"), "");
    page->Close();
}

}  // namespace
