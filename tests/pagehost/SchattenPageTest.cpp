// The shadow page ("SchattenDialog.Page") in the test host: its labels,
// lamps and swatch at show, the direction's steps, the typed and stepped
// size and distance, the shadow kind, the colour picker, the close
// broadcast, and its looks after show and after an edit.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Interfaces/AnimFilterDialog.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "tests/pagehost/ColorPageSupport.h"
#include "tests/pagehost/HostColorPicker.h"
#include "tests/pagehost/PageHost.h"
#include "tests/pagehost/PageInHost.h"
#include "tests/pagehost/RecordingFilter.h"
#include "tests/pagehost/ReviewedPixels.h"

namespace {

using pagehost::kBegin;
using pagehost::kEnd;
using pagehost::SpiedFilter;
using E = std::vector<UINT>;
using S = std::vector<std::string>;

// Runs the shadow page against a recording filter and checks both ends of an edit: the texts the
// filter receives with the messages the host sees, and the lamps, fields, buttons and swatch the
// page then shows. After an edit the page refreshes from the filter and sends the light direction
// back once more. Expected texts therefore often end in an extra LightDirection, or only the first
// texts are compared. Lists are cleared after opening, so that the start-up traffic does not
// count.
constexpr UINT kModified = FilterDialogEvent::kModifiedChange;
// The object whose pixel is read for the swatch. The picture it is compared with goes by another
// name, schatten_farbfeld, passed separately.
constexpr const char* kSwatch = "schatten_FarbfeldPicture";

// Adds to the shared fixture a reading of the direction lamps and a way to enter a field's text as
// if it had been typed.
class ShadowPageInHost : public pagehost::PageInHost {
protected:
    // The directions whose lamps are on.
    static std::vector<int> LampsOn(pagehost::ShownPage& page) {
        std::vector<int> on;
        // Walks the 16 directions from 0 to 3375 in steps of 225. The lamp names carry four
        // digits, so 225 is looked up as ObjectLampe0225; without the padding the lamps below 1000
        // would not be found.
        for (int d = 0; d <= 3375; d += 225) {
            char lamp[32];
            std::snprintf(lamp, sizeof lamp, "ObjectLampe%.4d", d);
            if (ObjectShown(page, lamp)) on.push_back(d);
        }
        return on;
    }
    // The text written into the field and a key pressed (the right arrow,
    // which types nothing): the next turns take the field.
    void TypeAndPressAKey(pagehost::ShownPage& page, const char* field, const char* text) {
        page.Objects()->EditTextOn(field);
        // Sets the whole text at once, so the page sees no half-typed number; the key that follows
        // is what makes it look at the field.
        page.Objects()->EditTextSet(field, text);
        platform::ui::WindowInput input;
        input.wParam = 0x27;  // VK_RIGHT
        for (UINT message : {WM_KEYDOWN, WM_KEYUP}) {
            input.message = message;
            // For a key release Win32 sets bits 30 and 31 of lParam (key was down, key is going
            // up) beside the repeat count of 1; a first press has the count alone.
            input.lParam = message == WM_KEYUP ? static_cast<LPARAM>(0xC0000001u) : 1;
            platform::InjectWindowInput(host_->Window()->GetHWnd(), input);
        }
        page.Turns(2);
    }
};

TEST_F(ShadowPageInHost, OpensWithItsLabelsTheLampOfItsDirectionAndTheBlackSwatch) {
    SpiedFilter filter(*host_, "Shadow");
    auto page = OpenShown(filter, "Shadow");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->EnginePage()->GetScreen()->GetSizeX(), 220);
    EXPECT_EQ(page->EnginePage()->GetScreen()->GetSizeY(), 380);
    EXPECT_EQ(Text(*page, "TextHeader"), "Buttonize & Shadow");
    EXPECT_EQ(Text(*page, "TextRichtung"), "Light Source");
    EXPECT_EQ(Text(*page, "TextInnen"), "Inner Shadow (Stencil)");
    EXPECT_EQ(Text(*page, "TextWeich"), "Blurring");
    EXPECT_EQ(LampsOn(*page), std::vector<int>{1350});
    EXPECT_EQ(page->StateSet("ButtonDrop"), 1);
    EXPECT_EQ(page->StateSet("ButtonInner"), 0);
    EXPECT_EQ(page->EditText("EditTextZahlSize"), "0");
    EXPECT_EQ(page->EditText("EditTextZahlDist"), "3");
    EXPECT_EQ(page->EditText("EditTextZahlBlur"), "20");
    EXPECT_EQ(colorpages::SwatchPixel(*host_, kSwatch), (colorpages::Bgr{0, 1, 0}));
    EXPECT_TRUE(
        colorpages::SwatchIsFilterGiven(*page, *host_, kSwatch, "Blue=-100, Red=0, Green=-14", "schatten_farbfeld"));
    page->Close();
    // The page holder outlives Close, so the objects can still be asked for, and these checks show
    // that closing took the lamps, the swatch and the slider away.
    EXPECT_TRUE(LampsOn(*page).empty());
    EXPECT_TRUE(colorpages::SwatchPixel(*host_, kSwatch).missing) << "the swatch goes with the hidden page";
    EXPECT_EQ(page->EnginePage()->GetOnButton("ButtonSliderBlur"), nullptr);
}

// ButtonBack adds 225 and ButtonForward subtracts it, the reverse of what the names suggest. Both
// wrap at the ends: 3375 + 225 = 3600 becomes 0, and 0 - 225 becomes 3375.
TEST_F(ShadowPageInHost, TheDirectionStepsWrapInAPairAndADirectionReadIsSentBack) {
    SpiedFilter filter(*host_, "Shadow", "LightDirection=3375");
    auto page = OpenShown(filter, "Shadow");
    ASSERT_TRUE(page);
    EXPECT_EQ(LampsOn(*page), std::vector<int>{3375});
    filter->texts.clear();
    host_->events.clear();
    page->Call("ButtonBack");
    // The refresh after the pair reads the filter's direction, which goes
    // back to the filter once more.
    EXPECT_EQ(filter->texts, (S{"LightDirection=0", "LightDirection=0"}));
    EXPECT_EQ(host_->Messages(), (E{kBegin, kEnd}));
    EXPECT_EQ(LampsOn(*page), std::vector<int>{0});

    // Marking the dialog as modified is what puts kModified between begin and end below; the step
    // before, made without it, gave the bare pair.
    page->Dialog()->SetModified();
    filter->texts.clear();
    host_->events.clear();
    page->Call("ButtonForward");
    EXPECT_EQ(filter->texts.front(), "LightDirection=3375");
    EXPECT_EQ(host_->Messages(), (E{kBegin, kModified, kEnd}));
    EXPECT_EQ(LampsOn(*page), std::vector<int>{3375});

    // A direction without a lamp switches every lamp off; the next step
    // drops the remainder.
    IAnimFilterParameter* face = filter.get();
    // Set on the filter directly and followed by a refresh, so the page meets a direction its own
    // buttons cannot produce. The list is cleared in between, which leaves only what the refresh
    // sends.
    face->SetParameters("LightDirection=100", 1);
    filter->texts.clear();
    host_->Refresh();
    EXPECT_EQ(filter->texts, S{"LightDirection=100"});
    EXPECT_TRUE(LampsOn(*page).empty());
    // 100 holds no whole step of 225, so it drops to 0 and the step up gives 225, not 325.
    page->Call("ButtonBack");
    EXPECT_EQ(LampsOn(*page), std::vector<int>{225});
    page->Close();
}

// Size ends at 50 and distance at 1000. The field itself accepts 80, so it is the page that cuts
// the size to 50 once it reads the field, and both the field and the filter must then have the cut
// value.
TEST_F(ShadowPageInHost, TypedSizeAndDistanceAreBoundedAndSentOnTheNextTurn) {
    SpiedFilter filter(*host_, "Shadow");
    auto page = OpenShown(filter, "Shadow");
    ASSERT_TRUE(page);
    filter->texts.clear();
    host_->events.clear();
    TypeAndPressAKey(*page, "EditTextZahlSize", "30");
    EXPECT_EQ(page->EditText("EditTextZahlSize"), "30");
    EXPECT_EQ(filter->texts, (S{"Size=30", "LightDirection=1350"})) << "the refresh sends the direction back";
    filter->texts.clear();
    host_->events.clear();
    TypeAndPressAKey(*page, "EditTextZahlSize", "80");
    EXPECT_EQ(page->EditText("EditTextZahlSize"), "50");
    // Stops the test here if nothing was sent, because front() on an empty vector is undefined.
    ASSERT_FALSE(filter->texts.empty());
    EXPECT_EQ(filter->texts.front(), "Size=50");
    EXPECT_EQ(host_->Messages(), (E{kBegin, kEnd}));
    TypeAndPressAKey(*page, "EditTextZahlDist", "2000");
    EXPECT_EQ(page->EditText("EditTextZahlDist"), "1000");
    // The distance is checked in the filter's whole parameter text, since the lists were not
    // cleared before it was typed. That text pads to three digits, so the size sent as 50 stands
    // there as 050.
    EXPECT_NE(filter->Parameters().find("Size=050, ShadowDistance=1000"), std::string::npos) << filter->Parameters();
    page->Close();
}

TEST_F(ShadowPageInHost, HeldStepButtonsStopAtTheirBoundsAndTheReleaseSendsTheField) {
    struct Case {
        const char* field;
        const char* button;  // held, then released
        const char* start;
        const char* held;  // the field after two held steps
        const char* sent;
    };
    // In four cases the first held step reaches the bound and the second must stay on it, such as
    // 49, 50, 50. The start of 700 is allowed by the field but lies above the page's limit for the
    // size, so a step to the right must bring it down to 50 instead of going on to 701.
    for (const Case& c : {Case{"EditTextZahlSize", "ButtonSizeRight", "49", "50", "Size=50"},
                          Case{"EditTextZahlSize", "ButtonSizeRight", "700", "50", "Size=50"},
                          Case{"EditTextZahlSize", "ButtonSizeLeft", "1", "0", "Size=0"},
                          Case{"EditTextZahlDist", "ButtonDistRight", "999", "1000", "ShadowDistance=1000"},
                          Case{"EditTextZahlDist", "ButtonDistLeft", "1", "0", "ShadowDistance=0"}}) {
        SCOPED_TRACE(std::string(c.button) + " from " + c.start);
        SpiedFilter filter(*host_, "Shadow");
        auto page = OpenShown(filter, "Shadow");
        ASSERT_TRUE(page);
        page->Objects()->EditTextSet(c.field, c.start);
        EXPECT_EQ(page->EditText(c.field), c.start) << "the field's own range is 0 to 1000";
        filter->texts.clear();
        host_->events.clear();
        // The name with "Down" is the handler of the held button, and the plain name called
        // further below is that of the release, which alone sends the value.
        const std::string held = std::string(c.button) + "Down";
        page->Call(held.c_str());
        page->Call(held.c_str());
        EXPECT_EQ(page->EditText(c.field), c.held);
        EXPECT_TRUE(filter->texts.empty()) << "holding sends nothing";
        page->Call(c.button);
        ASSERT_FALSE(filter->texts.empty());
        // Only the first text is compared, as the refresh after the change may add the direction
        // behind it.
        EXPECT_EQ(filter->texts.front(), c.sent);
        EXPECT_EQ(host_->Messages(), (E{kBegin, kEnd}));
        page->Close();
    }
}

// Pressing the kind that is already on is not swallowed: the second press repeats the same two
// texts and its own begin and end pair. A filter to the page's side that disagrees would thus be
// brought in line.
TEST_F(ShadowPageInHost, TheShadowKindButtonsSendTheirKindEvenWhenItIsOn) {
    SpiedFilter filter(*host_, "Shadow");
    auto page = OpenShown(filter, "Shadow");
    ASSERT_TRUE(page);
    filter->texts.clear();
    host_->events.clear();
    page->Call("ButtonInnerShadow");
    page->Call("ButtonInnerShadow");
    EXPECT_EQ(filter->texts, (S{"InnerOn=1", "LightDirection=1350", "InnerOn=1", "LightDirection=1350"}));
    EXPECT_EQ(host_->Messages(), (E{kBegin, kEnd, kBegin, kEnd}));
    EXPECT_EQ(page->StateSet("ButtonInner"), 1);
    EXPECT_EQ(page->StateSet("ButtonDrop"), 0);
    page->Call("ButtonDropShadow");
    EXPECT_EQ(page->StateSet("ButtonInner"), 0);
    EXPECT_EQ(page->StateSet("ButtonDrop"), 1);
    EXPECT_NE(filter->Parameters().find("InnerOn=0"), std::string::npos);
    page->Close();
}

TEST_F(ShadowPageInHost, ACloseBroadcastWithFirstWordZeroClosesWhateverTheSecond) {
    struct Case {
        CloseBroadcastWords words;
        bool closes;
    };
    // The page closes when the first word is 0 or the second is 2, so {1, 5} is the one case that
    // leaves it open. No filter is connected here; the broadcast alone decides.
    for (const Case& c : {Case{{1, 2}, true}, Case{{0, 2}, true}, Case{{0, 5}, true}, Case{{1, 5}, false}}) {
        SCOPED_TRACE(std::to_string(c.words.word0) + "," + std::to_string(c.words.word1));
        auto page = host_->Open("Shadow");
        ASSERT_TRUE(page) << host_->Problem();
        page->Show();
        host_->events.clear();
        CloseBroadcastWords words = c.words;
        EXPECT_EQ(host_->Broadcast(FilterDialogEvent::kCloseBroadcast, &words, sizeof words), 0) << "never handled";
        EXPECT_EQ(host_->Messages(), c.closes ? E{FilterDialogEvent::kClosed} : E{});
        if (c.closes) {
            // The page has already closed itself, so the holder only gives up its reference; in
            // the other branch it is still open and must be closed.
            page->DropReference();  // closed by the broadcast
        } else {
            page->Close();
        }
    }
}

TEST_F(ShadowPageInHost, APickedColourGoesToTheFiltersAndTheSwatchAndCloseClosesThePicker) {
    SpiedFilter filter(*host_, "Shadow");
    auto page = OpenShown(filter, "Shadow");
    ASSERT_TRUE(page);
    pagehost::HostColorPicker picker(*page);
    ASSERT_TRUE(page->ClickButton("ButtonColor"));
    const LONG own = picker.Id("SchattenDialog");
    EXPECT_NE(own, 0);
    EXPECT_NE(picker.Id("FarbwahlAufrufer"), 0);
    EXPECT_NE(picker.Id("ROOMCHANGED"), 0);
    // Checked with ASSERT because the next lines index the first request.
    ASSERT_EQ(picker.requests.size(), 1u);
    EXPECT_EQ(picker.requests[0].message, 59985u);
    EXPECT_EQ(picker.requests[0].dispatcher, own);
    filter->texts.clear();
    host_->events.clear();
    // Red sits in the high byte of the three: 0xC8 is 200, 0x32 is 50 and 0x0A is 10. This is the
    // reverse of a Win32 COLORREF, which keeps red lowest.
    const pagehost::HostColorPicker::Pick pick = picker.Play(0x00C8320A);  // (200, 50, 10)
    EXPECT_TRUE(pick.begun != 0 && pick.asked != 0 && pick.changed != 0 && pick.ended != 0);
    EXPECT_EQ(pick.answered, 0u) << "the page's colour before the pick";
    // At least three, not exactly three: the range built below needs that many, and further texts
    // may follow the colour.
    ASSERT_GE(filter->texts.size(), 3u);
    EXPECT_EQ(S(filter->texts.begin(), filter->texts.begin() + 3),
              (S{"ShadowRed=200", "ShadowGreen=50", "ShadowBlue=10"}));
    EXPECT_EQ(host_->Messages(), (E{kBegin, kEnd}));
    EXPECT_TRUE(
        colorpages::SwatchIsFilterGiven(*page, *host_, kSwatch, "Blue=-96, Red=78, Green=5", "schatten_farbfeld"));
    // The click on ButtonClose makes the page close itself, so the holder gives up its reference
    // first and Close is not called at the end. The page can still be asked for its objects
    // afterwards.
    page->DropReference();
    ASSERT_TRUE(page->ClickButton("ButtonClose"));
    ASSERT_EQ(picker.requests.size(), 2u);
    EXPECT_EQ(picker.requests[1].message, 59986u);
    // The closing request must carry the same id as the opening one, which ties it to the picker
    // this page asked for.
    EXPECT_EQ(picker.requests[1].dispatcher, own);
    EXPECT_EQ(page->EnginePage()->GetOnButton("ButtonColor"), nullptr) << "the page hid its objects";
}

TEST_F(ShadowPageInHost, LooksAsReviewedAfterShowAndAfterAnEdit) {
    SpiedFilter filter(*host_, "Shadow");
    auto page = OpenShown(filter, "Shadow");
    ASSERT_TRUE(page);
    EXPECT_EQ(pagehost::CompareWithReviewed(*page, *host_, 220, 380, "schatten-shown.png"), "");
    // Input goes in through the headless backend only.
    if (platform::WindowBackendName(host_->Window()->GetHWnd()) != "headless") {
        page->Close();
        return;
    }
    // The edited picture shows four changes together: the direction one step on from 1350 to 1575,
    // the inner kind, size 12 and the density slider dragged by 30. Changing one of these steps
    // changes the picture it is compared with.
    ASSERT_TRUE(page->ClickButton("ButtonBack"));
    ASSERT_TRUE(page->ClickButton("ButtonInner"));
    TypeAndPressAKey(*page, "EditTextZahlSize", "12");
    ASSERT_TRUE(page->DragButton("ButtonSliderDensity", 30));
    EXPECT_EQ(pagehost::CompareWithReviewed(*page, *host_, 220, 380, "schatten-edited.png"), "");
    page->Close();
}

}  // namespace
