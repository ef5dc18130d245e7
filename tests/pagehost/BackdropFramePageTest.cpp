// The frame pages in the test host: the scalable backdrop
// ("PasspartoutDialog.Page") and the frosted glass ("SmokedGlassDialog.Page")
// with the host's colour picker: their sizes, texts and swatches at Show,
// a held and released arrow through the engine's repeat, the backdrop's
// mode buttons, the picker protocol, the close broadcast, their looks, and
// a figure: a size release to the picture the passe-partout filter
// computes again.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "Interfaces/AnimFilterDialog.h"
#include "Platform/testing/HeadlessWindowTesting.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "tests/pagehost/ColorPageSupport.h"
#include "tests/pagehost/HostColorPicker.h"
#include "tests/pagehost/PageHost.h"
#include "tests/pagehost/PageInHost.h"
#include "tests/pagehost/RecordingFilter.h"
#include "tests/pagehost/ReviewedPixels.h"

namespace {

using colorpages::SwatchPixel;
using pagehost::HostColorPicker;
using pagehost::kBegin;
using pagehost::kEnd;
using pagehost::SpiedFilter;
using E = std::vector<UINT>;
using S = std::vector<std::string>;

// One row per frame page, so the tests can run the same checks on both. Where the two pages differ
// in more than data, a test compares the row's address with &kGlass or &kBackdrop.
struct FramePage {
    const char* filter;
    int width, height;
    const char* header;
    const char* radiusLabel;  // the radius's label object and text
    const char* radiusText;
    const char* swatch;
    // The picture that SwatchIsFilterGiven hands its reference filter as source; the swatch must
    // equal that filter's result byte for byte.
    const char* source;
    // The three texts used here fit value * 100 / 255, less 100 for blue and 14 for green, cut
    // toward zero: blue 105 gives 41.2 - 100, so -58, and green 180 gives 70.6 - 14, so 56.
    const char* swatchText;  // what the swatch filter gets for the start colour
    // The first pixel of the filtered picture, not the colour itself: the backdrop's text says
    // Blue=105, and the pixel shows 108.
    colorpages::Bgr shown;   // and what it shows
    const char* dispatcher;  // the page's own colour dispatcher
    const char* fresh;       // the page's text with its start values
};

const FramePage kBackdrop{"Passpartout",
                          239,
                          349,
                          "Scalable Backdrop",
                          "TextRadius",
                          "Corner Radius",
                          "passpt_FarbfeldPicture",
                          "passpt_passpfarbfeld",
                          "Blue=-58, Red=0, Green=-14",
                          {108, 1, 0},
                          "PasspartoutDialog",
                          "BordersizeOn=1,Borderhori=1,Borderverti=1,TotalHori=150,TotalVerti=150,Radius=5,Blue=105,"
                          "Green=0,Red=0,Poscorhori=0,Poscorverti=0,Transparency=0"};
const FramePage kGlass{"Rauchglas",
                       239,
                       289,
                       "Smoked Glass",
                       "TextBlur",
                       "Blurring",
                       "rauch_FarbfeldPicture",
                       "smoked_passpfarbfeld",
                       "Blue=-29, Red=70, Green=56",
                       {182, 178, 178},
                       "RauchglasDialog",
                       "BordersizeOn=1,Borderhori=10,Borderverti=10,TotalHori=150,TotalVerti=150,Radius=5,Blue=180,"
                       "Green=180,Red=180,Poscorhori=0,Poscorverti=0,Transparency=0"};

class FramePageInHost : public pagehost::PageInHost {};

// No filter is connected here, so the fields show the page's own start values: the 5 below is the
// Radius=5 of the row's fresh text.
TEST_F(FramePageInHost, EachPageOpensSizedWithItsTextsFieldsAndStartSwatch) {
    for (const FramePage* c : {&kBackdrop, &kGlass}) {
        SCOPED_TRACE(c->filter);
        auto page = host_->Open(c->filter);
        ASSERT_TRUE(page) << host_->Problem();
        ASSERT_NE(page->EnginePage()->GetScreen(), nullptr);
        EXPECT_EQ(page->EnginePage()->GetScreen()->GetSizeX(), c->width);
        EXPECT_EQ(page->EnginePage()->GetScreen()->GetSizeY(), c->height);
        page->Show();
        EXPECT_EQ(Text(*page, "TextHeader"), c->header);
        EXPECT_EQ(Text(*page, c->radiusLabel), c->radiusText);
        EXPECT_EQ(Text(*page, "TextPos"), "Position Offset");
        EXPECT_EQ(page->EditText(c == &kGlass ? "EditTextZahlBlur" : "EditTextZahlRadius"), "5");
        EXPECT_EQ(SwatchPixel(*host_, c->swatch), c->shown);
        EXPECT_TRUE(colorpages::SwatchIsFilterGiven(*page, *host_, c->swatch, c->swatchText, c->source));
        EXPECT_EQ(page->EditText("EditTextZahlSlider"), "0");
        page->Close();
        // SwatchPixel reports missing when the pool has no picture of that name, so this has to be
        // read after Close and before the next page opens.
        EXPECT_TRUE(SwatchPixel(*host_, c->swatch).missing) << "the swatch picture goes with the hidden page";
        EXPECT_EQ(page->EnginePage()->GetOnButton("ButtonBorderHoriLeft"), nullptr);
    }
}

// Press and Release go through the pointer at the button's centre, so the engine's own repeat does
// the stepping. Stepping changes the field alone; the filter hears of it once, at the release.
TEST_F(FramePageInHost, HoldingThePlusArrowSendsNothingAndItsReleaseSendsTheFieldInAPair) {
    SpiedFilter filter(*host_, "Rauchglas", kGlass.fresh);
    auto page = OpenShown(filter, "Rauchglas");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->EditText("EditTextZahlBorderhori"), "10");
    // With the dialog marked as modified, the release below also reports kModifiedChange between
    // begin and end; the mode button test, which does not mark it, expects the bare pair. Both
    // records are cleared afterwards, so that only the arrow's effects are counted.
    page->Dialog()->SetModified();
    filter->texts.clear();
    host_->events.clear();
    int x = 0;
    int y = 0;
    ASSERT_TRUE(page->ButtonCentre("ButtonBorderHoriRight", &x, &y));
    page->Press(x, y);
    page->Wait(700);
    const int held = std::stoi(page->EditText("EditTextZahlBorderhori"));
    // The field starts at 10 and one step would leave 11, so a larger value proves that the repeat
    // ran. How many steps fit in the wait depends on timing, hence a bound and not an exact
    // number.
    EXPECT_GT(held, 11) << "the engine's repeat stepped the field";
    EXPECT_TRUE(filter->texts.empty()) << "nothing while held";
    EXPECT_TRUE(host_->events.empty());
    page->Release(x, y);
    // Read again and not taken from held, because the repeat may step once more between that
    // reading and the release.
    const int released = std::stoi(page->EditText("EditTextZahlBorderhori"));
    EXPECT_EQ(filter->texts, S{"Borderhori=" + std::to_string(released)});
    EXPECT_EQ(host_->Messages(), (E{kBegin, FilterDialogEvent::kModifiedChange, kEnd}));

    // After "BordersizeOn=0" releases send the totals, and a later text
    // rewrites the field with them; Show still writes the frame widths.
    IAnimFilterParameter* face = filter.get();
    // Sets the filter behind the page's back; the page picks it up at the Refresh. With
    // BordersizeOn=0 the same edit field stands for TotalHori, so it turns to 320.
    face->SetParameters("BordersizeOn=0,TotalHori=320", 1);
    host_->Refresh();
    EXPECT_EQ(page->EditText("EditTextZahlBorderhori"), "320");
    filter->texts.clear();
    // Calls the release handler without a press before it: nothing steps, and the field goes out
    // as it stands, now under the total's key.
    page->Call("ButtonBorderHoriLeft");
    EXPECT_EQ(filter->texts, S{"TotalHori=320"});
    page->Close();
    page->Show();
    // The text set above named only BordersizeOn and TotalHori, so the filter still holds the
    // Borderhori it got from the first release. Show writes that one and not 320.
    EXPECT_EQ(page->EditText("EditTextZahlBorderhori"), std::to_string(released)) << "the frame width at Show";
    page->Close();
}

TEST_F(FramePageInHost, TheBackdropsModeButtonsSwitchTheSizeFieldsAndStepsStopAtTheModesBounds) {
    SpiedFilter filter(*host_, "Passpartout", kBackdrop.fresh);
    auto page = OpenShown(filter, "Passpartout");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->StateSet("ButtonBordersize"), 1);
    EXPECT_EQ(page->StateSet("ButtonObjectsize"), 0);
    filter->texts.clear();
    host_->events.clear();
    // A click on the mode that is already active must send nothing at all, not even an empty begin
    // and end pair.
    ASSERT_TRUE(page->ClickButton("ButtonBordersize"));
    EXPECT_TRUE(filter->texts.empty()) << "already in border mode";
    EXPECT_TRUE(host_->events.empty());

    ASSERT_TRUE(page->ClickButton("ButtonObjectsize"));
    // Switching sends the flag alone. The sizes of both modes stay in the filter, and the field
    // takes up the total, 150 from the fresh text.
    EXPECT_EQ(filter->texts, S{"BordersizeOn=0"});
    EXPECT_EQ(host_->Messages(), (E{kBegin, kEnd}));
    EXPECT_EQ(page->StateSet("ButtonBordersize"), 0);
    EXPECT_EQ(page->StateSet("ButtonObjectsize"), 1);
    EXPECT_EQ(page->EditText("EditTextZahlBorderhori"), "150");
    // Starts one step above the bound: of the three steps the first goes from 2 to 1, and the
    // other two must leave 1 alone.
    page->Objects()->EditTextSet("EditTextZahlBorderverti", "2");
    for (int i = 0; i < 3; ++i) page->Call("ButtonBorderVertiLeftDown");
    EXPECT_EQ(page->EditText("EditTextZahlBorderverti"), "1") << "total mode stops at 1";
    page->Call("ButtonBorderVertiLeft");
    // The Down handlers only step the field; the value is sent by the release handler, which is
    // called once here after three steps.
    EXPECT_EQ(filter->texts.back(), "TotalVerti=1");
    page->Objects()->EditTextSet("EditTextZahlBorderhori", "999");
    for (int i = 0; i < 3; ++i) page->Call("ButtonBorderHoriRightDown");
    // The upper bound in the same way: 999 steps to 1000 and stays there. No release follows, so
    // this value is never sent.
    EXPECT_EQ(page->EditText("EditTextZahlBorderhori"), "1000");

    ASSERT_TRUE(page->ClickButton("ButtonBordersize"));
    EXPECT_EQ(filter->texts.back(), "BordersizeOn=1");
    // The field goes from 1000 back to the frame width, Borderhori=1, which shows that the total
    // did not spill over into border mode. The vertical field held 1 already.
    EXPECT_EQ(page->EditText("EditTextZahlBorderhori"), "1");
    EXPECT_EQ(page->EditText("EditTextZahlBorderverti"), "1");
    page->Close();
}

TEST_F(FramePageInHost, APickSendsRedGreenBlueAndTheCloseButtonClosesThePickerForThePagesDispatcher) {
    for (const FramePage* c : {&kBackdrop, &kGlass}) {
        SCOPED_TRACE(c->filter);
        SpiedFilter filter(*host_, c->filter, c->fresh);
        auto page = host_->Open(c->filter);
        ASSERT_TRUE(page) << host_->Problem();
        // The picker is set up between Open and Show, and the filter is connected before Show too,
        // so this test cannot use OpenShown.
        HostColorPicker picker(*page);
        page->Connect(filter.get());
        page->Show();
        ASSERT_TRUE(page->ClickButton("ButtonColor"));
        const LONG own = picker.Id(c->dispatcher);
        EXPECT_NE(own, 0);
        ASSERT_EQ(picker.requests.size(), 1u);
        // The request carries the page's own dispatcher id, which the picker's answers must name
        // to reach this page.
        EXPECT_EQ(picker.requests[0].dispatcher, own);
        filter->texts.clear();
        host_->events.clear();
        // Red is in the high byte, the reverse of a COLORREF: C8, 32, 0A are red 200, green 50,
        // blue 10.
        const HostColorPicker::Pick pick = picker.Play(0x00C8320A);  // (200, 50, 10)
        EXPECT_NE(pick.changed, 0);
        EXPECT_EQ(filter->texts, (S{"Red=200", "Green=50", "Blue=10"}));
        EXPECT_EQ(host_->Messages(), (E{kBegin, kEnd}));
        EXPECT_TRUE(colorpages::SwatchIsFilterGiven(*page, *host_, c->swatch, "Blue=-96, Red=78, Green=5", c->source));
        filter->texts.clear();
        // A repeated colour still counts as handled, a result other than 0, but sends no text
        // since nothing changes.
        EXPECT_NE(picker.SendChanged(0x00C8320A, own), 0) << "the same colour: handled";
        EXPECT_TRUE(filter->texts.empty());

        page->DropReference();
        ASSERT_TRUE(page->ClickButton("ButtonClose"));
        ASSERT_EQ(picker.requests.size(), 2u);
        EXPECT_EQ(picker.requests[1].message, 59986u);
        EXPECT_EQ(picker.requests[1].dispatcher, own);
        // Played with the old id on purpose: a result of 0 shows that closing ended the page's
        // subscription, not that the id was wrong.
        EXPECT_EQ(picker.Play(0x00FFFFFF, own).changed, 0) << "nobody subscribes any more";
    }
}

TEST_F(FramePageInHost, OnlyTheClosingBroadcastClosesAndNoneIsHandled) {
    for (const FramePage* c : {&kBackdrop, &kGlass}) {
        // The second word is 2 both times, so only the first decides: 1 closes the page, 0 leaves
        // it open.
        for (CloseBroadcastWords words : {CloseBroadcastWords{1, 2}, CloseBroadcastWords{0, 2}}) {
            SCOPED_TRACE(std::string(c->filter) + " " + std::to_string(words.word0));
            auto page = host_->Open(c->filter);
            ASSERT_TRUE(page) << host_->Problem();
            page->Show();
            host_->events.clear();
            // The result is 0 even when the page closes, so a broadcast is not used up by the
            // first page that acts on it.
            EXPECT_EQ(host_->Broadcast(FilterDialogEvent::kCloseBroadcast, &words, sizeof words), 0);
            const bool closes = words.word0 != 0;
            EXPECT_EQ(host_->Messages(), closes ? E{FilterDialogEvent::kClosed} : E{});
            if (closes) {
                // A page that has closed by itself only needs its reference dropped; one still
                // open is closed by the test.
                page->DropReference();
            } else {
                page->Close();
            }
        }
    }
}

// The picture the connected passe-partout filter computes equals the one a
// filter given the page's text computes; and a figure for the resolving
// note, printed (not asserted): a released size arrow through to the
// recomputed picture, against the peer of the same picture recomputed by
// the directly given filter.
TEST_F(FramePageInHost, TimesASizeReleaseToThePictureThePassepartoutFilterRecomputes) {
    IAnimFilter* byPage = host_->MakeFilter("Passpartout", kBackdrop.fresh);
    IAnimFilter* direct = host_->MakeFilter("Passpartout", kBackdrop.fresh);
    ASSERT_TRUE(byPage != nullptr && direct != nullptr);
    IAnimFilterParameter* parameters = nullptr;
    byPage->QueryInterface(IID_IAnimFilterParameter, reinterpret_cast<void**>(&parameters));
    auto page = host_->Open("Passpartout");
    ASSERT_TRUE(page) << host_->Problem();
    ASSERT_TRUE(page->FilterPicture(byPage, "pagehost_by_page", "props c"));
    ASSERT_TRUE(page->FilterPicture(direct, "pagehost_direct", "props c"));
    page->Connect(parameters);
    page->Show();

    using Clock = std::chrono::steady_clock;
    std::vector<long long> releases;
    std::vector<long long> peers;
    for (int i = 0; i < 5; ++i) {
        // Borders 4, 6, 8, 10 and 12: each round differs from the one before and from the start
        // value 1, so each release brings a real change to compute.
        page->Objects()->EditTextSet("EditTextZahlBorderhori", std::to_string(4 + 2 * i).c_str());
        auto start = Clock::now();
        page->Call("ButtonBorderHoriRight");
        page->Objects()->PictureCalculate("pagehost_by_page");
        releases.push_back(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
        IAnimFilterParameter* directFace = nullptr;
        direct->QueryInterface(IID_IAnimFilterParameter, reinterpret_cast<void**>(&directFace));
        // Set before the clock starts again, so the peer's time is the computing alone, while the
        // release's time also holds the page's handling and the sending.
        directFace->SetParameters(("Borderhori=" + std::to_string(4 + 2 * i)).c_str(), 1);
        directFace->Release();
        start = Clock::now();
        page->Objects()->PictureCalculate("pagehost_direct");
        peers.push_back(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
        const std::vector<uint8_t> computed = host_->PictureBytes("pagehost_by_page");
        // Two missing pictures would compare as equal, so the bytes must first be there.
        EXPECT_FALSE(computed.empty());
        EXPECT_TRUE(computed == host_->PictureBytes("pagehost_direct")) << "border " << 4 + 2 * i;
    }
    long long releaseSum = 0;
    long long peerSum = 0;
    for (int i = 0; i < 5; ++i) {
        releaseSum += releases[i];
        peerSum += peers[i];
    }
    std::printf(
        "[ figures  ] size arrow released to the recomputed passe-partout picture: %lld %lld %lld %lld %lld us; "
        "the same picture recomputed by a directly given filter: %lld %lld %lld %lld %lld us; ratio %.2f\n",
        releases[0], releases[1], releases[2], releases[3], releases[4], peers[0], peers[1], peers[2], peers[3],
        peers[4], peerSum > 0 ? static_cast<double>(releaseSum) / static_cast<double>(peerSum) : 0.0);
    page->Close();
    for (IAnimFilter* filter : {byPage, direct}) {
        // The filters let go of their pictures before these are deleted, and are themselves
        // released last.
        filter->SetSource(nullptr);
        filter->SetDest(nullptr);
    }
    page->Objects()->PictureDelete("pagehost_by_page");
    page->Objects()->PictureDelete("pagehost_direct");
    parameters->Release();
    byPage->Release();
    direct->Release();
}

TEST_F(FramePageInHost, EachFramePageLooksAsReviewedShownAndAfterAnEdit) {
    for (const FramePage* c : {&kBackdrop, &kGlass}) {
        SCOPED_TRACE(c->filter);
        auto page = host_->Open(c->filter);
        ASSERT_TRUE(page) << host_->Problem();
        HostColorPicker picker(*page);
        page->Show();
        // The pointer away from the page, so that no button shows its hover
        // look (earlier tests leave the pointer where they moved it).
        page->Move(1000, 700, false);
        const std::string family = c == &kBackdrop ? "passpt" : "smoked";
        EXPECT_EQ(pagehost::CompareWithReviewed(*page, *host_, c->width, c->height, (family + "-shown.png").c_str()),
                  "");
        // The image after the edit is compared on the headless backend only; elsewhere the test
        // ends with the first look.
        if (platform::WindowBackendName(host_->Window()->GetHWnd()) != "headless") {
            page->Close();
            continue;
        }
        // An edit: a picked colour, a stepped radius and a typed offset.
        page->Call("ButtonColor");
        picker.Play(0x00C8320A);
        // Only the Down half is called, which steps the field; with no filter connected there is
        // nothing to send.
        page->Call(c == &kBackdrop ? "ButtonRadiusRightDown" : "ButtonBlurRightDown");
        page->Objects()->EditTextSet("EditTextZahlPoscorhori", "-25");
        page->Wait(100);
        EXPECT_EQ(pagehost::ShownAsReviewed(*host_, c->width, c->height, (family + "-edited.png").c_str()), "");
        page->Close();
    }
}

}  // namespace
