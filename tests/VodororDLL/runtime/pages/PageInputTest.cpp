// A page's mouse input: window rows, the button a press hits, presses the
// declaration ignores, held buttons' repeat and drag start, the page's
// click sequences, scripted buttons, focus changes and the continuation
// message.
#include <gtest/gtest.h>

#include "Platform/time/Time.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/testing/DebugMonitorCapture.h"
#include "Platform/testing/TestTime.h"
#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "VodororDLL/richtext/TextEdit.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/scripts/text/DynaEdit.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"
#include "tests/VodororDLL/runtime/pages/InputTestPage.h"
#include "tests/VodororDLL/support/RecordingSeq.h"
#include "tests/VodororDLL/support/SuperPages.h"

namespace {

using testing_buttons::ButtonTestPage;
using testing_input::At;
using testing_input::InputPage;
using testing_sequences::RecordingNamedSeq;
using testing_sequences::RecordingSeq;
using testing_sequences::SeqLog;
using PageInput = testing_input::InputTest;
using PageKeys = testing_input::InputTest;

// A press carries the window row in its high word and the column in its low word. The page counts
// rows from the bottom, so it keeps 480 - 1 - row.
TEST_F(PageInput, WindowRowsCountFromTheTopAndPressesGoToTheHighestNewestButton) {
    InputPage page;
    page.Press(0);
    EXPECT_EQ(page.Mouse().y, 479) << "window row 0 of 480 is page row 479";
    page.Press(static_cast<LPARAM>(479) << 16);
    EXPECT_EQ(page.Mouse().y, 0);

    UniPicture picture{40, 40, 1, 2, 3, 0};
    OnButton* low = page.Add(5, &picture);
    OnButton* high = page.Add(7, &picture);
    OnButton* same = page.Add(7, &picture);
    page.Cycle();
    // Window row 369 turns into page row 480 - 1 - 369 = 110, so the press lands at column 110,
    // row 110, where the buttons overlap.
    const LPARAM over = static_cast<LPARAM>(480 - 1 - 110) << 16 | 110;
    page.Press(over);
    EXPECT_EQ(page.GetLPressedButton(), same) << "equal z-orders: the later one";
    page.OnLButtonUp(0, over);
    page.RemoveButton(same);
    page.Press(over);
    EXPECT_EQ(page.GetLPressedButton(), high);
    EXPECT_NE(page.GetLPressedButton(), low);
    page.OnLButtonUp(0, over);
}

// Clearing through the tag differs from a normal focus change: the page loses its active page, yet
// the noFocus sequence set below stays silent.
TEST_F(PageInput, TheClearingTagRunsNoSequenceAndAForgedContinuationRunsNothing) {
    SeqLog log;
    DynaPage script("input");
    script.SetFocusSequence(new RecordingSeq("focus", log));
    script.SetNoFocusSequence(new RecordingSeq("noFocus", log));
    InputPage top(640, 480, nullptr, &script);
    top.SetActivePage(&top);
    EXPECT_EQ(log.Take(), "focus");
    // The argument is a marker in the form of a pointer and points to no page, so SetActivePage
    // has to recognise the value before it uses it as a Page.
    top.SetActivePage(reinterpret_cast<Page*>(static_cast<uintptr_t>(0xDEADBABEu)));
    EXPECT_EQ(top.GetActivePage(), nullptr);
    EXPECT_EQ(log.Take(), "") << "cleared without focus sequences";

    top.SendEnable(0x12345678);
    EXPECT_EQ(log.Take(), "") << "a forged continuation token runs nothing";
}

// Both limits are exclusive. 10500 is exactly 500 ms after the press and gives nothing, 10510
// gives the first repeat; 10560 is exactly 50 ms after that and gives nothing, 10570 gives the
// second. A fifth would fall on 10750, past the end of the loop.
TEST_F(PageInput, HoldingRepeatsSetActiveEveryFiftyMsAfterHalfASecond) {
    struct CountingButton : OnButton {
        using OnButton::OnButton;
        void SetActive() override {
            ++presses;
            OnButton::SetActive();
        }
        int presses = 0;
    };
    platform::ScopedTestTime clock(10000);
    InputPage page;
    UniPicture picture{40, 40, 1, 2, 3, 0};
    auto* button =
        new CountingButton(&page, 100, 100, 0, nullptr, nullptr, nullptr, nullptr, &picture, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, false);
    page.SetOnButton(button);
    page.Cycle();
    // The hold is measured from this global, so it is set to the instant the test clock shows.
    dwLastTimeLButtonDown = 10000;
    page.Press(static_cast<LPARAM>(480 - 1 - 110) << 16 | 110);
    ASSERT_EQ(button->presses, 1);
    int repeats = 0;
    for (DWORD at = 10000; at <= 10700; at += 10) {
        clock.Set(at);
        page.CheckInOut();
    }
    // The press itself called SetActive once, which is no repeat.
    repeats = button->presses - 1;
    // 10510, 10570 (> 50 after 10510), 10630, 10690.
    EXPECT_EQ(repeats, 4);
}

// A held press begins a drag in one of two ways: the mouse has moved and more than 500 ms have
// passed, or the mouse has left the button.
TEST_F(PageInput, AMoveStartsTheDragOnlyAfterHalfASecondAndOncePerPress) {
    platform::ScopedTestTime clock(20000);
    InputPage page;
    UniPicture picture{40, 40, 1, 2, 3, 0};
    OnButton* button = page.Add(0, &picture);
    button->SetBeginDragFunc(static_cast<OnButton::PageCallback>(&InputPage::CountBeginDrag));
    page.Cycle();
    dwLastTimeLButtonDown = 20000;
    page.Press(At(110, 110));
    ButtonTestPage::MouseAt(111, 110);
    clock.Set(20400);
    page.CheckInOut();
    EXPECT_EQ(page.beginDrags, 0) << "400 ms after the press";
    clock.Set(20501);
    page.CheckInOut();
    // The conditions still hold at 600 ms; the count stays at 1 because this press has already
    // started its drag.
    clock.Set(20600);
    page.CheckInOut();
    EXPECT_EQ(page.beginDrags, 1) << "after 501 ms, once";
    page.OnLButtonUp(0, At(111, 110));

    // Leaving the button starts the drag at once.
    clock.Set(21000);
    page.Press(At(110, 110));
    ButtonTestPage::MouseAt(300, 300);
    page.CheckInOut();
    EXPECT_EQ(page.beginDrags, 2);
}

// The setting takes the upper button out of the search for left presses only, so the right press
// still finds it by its z-order of 2.
TEST_F(PageInput, ADownIgnoringButtonPassesThePressToTheOneBelow) {
    DynaButton_Scripted declaration;  // outlives the page, whose buttons refer to it
    declaration.SetDownIgnore(true);
    InputPage page;
    UniPicture picture{40, 40, 1, 2, 3, 0};
    OnButton* below = page.Add(1, &picture);
    OnButton* above = page.Add(2, &picture);
    above->SetDynaButton(&declaration);
    page.Cycle();
    page.Press(At(110, 110));
    EXPECT_EQ(page.GetLPressedButton(), below);
    page.OnLButtonUp(0, At(110, 110));
    EXPECT_EQ(page.OnRButtonDown(0, At(110, 110)), 1);
    EXPECT_EQ(page.GetRPressedButton(), above) << "the right press is not ignored";
    page.OnRButtonUp(0, At(110, 110));
}

// The releases come without a press, so no button is held and the page itself answers. The return
// value tells whether a sequence ran: 1 with the script, 0 for the bare page.
TEST_F(PageInput, ReleasesWithoutAButtonRunThePagesClickSequences) {
    SeqLog log;
    testing_scripts::SuperPages supers;
    DynaPage script("own");
    // The script has no click sequence of its own, so the left release has to find the one on its
    // super page; the right one is set on the script itself.
    supers.For(script, "super")->SetClickSequence(new RecordingSeq("click", log));
    script.SetRClickSequence(new RecordingSeq("rightClick", log));
    InputPage page(640, 480, nullptr, &script);
    EXPECT_EQ(page.OnLButtonUp(0, At(5, 5)), 1);
    EXPECT_EQ(page.OnRButtonUp(0, At(5, 5)), 1);
    ASSERT_EQ(log.Runs().size(), 2u);
    EXPECT_EQ(log.Runs()[0].name, "click") << "a super page's";
    EXPECT_EQ(log.Runs()[0].kind, DynaSeq::kClick);
    EXPECT_EQ(log.Runs()[1].kind, DynaSeq::kRightClick);

    InputPage bare;
    EXPECT_EQ(bare.OnLButtonUp(0, At(5, 5)), 0);
    EXPECT_EQ(bare.OnRButtonUp(0, At(5, 5)), 0);
}

TEST_F(PageInput, AScriptedButtonRunsItsSequencesAndKeepsItsName) {
    SeqLog log;
    DynaButton_Scripted declaration;
    declaration.SetClickSeq(new RecordingSeq("click", log));
    declaration.SetDownSeq(new RecordingSeq("down", log));
    InputPage page;
    UniPicture picture{40, 40, 1, 2, 3, 0};
    // The last eight numbers are the drag limits, four for the left button and then four for the
    // right: 0, 0, 0, 0 leaves the button without left drag data, 5, 5, 5, 5 gives it right drag
    // data.
    OnButton* button = page.AddButton(&declaration, "ok", 100, 100, 0, "", "", "", "", "", "", "", false, "", "", "", 0,
                                      0, 0, 0, 5, 5, 5, 5);
    button->SetPictures(OnButton::Normal, nullptr, &picture, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(page.GetOnButton("ok"), button);
    EXPECT_EQ(button->GetDragData(), nullptr) << "left limits all 0: no drag";
    ASSERT_NE(button->GetRDragData(), nullptr);
    page.Cycle();
    page.Press(At(110, 110));
    page.OnLButtonUp(0, At(110, 110));
    ASSERT_EQ(log.Runs().size(), 2u);
    EXPECT_EQ(log.Names(), "down click");
    EXPECT_EQ(log.Runs()[1].kind, DynaSeq::kClick);

    // A second button of the name takes it; the first stays on the page.
    OnButton* second = page.AddButton(&declaration, "ok", 0, 0, 0, "", "", "", "", "", "", "", false, "", "", "", 0, 0,
                                      0, 0, 0, 0, 0, 0);
    EXPECT_EQ(page.GetOnButton("ok"), second);
    // The name already leads to the second button, so removing the first must take only the button
    // away and leave the name's entry alone.
    page.RemoveButton(button);
    EXPECT_EQ(page.GetOnButton("ok"), second) << "the first no longer owns the name";
}

// A child that activates itself changes the active page of the top page, which is where the result
// is read. The page that loses the focus runs its sequence before the page that gains it.
TEST_F(PageInput, FocusMovesWithTheSequencesOfBothPages) {
    SeqLog log;
    testing_scripts::SuperPages supers;
    DynaPage a("a");
    DynaPage b("b");
    supers.For(a, "super")->SetFocusSequence(new RecordingSeq("focusSuper", log));
    a.SetFocusSequence(new RecordingSeq("focusA", log));
    a.SetNoFocusSequence(new RecordingSeq("noFocusA", log));
    b.SetFocusSequence(new RecordingSeq("focusB", log));
    InputPage top;
    InputPage pageA(640, 480, &top, &a);
    InputPage pageB(640, 480, &top, &b);
    pageA.SetActivePage(&pageA);
    EXPECT_EQ(log.Take(), "focusSuper focusA") << "the super page's first";
    pageB.SetActivePage(&pageB);
    EXPECT_EQ(log.Take(), "noFocusA focusB");
    EXPECT_EQ(top.GetActivePage(), &pageB);
    pageB.SetActivePage(&pageB);
    EXPECT_EQ(log.Take(), "") << "the active page again: nothing runs";
}

int g_steps = 0;
// A single step that sets the next one; it stays for the next message.
void Step(void* data) {
    ++g_steps;
    // The cast is unchecked, so data has to be the InputPage that the step was set on.
    static_cast<InputPage*>(data)->SetSingleStepper(&Step, nullptr, data);
}

// If the page cleared the step after running it, the one set inside Step would be lost and the
// count would stop at 1.
TEST_F(PageInput, ASingleStepIsClearedBeforeItRuns) {
    g_steps = 0;
    InputPage page;
    page.PerformSingleStep();
    EXPECT_EQ(g_steps, 0) << "nothing set";
    page.SetSingleStepper(&Step, nullptr, &page);
    page.PerformSingleStep();
    page.PerformSingleStep();
    EXPECT_EQ(g_steps, 2);
}

// Here the press only starts a schedule and the dispatcher runs the sequence. With a delay of 500
// and an interval of 100, the first dispatch at 1000 runs it, then 1000 + 500 = 1500, then 1600
// and 1700.
TEST_F(PageInput, AHoldRepeatingButtonRunsItsDownSequenceAtOnceAfterTheDelayThenEveryInterval) {
    SeqLog log;
    DynaButton_Scripted declaration;
    declaration.SetDownSeq(new RecordingSeq("down", log));
    declaration.SetDownRepeat(500, 100);
    InputPage page;
    UniPicture picture{40, 40, 1, 2, 3, 0};
    OnButton* button = page.AddButton(&declaration, "repeat", 100, 100, 0, "", "", "", "", "", "", "", false, "", "",
                                      "", 0, 0, 0, 0, 0, 0, 0, 0);
    button->SetPictures(OnButton::Normal, nullptr, &picture, nullptr, nullptr, nullptr, nullptr, nullptr);
    page.Cycle();
    page.Press(At(110, 110));
    EXPECT_EQ(log.Take(), "") << "the widget runs the Down sequence";
    // The page's turns: the held button's widget posts at 1000, 1500, 1600
    // and 1700, not between.
    std::string runs;
    // Dispatches at a given time and notes the time only when something ran, so a turn that runs
    // nothing leaves no trace in the string.
    const auto turn = [&](DWORD time) {
        CommonObjectEventManager::staticDispatchEvents(time);
        const std::string taken = log.Take();
        if (!taken.empty()) runs += std::to_string(time) + ":" + taken + " ";
    };
    for (DWORD time : {1000u, 1200u, 1499u, 1500u, 1550u, 1600u, 1700u}) turn(time);
    EXPECT_EQ(runs, "1000:down 1500:down 1600:down 1700:down ");
    page.OnLButtonUp(0, At(110, 110));
    runs.clear();
    turn(1800);
    EXPECT_EQ(runs, "") << "released";
    page.Press(At(110, 110));
    // A new press starts the schedule over: 1850 is its first run, and 1900 lies only 50 into the
    // new delay of 500.
    turn(1850);
    turn(1900);
    EXPECT_EQ(runs, "1850:down ") << "pressed again: at once";
    page.OnLButtonUp(0, At(110, 110));
}

// The left and right lookups depend on separate groups. The declaration gets only a left one, so
// the right lookup answers false although the same button has left limits.
TEST_F(PageInput, DragRegionsComeFromDeclarationsWithADragGroup) {
    DynaPage script("drags");
    auto* grouped = new DynaButton_Scripted("grouped");
    script.AddButton(grouped);
    script.AddButton(new DynaButton_Scripted("ungrouped"));
    grouped->SetDragGroupName(new SimpString("group"));
    grouped->SetDragable(1, 2, 3, 4);
    InputPage page(640, 480, nullptr, &script);
    bool has = false;
    int values[4] = {9, 9, 9, 9};
    page.GetDragRegionOfButton("grouped", &has, &values[0], &values[1], &values[2], &values[3]);
    EXPECT_TRUE(has);
    EXPECT_EQ(std::vector<int>(values, values + 4), (std::vector<int>{1, 2, 3, 4}));
    page.GetRDragRegionOfButton("grouped", &has, &values[0], &values[1], &values[2], &values[3]);
    EXPECT_FALSE(has) << "no right drag group";
    int untouched[4] = {9, 9, 9, 9};
    page.GetDragRegionOfButton("ungrouped", &has, &untouched[0], &untouched[1], &untouched[2], &untouched[3]);
    EXPECT_FALSE(has);
    EXPECT_EQ(untouched[0], 9) << "nothing written without a group";
    // Capturing starts after the earlier lookups, so the one expected entry belongs to the unknown
    // name.
    platform::DebugMonitorCapture capture;
    page.GetDragRegionOfButton("missing", &has, &untouched[0], &untouched[1], &untouched[2], &untouched[3]);
    EXPECT_FALSE(has);
    ASSERT_EQ(capture.Entries().size(), 1u);
    EXPECT_EQ(capture.Entries()[0].second, "Button missing not found!");
}

}  // namespace
