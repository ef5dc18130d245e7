// The settings pages in their host: the test host project (compiled from
// tests/pagehost/project by the compile command) loaded into the authoring
// engine, the filter server registered and reached by ProgID, and each
// settings page shown as its host shows one: the filter's CreateDialog, the
// page's scripts compiled into an engine page of the class
// "FilterDialogPage" in a headless engine window wrapped in COAnimPage,
// Link, the filters connected, Show, the page's turns, Close.  Receivers on
// "QV_FilterDialog_Dispatcher", "GalleryPage" and "ProcessFilterHistoryPage"
// record what the page sends.  One host project per process (the filter server hands its pictures and texts to
// the first project only).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Interfaces/AnimFilterDialog.h"
#include "Platform/com/ConnectionPoints.h"
#include "Platform/testing/HeadlessWindowTesting.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "tests/pagehost/PageHost.h"
#include "tests/pagehost/PageInHost.h"
#include "tests/pagehost/ReviewedPixels.h"
#include "tests/support/Pictures.h"

namespace {

using pagehost::Host;
using pagehost::ParametersOf;
using Filters = pagehost::FilterSet;
using pagehost::kBegin;
using pagehost::kEnd;
using E = std::vector<UINT>;

// Adds nothing to the shared fixture; its name makes the test suite, and the base's SetUp has set
// host_ and checked that the host is ready before a test body runs.
class SettingsPageInHost : public pagehost::PageInHost {};

// Runs the button's function by name three times: with nothing changed, with the page marked
// modified, and again afterwards. The messages recorded between the opening and closing one show
// what a click adds.
TEST_F(SettingsPageInHost, WithoutFiltersTheApplyButtonIsPressedAndAClickOnlyBracketsTheChange) {
    auto page = host_->Open("Sepia");
    ASSERT_TRUE(page) << host_->Problem();
    page->Show();
    EXPECT_EQ(page->StateSet("ButtonTop"), 1);
    // Starts at a value the answer cannot be mistaken for, so a call that returned 0 without
    // writing the buffer would still fail the test.
    int enabled = -1;
    EXPECT_EQ(page->Call("ButtonTopCopyEnabled", nullptr, &enabled, sizeof enabled), 0);
    EXPECT_EQ(enabled, 1);
    host_->events.clear();
    page->Call("ButtonTop");
    EXPECT_EQ(host_->Messages(), (E{kBegin, kEnd}));

    // The modified mark is used up by one click: the next call sends the change message between
    // the pair, and the call after it sends the bare pair again.
    page->Dialog()->SetModified();
    host_->events.clear();
    page->Call("ButtonTop");
    ASSERT_EQ(host_->Messages(), (E{kBegin, FilterDialogEvent::kModifiedChange, kEnd}));
    EXPECT_EQ(host_->events[1].text, "QVFilter.Sepia.1");
    EXPECT_EQ(host_->events[1].dispatcher, kFilterDialogDispatcher);
    host_->events.clear();
    page->Call("ButtonTop");
    EXPECT_EQ(host_->Messages(), (E{kBegin, kEnd}));
    page->Close();
}

// Two filters of one class decide the button's state: with equal values it is up and the controls
// take the value, with different values it is pressed. The test holds its filters by hand instead
// of through a Filters set, so it releases them itself at the end.
TEST_F(SettingsPageInHost, AgreeingFiltersLoadTheControlsAndAnotherValuePressesTheApplyButton) {
    auto page = host_->Open("Sepia");
    ASSERT_TRUE(page) << host_->Problem();
    IAnimFilter* first = host_->MakeFilter("Sepia", "Sepia=42");
    IAnimFilter* second = host_->MakeFilter("Sepia", "Sepia=42");
    ASSERT_TRUE(first != nullptr && second != nullptr);
    IAnimFilterParameter* firstParameters = nullptr;
    IAnimFilterParameter* secondParameters = nullptr;
    // QueryInterface hands out a reference of its own, so each filter ends up with two references
    // to give back: one for the parameter interface and one for the filter.
    first->QueryInterface(IID_IAnimFilterParameter, reinterpret_cast<void**>(&firstParameters));
    second->QueryInterface(IID_IAnimFilterParameter, reinterpret_cast<void**>(&secondParameters));
    page->Connect(firstParameters);
    page->Connect(secondParameters);
    page->Show();
    EXPECT_EQ(page->EditText("EditTextZahl"), "42");
    EXPECT_EQ(page->StateSet("ButtonTop"), 0);

    // The first filter still says 42 and this one now says 10, so the refresh finds them apart.
    // The edit field must not follow either of them.
    secondParameters->SetParameters("Sepia=10", 1);
    host_->Refresh();
    EXPECT_EQ(page->StateSet("ButtonTop"), 1);
    EXPECT_EQ(page->EditText("EditTextZahl"), "42") << "the controls keep their values";

    // Modified: pressed although the filters agree; the other refreshes.
    secondParameters->SetParameters("Sepia=42", 1);
    // With the filters at 42 again, the modified mark is the one reason left for a pressed button.
    // Clearing it and refreshing once more must bring the button up.
    page->Dialog()->SetModified();
    host_->Broadcast(FilterDialogEvent::kRefresh2, nullptr, 0);
    EXPECT_EQ(page->StateSet("ButtonTop"), 1);
    page->Dialog()->ClearModified();
    host_->Broadcast(FilterDialogEvent::kRefresh3, nullptr, 0);
    EXPECT_EQ(page->StateSet("ButtonTop"), 0);
    page->Close();
    // The page is destroyed before the test gives back its own references to the filters connected
    // to it.
    page.reset();
    firstParameters->Release();
    secondParameters->Release();
    first->Release();
    second->Release();
}

// The knob travels 138 pixels, from -69 to 69, for the values 0 to 100, so the two start values
// put it at the two ends.
TEST_F(SettingsPageInHost, TheKnobShowsTheValueFromTheFirstShow) {
    auto page = host_->Open("Sepia");
    ASSERT_TRUE(page) << host_->Problem();
    page->Show();
    EXPECT_EQ(page->EditText("EditTextZahl"), "0");
    EXPECT_EQ(page->GroupX("DragGroupSlider"), -69) << "0 sits at the left end";
    host_->events.clear();
    // Placing the knob by code must not look like a drag by the user, which would send change
    // messages to the host. A few turns give such a message time to appear.
    page->Turns(3);
    EXPECT_EQ(host_->Messages(), E{}) << "the knob's own move only re-arms the drag";
    page->Close();
    page.reset();

    // Black-and-white starts at 100: at the right end.
    Filters filters(*host_);
    auto blackWhite = host_->Open("BlackWhiteness");
    ASSERT_TRUE(blackWhite) << host_->Problem();
    blackWhite->Show();
    EXPECT_EQ(blackWhite->EditText("EditTextZahl"), "100");
    EXPECT_EQ(blackWhite->GroupX("DragGroupSlider"), 69);
    // A filter connected later takes the page's fresh value when applied.
    IAnimFilterParameter* filter = filters.Make("BlackWhiteness", "BlackWhiteNess=30");
    // Connected after Show, so the filter's 30 does not reach the controls. The click then writes
    // the page's own 100 over it.
    blackWhite->Connect(filter);
    EXPECT_TRUE(blackWhite->ClickButton("ButtonTop"));
    EXPECT_EQ(ParametersOf(filter), "BlackWhiteNess=100");
    blackWhite->Close();
}

// Follows one drag from press to release and checks the knob, the number and the filter on the
// way, then the messages as a whole.
TEST_F(SettingsPageInHost, DraggingTheKnobSendsEveryStepAndEndsOnceAfterTheRelease) {
    // Declared before the page, so it is destroyed after it; the other tests that use a set keep
    // the same order.
    Filters filters(*host_);
    IAnimFilterParameter* filter = filters.Make("Sepia");
    auto page = host_->Open("Sepia");
    ASSERT_TRUE(page) << host_->Problem();
    page->Connect(filter);
    page->Show();
    int x = 0;
    int y = 0;
    ASSERT_TRUE(page->ButtonCentre("ButtonSlider", &x, &y));
    host_->events.clear();
    // The engine moves a held knob with the turns of a held press: every
    // 50 ms once half a second has passed.
    page->Press(x, y);
    // Passes the half second, so that the moves below fall into the time when the held press gets
    // its turns. Each 110 ms wait then leaves room for two turns of 50 ms.
    page->Wait(510);
    page->Move(x + 10, y, true);
    page->Wait(110);
    page->Move(x + 30, y, true);
    page->Wait(110);
    // The knob started at -69 and was moved 30 pixels, which gives -39. The value is 30 * 100 /
    // 138 = 21.7, shown as 22 and held by the filter with three digits as 022.
    EXPECT_EQ(page->GroupX("DragGroupSlider"), -39);
    EXPECT_EQ(page->EditText("EditTextZahl"), "22");
    EXPECT_EQ(ParametersOf(filter), "Sepia=022");
    page->Release(x + 30, y);
    // The closing message is not expected from the release itself but from the turns after it, so
    // they must run before the messages are read.
    page->Turns(2);
    const std::vector<UINT> messages = host_->Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), kEnd);
    // The number of opening messages depends on how many steps the drag made, so it has just a
    // lower bound. The closing message must come once and last, so the pairs of a drag do not
    // balance.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), kEnd), 1);
    EXPECT_GE(std::count(messages.begin(), messages.end(), kBegin), 2) << "one per step";
    page->Close();
}

// Starts three below the maximum, so the press and two repeats reach 100 and the remaining repeats
// run against the limit. Unlike a drag, the whole hold has a single opening message, and the
// release adds the closing one.
TEST_F(SettingsPageInHost, HoldingPlusRepeatsOnTheEngineClockUpToTheMaximumInsideOnePair) {
    Filters filters(*host_);
    IAnimFilterParameter* filter = filters.Make("Sepia", "Sepia=97");
    auto page = host_->Open("Sepia");
    ASSERT_TRUE(page) << host_->Problem();
    page->Connect(filter);
    page->Show();
    ASSERT_EQ(page->EditText("EditTextZahl"), "97");
    int x = 0;
    int y = 0;
    ASSERT_TRUE(page->ButtonCentre("sundw_bu_plusscharf", &x, &y));
    host_->events.clear();
    page->Press(x, y);
    EXPECT_EQ(page->EditText("EditTextZahl"), "98") << "the press steps once";
    // Ends 10 ms before the repeats may begin, so a repeat that came too early would show as 99
    // here.
    page->Wait(390);
    EXPECT_EQ(page->EditText("EditTextZahl"), "98") << "the repeats begin after 400 ms";
    page->Wait(1000);  // two more steps reach 100, the rest send nothing
    EXPECT_EQ(page->EditText("EditTextZahl"), "100");
    EXPECT_EQ(ParametersOf(filter), "Sepia=100");
    EXPECT_EQ(page->GroupX("DragGroupSlider"), 69);
    EXPECT_EQ(host_->Messages(), (E{kBegin}));
    page->Release(x, y);
    EXPECT_EQ(host_->Messages(), (E{kBegin, kEnd}));

    // At the maximum the plus button is disabled, so only the script's
    // calls can come: they bracket and send nothing between.
    host_->events.clear();
    // A press and release at the same place as before, now on the disabled button, must leave no
    // trace in the messages.
    page->Press(x, y);
    page->Release(x, y);
    EXPECT_EQ(host_->Messages(), E{});
    // Called by name, the functions run even though the button is disabled. The two calls together
    // give one pair, with no value sent.
    page->Call("bu_plusscharf_dwnrep");
    page->Call("bu_plusscharf_clk");
    EXPECT_EQ(host_->Messages(), (E{kBegin, kEnd}));
    page->Close();
}

// The text passes through 1 and 15 before it reads 150. Since the page compares on a turn and not
// on each key, the host sees one change, already limited to 100.
TEST_F(SettingsPageInHost, ATypedValueIsClampedOnTheNextTurnAndSentWithOnePair) {
    Filters filters(*host_);
    IAnimFilterParameter* filter = filters.Make("Sepia");
    auto page = host_->Open("Sepia");
    ASSERT_TRUE(page) << host_->Problem();
    page->Connect(filter);
    page->Show();
    int x = 0;
    int y = 0;
    ASSERT_TRUE(page->ButtonCentre("ButtonSlider", &x, &y));
    host_->events.clear();
    // The keys go in without a click on the number first, so the shown page must take typed digits
    // as it stands.
    for (char typed : std::string("150")) page->Type(typed);
    page->Turns(1);  // the three keys arrive, the next turn compares
    EXPECT_EQ(page->EditText("EditTextZahl"), "100");
    EXPECT_EQ(page->GroupX("DragGroupSlider"), 69);
    EXPECT_EQ(ParametersOf(filter), "Sepia=100");
    EXPECT_EQ(host_->Messages(), (E{kBegin, kEnd}));
    page->Close();
}

// The references a COM object holds now.
ULONG References(IUnknown* object) {
    // Release returns the count left after its own decrement, so taking a reference and giving it
    // back reads the count without changing it. COM means this number for tests and diagnosis; the
    // tests here use it to compare a count before and after.
    object->AddRef();
    return object->Release();
}

// Locks the page at 42, brings in a filter that disagrees, then makes both filters agree on 10
// before unlocking. The reload on unlocking therefore has one clear value to show.
TEST_F(SettingsPageInHost, WhileLockedARefreshKeepsTheControlsAndUnlockingReloadsThem) {
    Filters filters(*host_);
    IAnimFilterParameter* first = filters.Make("Sepia", "Sepia=42");
    auto page = host_->Open("Sepia");
    ASSERT_TRUE(page) << host_->Problem();
    page->Connect(first);
    page->Show();
    ASSERT_TRUE(page->ClickButton("ButtonLock"));
    EXPECT_EQ(page->StateSet("ButtonLock"), 1);
    int unlocked = -1;
    page->Call("LockUnlocked", nullptr, &unlocked, sizeof unlocked);
    EXPECT_EQ(unlocked, 0);

    IAnimFilterParameter* other = filters.Make("Sepia", "Sepia=10");
    // Connecting a second filter with 10 beside the first with 42 makes the filters differ. The
    // button reports that even while the lock holds the controls.
    page->Connect(other);
    host_->Refresh();
    EXPECT_EQ(page->StateSet("ButtonTop"), 1);
    EXPECT_EQ(page->EditText("EditTextZahl"), "42") << "locked: the controls stay";

    // Without this change the filters would still differ when the page is unlocked, and there
    // would be no common value to load.
    first->SetParameters("Sepia=10", 1);
    ASSERT_TRUE(page->ClickButton("ButtonLock"));
    EXPECT_EQ(page->StateSet("ButtonLock"), 0);
    EXPECT_EQ(page->EditText("EditTextZahl"), "10");
    // 10 of 100 is 13.8 of the 138 pixels: -69 + 13.8 = -55.2, which comes out as -56, so the
    // position is rounded down and not towards zero.
    EXPECT_EQ(page->GroupX("DragGroupSlider"), -56);
    EXPECT_EQ(page->StateSet("ButtonTop"), 0);
    page->Close();
}

// Rests the mouse on the button until its help is due, then checks the order, the receiver and the
// text key of the two messages.
TEST_F(SettingsPageInHost, BubbleHelpGoesToTheGalleryPageAndTheHostsCallsPassOn) {
    auto page = host_->Open("Sepia");
    ASSERT_TRUE(page) << host_->Problem();
    page->Show();
    // The pointer has to enter the button from outside. The events are cleared after this move, so
    // nothing left over from an earlier position is counted.
    page->Move(2, 2, false);  // off every button
    host_->events.clear();
    int x = 0;
    int y = 0;
    ASSERT_TRUE(page->ButtonCentre("ButtonTop", &x, &y));
    page->Move(x, y, false);
    page->Wait(710);
    ASSERT_EQ(host_->Messages(), (E{FilterDialogEvent::kGenerateBubbleHelp, FilterDialogEvent::kShowBubbleHelp}));
    EXPECT_EQ(host_->events[0].dispatcher, kGalleryPageDispatcher);
    EXPECT_EQ(host_->events[0].text, "COMMON_COPY_SETTINGS");
    EXPECT_EQ(host_->events[1].dispatcher, kGalleryPageDispatcher);

    // The page is still open here, so the -1 comes from the null data. After the page is
    // destroyed, the close button's test gets the same -1 for a call by name.
    EXPECT_EQ(page->Call("TimerCallback", nullptr), -1) << "null data reaches nobody";
    EXPECT_EQ(page->Call("CheckDragDrop"), -2);
    page->Close();
}

// The page announces the deletion in two messages inside one pair and names the filter by its
// ProgID. The receivers of the test merely record them, so the filter stays in its set.
TEST_F(SettingsPageInHost, TheDeleteEntryAsksTheHostToDeleteTheFilter) {
    Filters filters(*host_);
    auto page = host_->Open("Sepia");
    ASSERT_TRUE(page) << host_->Problem();
    page->Connect(filters.Make("Sepia", "Sepia=42"));
    page->Show();
    host_->events.clear();
    page->Call("ButtonTopDelete");
    ASSERT_EQ(host_->Messages(),
              (E{kBegin, FilterDialogEvent::kDeleteFilter, FilterDialogEvent::kFilterDeleted, kEnd}));
    EXPECT_EQ(host_->events[1].text, "QVFilter.Sepia.1");
    EXPECT_EQ(host_->events[1].dispatcher, kFilterDialogDispatcher);
    page->Close();
}

TEST_F(SettingsPageInHost, APageTimerReachesEveryPageOfTheEnginePageAndKilledDetachesOnlyTheReactingOnes) {
    Filters filters(*host_);
    auto sepia = host_->Open("Sepia");
    ASSERT_TRUE(sepia) << host_->Problem();
    // Puts a second dialog on the engine page that already carries the sepia page, so that one
    // timer can be seen to reach both.
    IAnimFilterDialog* emboss = sepia->LinkAnother("Emboss");
    ASSERT_NE(emboss, nullptr);
    IAnimFilterParameter* embossed = filters.Make("Emboss", "EmbossStrength=30");
    sepia->Show();
    {
        // The second dialog is a bare interface without the helper's Connect, so the filter is
        // connected through the COM connection point directly. The container and the point are
        // needed just for that and are released at once.
        IConnectionPointContainer* container = nullptr;
        emboss->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container));
        IConnectionPoint* point = nullptr;
        container->FindConnectionPoint(IID_IAnimFilterParameter, &point);
        DWORD cookie = 0;
        point->Advise(embossed, &cookie);
        point->Release();
        container->Release();
    }
    emboss->Show(0, 0);
    sepia->Turns(2);

    host_->events.clear();
    sepia->SetTimer(100, "Killed");
    // 90 ms is still short of the timer's 100; the next wait takes the total to 190 and so past
    // it.
    sepia->Wait(90);
    EXPECT_EQ(host_->Messages(), E{}) << "the timer is due after 100 ms";
    sepia->Wait(100);
    // Both pages got the timer's text: sepia detached (59908 with its name),
    // emboss stays shown and sends its 59908 only when it closes.
    ASSERT_EQ(host_->Messages(), (E{FilterDialogEvent::kClosed}));
    EXPECT_EQ(host_->events[0].text, "QVFilter.Sepia.1");
    // The strength went in as 30 and reads back with three digits as 030, so the timer has not
    // changed the value of the page that stayed.
    EXPECT_EQ(ParametersOf(embossed), "EmbossStrength=030");
    host_->events.clear();
    emboss->Close();
    ASSERT_EQ(host_->Messages(), (E{FilterDialogEvent::kClosed}));
    EXPECT_EQ(host_->events[0].text, "QVFilter.Emboss.1");
    // Gives back the dialog reference that LinkAnother returned; Close above ended the showing,
    // not this reference.
    emboss->Release();
    sepia->Close();  // after "Killed": frees once, touches nothing freed
}

// Watches the page's lifetime through the filter's reference count: a connected page holds one
// reference, so the count falls back to its first value when the page is gone.
TEST_F(SettingsPageInHost, TheCloseButtonEndsThePageAtOnceWhenTheHostHoldsNoReference) {
    Filters filters(*host_);
    IAnimFilterParameter* filter = filters.Make("Sepia", "Sepia=42");
    // Taken before the page connects, so the later checks do not depend on how many references the
    // filter set itself holds.
    const ULONG free = References(filter);
    auto page = host_->Open("Sepia");
    ASSERT_TRUE(page) << host_->Problem();
    page->Connect(filter);
    page->Show();
    EXPECT_EQ(References(filter), free + 1);
    page->DropReference();
    EXPECT_EQ(References(filter), free + 1) << "the shown reference keeps the page";
    host_->events.clear();
    ASSERT_TRUE(page->ClickButton("ButtonClose"));
    // The bubble help of the way in, then the click: hide, close.
    std::vector<UINT> messages = host_->Messages();
    // Must stop the test when there are fewer than two messages, because the line below would then
    // step back past the beginning of the vector.
    ASSERT_GE(messages.size(), 2u);
    messages.erase(messages.begin(), messages.end() - 2);
    EXPECT_EQ(messages, (E{FilterDialogEvent::kHideBubbleHelp, FilterDialogEvent::kClosed}));
    EXPECT_EQ(References(filter), free) << "destroyed by its close, which released the filter";
    host_->events.clear();
    // The helper object outlives the page it opened, so it can still be asked. The call must find
    // nothing to run and send no message.
    EXPECT_EQ(page->Call("ButtonTop"), -1) << "no runnable is left";
    EXPECT_EQ(host_->Messages(), E{});
}

// The same page object is shown twice, first without a filter and then with one. The second Show
// must load the filter's value and not keep the 0 of the first.
TEST_F(SettingsPageInHost, AHostReferenceKeepsTheClosedPageAndShowingAgainStartsFresh) {
    Filters filters(*host_);
    IAnimFilterParameter* filter = filters.Make("Sepia", "Sepia=42");
    const ULONG free = References(filter);
    auto page = host_->Open("Sepia");
    ASSERT_TRUE(page) << host_->Problem();
    page->Show();
    EXPECT_EQ(page->EditText("EditTextZahl"), "0");
    page->Close();
    // Connecting to the closed page is allowed while the host still holds it; the value is picked
    // up by the Show that follows.
    page->Connect(filter);
    page->Show();
    EXPECT_EQ(page->EditText("EditTextZahl"), "42");
    // 42 of 100 is 57.96 of the 138 pixels: -69 + 57.96 = -11.04, rounded down to -12.
    EXPECT_EQ(page->GroupX("DragGroupSlider"), -12);
    page->Close();
    EXPECT_EQ(References(filter), free + 1) << "the host's reference keeps the page";
    page.reset();
    EXPECT_EQ(References(filter), free);
}

// Each of the first two broadcasts has one word right and the other wrong, and a third has no
// data; none may close the page. Only {1, 2} does, and the result stays 0 all the same.
TEST_F(SettingsPageInHost, TheCloseBroadcastClosesOnlyOnItsWordsAndIsNeverHandled) {
    auto page = host_->Open("Emboss");
    ASSERT_TRUE(page) << host_->Problem();
    page->Show();
    for (CloseBroadcastWords words : {CloseBroadcastWords{0, 2}, CloseBroadcastWords{1, 3}}) {
        host_->events.clear();
        host_->Broadcast(FilterDialogEvent::kCloseBroadcast, &words, sizeof words);
        EXPECT_EQ(host_->Messages(), E{});
    }
    host_->Broadcast(FilterDialogEvent::kCloseBroadcast, nullptr, 0);
    EXPECT_EQ(host_->Messages(), E{});
    CloseBroadcastWords closing{1, 2};
    EXPECT_EQ(host_->Broadcast(FilterDialogEvent::kCloseBroadcast, &closing, sizeof closing), 0) << "not handled";
    EXPECT_EQ(host_->Messages(), (E{FilterDialogEvent::kClosed}));
    // The button can no longer be found on the engine page, which shows that closing took the
    // objects away and did not merely send the message.
    EXPECT_EQ(page->EnginePage()->GetOnButton("ButtonSlider"), nullptr) << "the page hid its objects";
    page->DropReference();  // closed by the broadcast
}

TEST_F(SettingsPageInHost, EveryOneSliderPageOpensAtItsSizeWithItsStartValue) {
    // The filter's class name and the key in its parameter text are kept apart because they
    // differ, even in letter case alone, as in BlackWhiteness and BlackWhiteNess. The start value
    // is a text so that it can be compared with the edit field directly.
    struct Case {
        const char* filter;
        const char* key;
        int height;
        const char* start;
    };
    for (const Case& c : {Case{"BlackWhiteness", "BlackWhiteNess", 136, "100"},
                          Case{"Emboss", "EmbossStrength", 136, "0"}, Case{"FindEdges", "EdgeEnhance", 249, "0"},
                          Case{"Histo", "Intensity", 136, "0"}, Case{"Invert", "Inversity", 136, "0"},
                          Case{"Sharpen", "Sharpness", 136, "0"}, Case{"Sepia", "Sepia", 136, "0"},
                          Case{"Transparency", "Transparency", 136, "0"}, Case{"Blur", "Blurness", 136, "0"}}) {
        // Made anew for every case, so no filter or page of one class is left when the next is
        // opened.
        Filters filters(*host_);
        IAnimFilterParameter* filter = filters.Make(c.filter);
        auto page = host_->Open(c.filter);
        ASSERT_TRUE(page) << host_->Problem();
        ASSERT_NE(page->EnginePage()->GetScreen(), nullptr);
        EXPECT_EQ(page->EnginePage()->GetScreen()->GetSizeX(), 249) << c.filter;
        EXPECT_EQ(page->EnginePage()->GetScreen()->GetSizeY(), c.height) << c.filter;
        page->Show();
        EXPECT_EQ(page->EditText("EditTextZahl"), c.start) << c.filter;
        // Connected after the start value was checked, so that value is the page's own. The call
        // below then has to write it into the filter.
        page->Connect(filter);
        page->Call("ButtonTop");
        char expected[64];
        // Pads the number to three digits as the filters write it: a start of 0 gives Sepia=000,
        // and 100 stays 100.
        std::snprintf(expected, sizeof expected, "%s=%.3d", c.key, std::atoi(c.start));
        // rfind with position 0 can match at the very start alone, so this tests for a prefix.
        // Whatever parameters follow the first one in the text are left open.
        EXPECT_EQ(ParametersOf(filter).rfind(expected, 0), 0u) << ParametersOf(filter);
        page->Close();
    }
}

// Compares the page with two reviewed pictures, before and after a drag. The comparison returns a
// text that is empty on a match, so a failure prints its reason.
TEST_F(SettingsPageInHost, TheSepiaPageLooksAsReviewedShownAndAfterItsKnobWasDragged) {
    Filters filters(*host_);
    IAnimFilterParameter* filter = filters.Make("Sepia");
    auto page = host_->Open("Sepia");
    ASSERT_TRUE(page) << host_->Problem();
    page->Connect(filter);
    page->Show();
    EXPECT_EQ(pagehost::CompareWithReviewed(*page, *host_, 249, 136, "sepia-shown.png"), "");
    // Input goes in through the headless backend only: on a real display
    // (the SDL backend under xvfb) the shown page is what is compared.
    const std::string backend = platform::WindowBackendName(host_->Window()->GetHWnd());
    // When a backend was asked for by name, another one taking its place must fail the test;
    // otherwise the pictures would be compared on the wrong one.
    if (const char* asked = std::getenv("OZMAR_WINDOW_BACKEND")) {
        EXPECT_EQ(backend, asked) << "no fallback";
    }
    if (backend != "headless") {
        page->Close();
        return;
    }

    int x = 0;
    int y = 0;
    ASSERT_TRUE(page->ButtonCentre("ButtonSlider", &x, &y));
    page->Press(x, y);
    page->Wait(510);
    page->Move(x + 30, y, true);
    page->Wait(110);
    page->Release(x + 30, y);
    // Takes the pointer off the knob and lets some time pass before the picture is compared, so
    // the page is not caught with the mouse still on its control.
    page->Move(2, 2, false);
    page->Wait(100);
    EXPECT_EQ(page->EditText("EditTextZahl"), "22");
    EXPECT_EQ(ParametersOf(filter), "Sepia=022");
    EXPECT_EQ(pagehost::ShownAsReviewed(*host_, 249, 136, "sepia-dragged.png"), "");
    page->Close();
}

// Figures for the resolving note, printed (not asserted): a first and a
// later Show, and a slider step through to the recomputed picture.  The
// picture the page's filter computes equals the one a filter given the
// text directly computes.
TEST_F(SettingsPageInHost, TimesShowAndASliderStepToTheRecomputedPicture) {
    using Clock = std::chrono::steady_clock;
    // Durations are cut to whole microseconds, so anything shorter than one is printed as 0.
    const auto micro = [](Clock::duration d) {
        return std::chrono::duration_cast<std::chrono::microseconds>(d).count();
    };
    std::vector<long long> shows;
    // Opens a new page on each round. The first figure is the first of this test; when other tests
    // ran earlier in the process, they have already shown pages in the shared host.
    for (int i = 0; i < 3; ++i) {
        auto page = host_->Open("Sepia");
        ASSERT_TRUE(page) << host_->Problem();
        const auto start = Clock::now();
        // Called on the dialog itself and timed alone; the turns that follow the showing stay
        // outside the figure.
        page->Dialog()->Show(0, 0);
        shows.push_back(micro(Clock::now() - start));
        page->Turns(2);
        page->Close();
    }

    // One below the other filter's 22, so a single plus step on the page brings both to the same
    // setting.
    IAnimFilter* pageFilter = host_->MakeFilter("Sepia", "Sepia=21");
    IAnimFilter* direct = host_->MakeFilter("Sepia", "Sepia=022");
    ASSERT_TRUE(pageFilter != nullptr && direct != nullptr);
    IAnimFilterParameter* parameters = nullptr;
    pageFilter->QueryInterface(IID_IAnimFilterParameter, reinterpret_cast<void**>(&parameters));
    auto page = host_->Open("Sepia");
    ASSERT_TRUE(page) << host_->Problem();
    ASSERT_TRUE(page->FilterPicture(pageFilter, "pagehost_by_page", "props c"));
    ASSERT_TRUE(page->FilterPicture(direct, "pagehost_direct", "props c"));
    page->Connect(parameters);
    page->Show();
    const auto start = Clock::now();
    // The measured span covers the step, with the value sent to the filter, and the calculation of
    // the picture. The closing call comes after the clock was read.
    page->Call("bu_plusscharf_dwnrep");
    page->Objects()->PictureCalculate("pagehost_by_page");
    const long long step = micro(Clock::now() - start);
    page->Call("bu_plusscharf_clk");
    EXPECT_EQ(ParametersOf(parameters), "Sepia=022");
    page->Objects()->PictureCalculate("pagehost_direct");
    const std::vector<uint8_t> byPage = host_->PictureBytes("pagehost_by_page");
    // Two missing pictures would compare as equal, so the comparison below means something only if
    // there are bytes at all.
    EXPECT_FALSE(byPage.empty());
    EXPECT_TRUE(byPage == host_->PictureBytes("pagehost_direct")) << "the page's filter computes as Sepia=022";
    std::printf(
        "[ figures  ] Show: first %lld us, later %lld us, %lld us; slider step to the recomputed picture: %lld us\n",
        shows[0], shows[1], shows[2], step);
    page->Close();
    // Detaches both filters from their source and target pictures before those pictures are
    // deleted.
    for (IAnimFilter* filter : {pageFilter, direct}) {
        filter->SetSource(nullptr);
        filter->SetDest(nullptr);
    }
    page->Objects()->PictureDelete("pagehost_by_page");
    page->Objects()->PictureDelete("pagehost_direct");
    // The pictures are deleted through the page's objects, so the page has to last until here. The
    // test's own references to the filters go after it.
    page.reset();
    parameters->Release();
    pageFilter->Release();
    direct->Release();
}

}  // namespace
