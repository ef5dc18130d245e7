// The colour-adoption pages (colorize, simple backdrop, mask inversion) in
// the test host, with the host's colour picker: swatches computed by the
// private colour filter, the picker's protocol through the real event
// manager, the texts read from connected filters, and the page's pixels.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Interfaces/AnimFilterDialog.h"
#include "Platform/testing/HeadlessWindowTesting.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "tests/pagehost/ColorPageSupport.h"
#include "tests/pagehost/HostColorPicker.h"
#include "tests/pagehost/PageHost.h"
#include "tests/pagehost/PageInHost.h"
#include "tests/pagehost/ReviewedPixels.h"
#include "tests/support/Pictures.h"

namespace {

using pagehost::Host;
using pagehost::HostColorPicker;
using pagehost::ParametersOf;
using Filters = pagehost::FilterSet;
using colorpages::SwatchPixel;
using pagehost::kBegin;
using pagehost::kEnd;
using E = std::vector<UINT>;

// Message numbers the tests expect in the picker's recorded requests: kOpen after the page's
// colour button, kClose after its close button.
constexpr UINT kOpen = 59985;
constexpr UINT kClose = 59986;

// Adds nothing to the base fixture, which supplies host_; it gives these tests a suite name of
// their own.
class ColorAdoptionInHost : public pagehost::PageInHost {};

// One row per page. The tests loop over the rows, so a behaviour common to the pages is written
// once and the differences sit in the data.
struct PageCase {
    // Serves both as the name the page is opened by and as the name of the filter made for it.
    const char* filter;
    const char* swatch;      // the swatch's filtered picture
    const char* dispatcher;  // the page's own colour dispatcher
    const char* swatchText;  // what the swatch filter gets for the start colour
    colorpages::Bgr shown;   // and what it shows
    // Whether a pick makes the page post a refresh to the picker; it becomes an expected count of
    // 1 or 0.
    bool postsRefresh;
};

// In the swatch texts Red is the channel as a percentage of 255 with the fraction dropped, and
// Blue is that percentage less 100. The start grey of ImgBg is 180 in each channel: 180 * 100 /
// 255 is 70.6, which gives Red=70 and Blue=-29.
const PageCase kAdoptionPages[] = {
    {"AdoptColor", "adoptcolor_FarbfeldPicture", "AdoptColorDialog", "Blue=-100, Red=0, Green=-14", {0, 1, 0}, true},
    {"ImgBg", "imgbg_FarbfeldPicture", "ImgBgDialog", "Blue=-29, Red=70, Green=56", {182, 178, 178}, false},
    {"InvertMask",
     "invertmask_FarbfeldPicture",
     "InvertMaskDialog",
     "Blue=0, Red=100, Green=85",
     {255, 252, 255},
     false},
};

TEST_F(ColorAdoptionInHost, EachPageShowsItsStartColourThroughItsSwatchFilter) {
    for (const PageCase& c : kAdoptionPages) {
        // Adds the filter's name to failure messages, which would otherwise not tell which row of
        // the loop failed.
        SCOPED_TRACE(c.filter);
        auto page = host_->Open(c.filter);
        ASSERT_TRUE(page) << host_->Problem();
        EXPECT_EQ(page->EnginePage()->GetScreen()->GetSizeX(), 228);
        EXPECT_EQ(page->EnginePage()->GetScreen()->GetSizeY(), 137);
        // The size is checked before Show, the swatch after it, because the swatch picture belongs
        // to the shown page.
        page->Show();
        EXPECT_EQ(SwatchPixel(*host_, c.swatch), c.shown);
        EXPECT_TRUE(colorpages::SwatchIsFilterGiven(*page, *host_, c.swatch, c.swatchText, "adoptcolor_farbfeld"));
        page->Close();
        EXPECT_TRUE(SwatchPixel(*host_, c.swatch).missing) << "the swatch picture goes with the hidden page";
    }
}

// Three stages: a picker already open when the page is shown, the same page shown again with a
// closed picker, and a fresh page that was given no colour. Each plays the colour the page should
// already hold, so the pick itself brings no new one.
TEST_F(ColorAdoptionInHost, AnOpenPickerGivesItsColourAtShowAndOneThatDoesNotAnswerLeavesThePagesOwn) {
    auto page = host_->Open("AdoptColor");
    ASSERT_TRUE(page) << host_->Problem();
    {
        HostColorPicker picker(*page);
        // The colour must be in place before Show, since that is when the page asks the picker,
        // once.
        picker.color = 0x00102030;
        picker.Open(0);
        page->Show();
        EXPECT_EQ(picker.asks, 1);
        page->Call("ButtonColor");
        const HostColorPicker::Pick pick = picker.Play(0x00102030);
        EXPECT_EQ(pick.answered, 0x00102030u) << "taken over and kept while no filter is connected";
        EXPECT_NE(pick.changed, 0) << "the same colour: handled";
        // In these values red is the high byte, green the middle and blue the low one: 0x10 is 16,
        // or 6 percent, and 0x30 is 48, or 18.8 percent less 100, which gives -81.
        EXPECT_TRUE(colorpages::SwatchIsFilterGiven(*page, *host_, "adoptcolor_FarbfeldPicture",
                                                    "Blue=-81, Red=6, Green=-1", "adoptcolor_farbfeld"));
        page->Close();
    }
    {
        HostColorPicker picker(*page);  // closed: "FarbWahlDialog" has no receiver
        page->Show();
        page->Call("ButtonColor");
        EXPECT_EQ(picker.Play(0x00102030).answered, 0x00102030u) << "the page's colour outlives hiding";
        page->Close();
    }
    // The pickers made for this page went with their blocks, so none refers to it any longer.
    page.reset();
    auto fresh = host_->Open("ImgBg");
    ASSERT_TRUE(fresh) << host_->Problem();
    HostColorPicker picker(*fresh);
    fresh->Show();
    fresh->Call("ButtonColor");
    EXPECT_EQ(picker.Play(0x00B4B4B4).answered, 0x00B4B4B4u);
    fresh->Close();
}

TEST_F(ColorAdoptionInHost, TheColourButtonOpensThePickerForThePagesDispatcherAgainOnASecondClick) {
    auto page = host_->Open("AdoptColor");
    ASSERT_TRUE(page) << host_->Problem();
    // Declared after the page it refers to, so it is destroyed before the page.
    HostColorPicker picker(*page);
    page->Show();
    ASSERT_TRUE(page->ClickButton("ButtonColor"));
    const LONG own = picker.Id("AdoptColorDialog");
    EXPECT_NE(own, 0);
    EXPECT_NE(picker.Id("FarbwahlAufrufer"), 0);
    ASSERT_EQ(picker.requests.size(), 1u);
    EXPECT_EQ(picker.requests[0].message, kOpen);
    EXPECT_EQ(picker.requests[0].dispatcher, own);
    EXPECT_TRUE(picker.IsOpen());
    // The picker is still open here; the second click must send a full request again, for the same
    // dispatcher.
    ASSERT_TRUE(page->ClickButton("ButtonColor"));
    ASSERT_EQ(picker.requests.size(), 2u);
    EXPECT_EQ(picker.requests[1].message, kOpen);
    EXPECT_EQ(picker.requests[1].dispatcher, own);
    page->Close();
}

TEST_F(ColorAdoptionInHost, APickSendsTheThreeKeysRecomputesTheSwatchAndOnlyColorizePostsARefresh) {
    for (const PageCase& c : kAdoptionPages) {
        SCOPED_TRACE(c.filter);
        Filters filters(*host_);
        IAnimFilterParameter* filter = filters.Make(c.filter);
        auto page = host_->Open(c.filter);
        ASSERT_TRUE(page) << host_->Problem();
        HostColorPicker picker(*page);
        page->Connect(filter);
        page->Show();
        page->Call("ButtonColor");
        // Drops what opening, connecting and showing recorded, so that the list checked below
        // holds the messages of the pick alone.
        host_->events.clear();
        const HostColorPicker::Pick pick = picker.Play(0x00C8320A);  // (200, 50, 10)
        EXPECT_TRUE(pick.begun != 0 && pick.asked != 0 && pick.changed != 0 && pick.ended != 0);
        EXPECT_EQ(host_->Messages(), (E{kBegin, kEnd}));
        // The colorize page writes its keys with the prefix "Color", the other two without it. The
        // values are padded to three digits, so 50 is sent as 050.
        const bool colorize = std::string(c.filter) == "AdoptColor";
        for (const char* key : {colorize ? "ColorRed=200" : "Red=200", colorize ? "ColorGreen=050" : "Green=050",
                                colorize ? "ColorBlue=010" : "Blue=010"})
            EXPECT_NE(ParametersOf(filter).find(key), std::string::npos) << ParametersOf(filter);
        EXPECT_TRUE(colorpages::SwatchIsFilterGiven(*page, *host_, c.swatch, "Blue=-96, Red=78, Green=5",
                                                    "adoptcolor_farbfeld"));
        // Order is blue, green, red. The result is close to the picked 10, 50, 200 but not equal,
        // because the swatch filter is given whole percentages.
        EXPECT_EQ(SwatchPixel(*host_, c.swatch), (colorpages::Bgr{11, 48, 198}));
        page->Turns(1);  // delivers what was posted
        EXPECT_EQ(picker.refreshes, c.postsRefresh ? 1 : 0);

        // The same colour again: handled, nothing sent, nothing posted.
        filter->SetParameters(std::string(c.filter) == "AdoptColor" ? "ColorRed=1" : "Red=1", 1);
        // Red was just set to 1 behind the page's back. If the page sent its keys again, red would
        // return to 200 and the text would differ from this copy.
        const std::string before = ParametersOf(filter);
        EXPECT_NE(picker.SendChanged(0x00C8320A, picker.OpenedFor()), 0);
        page->Turns(1);
        EXPECT_EQ(ParametersOf(filter), before);
        // The count runs on from the first pick, so an unchanged number means no second refresh.
        EXPECT_EQ(picker.refreshes, c.postsRefresh ? 1 : 0);
        page->Close();
    }
}

TEST_F(ColorAdoptionInHost, TheColourEventsTakeTheLowWordAndANullAskIsStillHandled) {
    auto page = host_->Open("AdoptColor");
    ASSERT_TRUE(page) << host_->Problem();
    HostColorPicker picker(*page);
    page->Show();
    page->Call("ButtonColor");
    const LONG own = picker.OpenedFor();
    EXPECT_NE(picker.SendAsk(nullptr, own), 0);
    // Only a 64-bit intptr_t has room for bits above the colour. The value sent is 0x7F00405060,
    // whose low 32 bits are 0x00405060, the colour the page must answer with.
    if constexpr (sizeof(intptr_t) > 4) {
        EXPECT_NE(picker.SendChanged(static_cast<intptr_t>(0x7F00000000LL | 0x00405060), own), 0);
        // Starts at 0, so an ask that writes nothing fails the comparison.
        uint32_t asked = 0;
        picker.SendAsk(&asked, own);
        EXPECT_EQ(asked, 0x00405060u);
    }
    page->Close();
}

TEST_F(ColorAdoptionInHost, TheCloseButtonClosesThePickerUnrequestsBothDispatchersAndEndsThePage) {
    auto page = host_->Open("AdoptColor");
    ASSERT_TRUE(page) << host_->Problem();
    HostColorPicker picker(*page);
    page->Show();
    // Read before the click, because closing gives the page's dispatcher up.
    const LONG own = picker.Id("AdoptColorDialog");
    // The close button ends the page by itself, so the test lets go of its reference and does not
    // call Close as the other tests do.
    page->DropReference();
    ASSERT_TRUE(page->ClickButton("ButtonClose"));
    ASSERT_EQ(picker.requests.size(), 1u) << "sent without an open picker too";
    EXPECT_EQ(picker.requests[0].message, kClose);
    EXPECT_EQ(picker.requests[0].dispatcher, own);
    EXPECT_EQ(page->EnginePage()->GetOnButton("ButtonColor"), nullptr) << "the page hid its objects";
}

TEST_F(ColorAdoptionInHost, AfterAPickTheCloseButtonClosesThatPickerAndThePagesDispatcherDeliversNoMore) {
    auto page = host_->Open("AdoptColor");
    ASSERT_TRUE(page) << host_->Problem();
    HostColorPicker picker(*page);
    page->Show();
    page->Call("ButtonColor");
    picker.Play(0x00123456);
    // Kept from before the close, to address the old dispatcher afterwards.
    const LONG opened = picker.OpenedFor();
    page->Call("ButtonClose");
    // The first request is the opening by ButtonColor, the second the closing.
    ASSERT_EQ(picker.requests.size(), 2u);
    EXPECT_EQ(picker.requests[1].message, kClose);
    EXPECT_EQ(picker.requests[1].dispatcher, opened);
    EXPECT_FALSE(picker.IsOpen());
    EXPECT_EQ(picker.Play(0x00FFFFFF, opened).changed, 0) << "nobody subscribes any more";
    page->DropReference();
}

TEST_F(ColorAdoptionInHost, ColourKeysAreReadFromTheFiltersTextsAndATextWithoutThemLeavesColourAndSwatch) {
    Filters filters(*host_);
    // The RGB colour filter keeps 300 as it is: the page keeps the low byte.
    IAnimFilterParameter* colour = filters.Make("RGBColor", "Red=300");
    auto page = host_->Open("ImgBg");
    ASSERT_TRUE(page) << host_->Problem();
    {
        HostColorPicker picker(*page);
        // Connected before Show, so the page has the filter's text to read when it appears.
        page->Connect(colour);
        page->Show();
        page->Call("ButtonColor");
        // 300 is 0x12C; its low byte 0x2C is 44, which stands in the red position of the answer.
        EXPECT_EQ(picker.Play(0x002C0000).answered, 0x002C0000u) << "red 44, green and blue 0";
        page->Close();
    }
    page.reset();

    IAnimFilterParameter* transparency = filters.Make("Transparency", "Transparency=40");
    auto slider = host_->Open("ImgBg");
    ASSERT_TRUE(slider) << host_->Problem();
    HostColorPicker other(*slider);
    slider->Connect(transparency);
    slider->Show();
    // Shows that the page did read this filter, so the unchanged grey below comes from the missing
    // colour keys and not from a missing connection.
    EXPECT_EQ(slider->EditText("EditTextZahlIntensity"), "40");
    slider->Call("ButtonColor");
    EXPECT_EQ(other.Play(0x00B4B4B4).answered, 0x00B4B4B4u) << "the start grey stays";
    EXPECT_TRUE(colorpages::SwatchIsFilterGiven(*slider, *host_, "imgbg_FarbfeldPicture", "Blue=-29, Red=70, Green=56",
                                                "adoptcolor_farbfeld"));
    slider->Close();
}

// Two filters of the same kind work on the same source picture: one gets its colour through the
// page, the other the full text at creation. Equal bytes mean that what the page sends has the
// same effect as that text.
TEST_F(ColorAdoptionInHost, TheColorizePagesFilterComputesAsTheFilterGivenThePagesText) {
    Filters filters(*host_);
    IAnimFilter* byPage = host_->MakeFilter("AdoptColor");
    IAnimFilter* direct = host_->MakeFilter("AdoptColor", "ColorBlue=10,ColorGreen=50,ColorRed=200,Intensity=100");
    ASSERT_TRUE(byPage != nullptr && direct != nullptr);
    IAnimFilterParameter* parameters = nullptr;
    // QueryInterface adds a reference of its own, so parameters is released separately from byPage
    // at the end.
    byPage->QueryInterface(IID_IAnimFilterParameter, reinterpret_cast<void**>(&parameters));
    auto page = host_->Open("AdoptColor");
    ASSERT_TRUE(page) << host_->Problem();
    HostColorPicker picker(*page);
    ASSERT_TRUE(page->FilterPicture(byPage, "pagehost_by_page", "props c"));
    ASSERT_TRUE(page->FilterPicture(direct, "pagehost_direct", "props c"));
    page->Connect(parameters);
    page->Show();
    page->Call("ButtonColor");
    using Clock = std::chrono::steady_clock;
    // The clock covers the one colour event only. The time is printed for information and not
    // checked, so a slow machine cannot fail the test.
    const auto start = Clock::now();
    picker.SendChanged(0x00C8320A, picker.OpenedFor());
    const auto micro = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
    page->Objects()->PictureCalculate("pagehost_by_page");
    page->Objects()->PictureCalculate("pagehost_direct");
    const std::vector<uint8_t> computed = host_->PictureBytes("pagehost_by_page");
    // Guards the comparison that follows, since two empty results would also be equal.
    EXPECT_FALSE(computed.empty());
    EXPECT_TRUE(computed == host_->PictureBytes("pagehost_direct"));
    std::printf("[ figures  ] a picked colour (57395) to the recomputed swatch: %lld us\n",
                static_cast<long long>(micro));
    page->Close();
    // Detaches both filters from their pictures before those are deleted, and releases the filters
    // last.
    for (IAnimFilter* filter : {byPage, direct}) {
        filter->SetSource(nullptr);
        filter->SetDest(nullptr);
    }
    page->Objects()->PictureDelete("pagehost_by_page");
    page->Objects()->PictureDelete("pagehost_direct");
    parameters->Release();
    byPage->Release();
    direct->Release();
}

TEST_F(ColorAdoptionInHost, TheColorizePageLooksAsReviewedShownAndAfterAPick) {
    auto page = host_->Open("AdoptColor");
    ASSERT_TRUE(page) << host_->Problem();
    HostColorPicker picker(*page);
    page->Show();
    // An empty string means a match; any other text is printed by the failed comparison.
    EXPECT_EQ(pagehost::CompareWithReviewed(*page, *host_, 228, 137, "adoptcolor-shown.png"), "");
    page->Call("ButtonColor");
    picker.Play(0x00C8320A);
    // Gives the page time to draw the picked colour before its pixels are compared.
    page->Wait(100);
    EXPECT_EQ(pagehost::ShownAsReviewed(*host_, 228, 137, "adoptcolor-picked.png"), "");
    page->Close();
}

}  // namespace
