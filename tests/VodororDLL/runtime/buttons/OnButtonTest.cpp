// Buttons: the state machine, the state pictures, double clicks, the
// callback page of menu windows, kill callbacks and the kill sequence.
#include "VodororDLL/runtime/buttons/OnButton.h"

#include <gtest/gtest.h>

#include <string>

#include "Platform/testing/TestTime.h"
#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "VodororDLL/runtime/Sequence.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"
#include "tests/VodororDLL/runtime/buttons/ButtonTestPage.h"

namespace {

using testing_buttons::ButtonTestPage;

// The most negative 32-bit int as a coordinate lies on no button of these tests, so CheckOut takes
// it as a mouse that has gone and CheckIn refuses it.
constexpr int kNoMouse = static_cast<int>(0x80000000u);

// The picture the button's object shows now; null for none.
Picture* Shown(OnButton& button) {
    // The object is used unchecked, so the button must have a live one. A missing sequence, not an
    // empty one, is how a button without a picture to show appears here.
    Sequence* sequence = button.GetCurrentActObj()->GetSequence();
    return sequence != nullptr ? sequence->PicAt(0, 0) : nullptr;
}

// Each of the 14 states meets each of the 8 events on a fresh button, 112 runs in all, so that no
// run starts from what another left behind; only the page, the picture and the mouse position are
// shared.
TEST(OnButtonStates, TransitionTable) {
    // Each event from each state: the state after it and the callbacks it
    // made.  Columns: left press, right press, left release inside and
    // outside, right release inside and outside, mouse in, mouse out.
    enum Event { kL, kR, kLUpIn, kLUpOut, kRUpIn, kRUpOut, kIn, kOut, kEvents };
    // An entry is the state after the event, then a blank and the callback if one was made: "5
    // Down" is state 5 with Down. Entries are indexed by Event, so the enum and the columns must
    // change together.
    struct Row {
        int state;
        const char* after[kEvents];
    };
    // States 0 and 12 swallow every event. With both buttons held the states keep them apart: a
    // right press in 5 gives 9, and from 9 a left release gives 7 while a right release gives 5
    // again, both without a callback.
    const Row table[] = {
        {0, {"0", "0", "0", "0", "0", "0", "0", "0"}},
        {1, {"5 Down", "7 RDown", "1", "1", "1", "1", "1", "1"}},
        {2, {"5 Down", "7 RDown", "2", "2", "2", "2", "13 Into", "2"}},
        {3, {"5 Down", "7 RDown", "3", "3", "3", "3", "3", "3"}},
        {4, {"5 Down", "7 RDown", "11", "4", "11", "4", "11 Into", "4"}},
        {5, {"5", "9 RDown", "11", "4", "5", "5", "5", "6 Outof"}},
        {6, {"5", "9 RDown", "11", "4", "6", "6", "5 Into", "6"}},
        {7, {"9 Down", "7", "7", "7", "11", "4", "7", "8 Outof"}},
        {8, {"9 Down", "7", "8", "8", "11", "4", "7 Into", "8"}},
        {9, {"9", "9", "7", "7", "5", "5", "9", "10 Outof"}},
        {10, {"9", "9", "8", "8", "6", "6", "9 Into", "10"}},
        {11, {"5 Down", "7 RDown", "11", "4", "11", "4", "11", "4 Outof"}},
        {12, {"12", "12", "12", "12", "12", "12", "12", "12"}},
        {13, {"5 Down", "7 RDown", "13", "13", "13", "13", "13", "2 Outof"}},
    };
    ButtonTestPage page;
    UniPicture picture(20, 20, 1, 2, 3, 0);
    ButtonTestPage::MouseAt(15, 15);
    for (const Row& row : table) {
        for (int event = 0; event < kEvents; ++event) {
            auto button = page.MakeButton(10, 10, &picture);
            // The state is set before the cycle, so that the hit test behind kIn and kOut works on
            // what that state shows. The record is emptied last, which leaves only the callbacks
            // of the event itself.
            button->SetState(row.state);
            page.Cycle();
            page.calls.clear();
            switch (event) {
                case kL: button->SetActive(); break;
                case kR: button->SetRActive(); break;
                // The first argument tells whether the release falls inside: from state 5, true
                // leads to 11 and false to 4. No release in the table makes a callback, since a
                // click is a separate call, Click().
                case kLUpIn: button->SetInactive(true, true); break;
                case kLUpOut: button->SetInactive(false, true); break;
                case kRUpIn: button->SetRInactive(true, true); break;
                case kRUpOut: button->SetRInactive(false, true); break;
                case kIn: button->CheckIn(15, 15); break;
                case kOut: button->CheckOut(kNoMouse, kNoMouse); break;
                default: break;
            }
            // Every recorded callback goes into the text, so an event that made one callback too
            // many fails as surely as one that made the wrong one.
            std::string got = std::to_string(button->GetState());
            if (!page.calls.empty()) got += " " + page.Calls();
            EXPECT_EQ(got, row.after[event]) << "state " << row.state << ", event " << event;
        }
    }
}

// The three refused calls must leave no trace: the record at the end holds exactly one Into and
// one Outof, from the two calls that returned true.
TEST(OnButtonStates, MouseInAndOutFollowTheHitTestAndThePageKeepsTheButtonUnderTheMouse) {
    ButtonTestPage page;
    UniPicture picture(20, 20, 1, 2, 3, 0);
    auto button = page.MakeButton(10, 10, &picture);
    page.Cycle();
    EXPECT_FALSE(button->CheckIn(50, 50)) << "beside the button";
    EXPECT_FALSE(button->CheckIn(kNoMouse, kNoMouse));
    // The button covers 20 by 20 pixels from (10, 10), so (15, 15) is on it and there is nothing
    // to leave.
    EXPECT_FALSE(button->CheckOut(15, 15)) << "still over it";
    EXPECT_TRUE(button->CheckIn(15, 15));
    // CheckIn itself enters the button at the page and CheckOut takes it out again; the test never
    // calls the page to do so.
    EXPECT_EQ(page.GetButtonUnderMouse(), button.get());
    EXPECT_TRUE(button->CheckOut(50, 50));
    EXPECT_EQ(page.GetButtonUnderMouse(), nullptr);
    EXPECT_EQ(page.Take(), "Into Outof");
}

// One button goes through all the states, and what it shows is read right after SetState without a
// cycle, so the picture must change with the state at once.
TEST(OnButtonPictures, AnInactivePictureAloneShowsInEveryStateButHiddenAndMask) {
    ButtonTestPage page;
    UniPicture inactive(20, 20, 1, 2, 3, 0);
    auto button = page.MakeButton(10, 10, &inactive);
    for (int state = 0; state <= 13; ++state) {
        // State 12 cannot be left through SetState, so inside the loop it would spoil the check of
        // state 13; it gets its turn after the loop.
        if (state == 12) continue;
        button->SetState(state);
        EXPECT_EQ(Shown(*button), state == 0 ? nullptr : &inactive) << "state " << state;
    }
    button->SetState(12);
    EXPECT_EQ(Shown(*button), nullptr) << "Mask shows only a mask";
    button->SetState(4);
    EXPECT_EQ(button->GetState(), OnButton::Mask) << "state 12 is sticky";
}

// Only GetPicture is asked, so nothing is drawn and the pictures matter by address alone. Of the
// pictures handed to SetPictures, the second is inactive, the third active, the fourth
// right-active, the sixth focus and the seventh mask.
TEST(OnButtonPictures, StateChainsFallBackInOrder) {
    ButtonTestPage page;
    UniPicture active(4, 4, 1, 0, 0, 0), rActive(4, 4, 2, 0, 0, 0), focus(4, 4, 3, 0, 0, 0), inactive(4, 4, 4, 0, 0, 0),
        mask(4, 4, 5, 0, 0, 0);
    auto button = page.MakeButton(0, 0, nullptr);
    using S = OnButton;
    // Inactive and right-active stay empty here, which forces the chains on: RActive ends at
    // focus, and Inactive and Disabled run all the way down to mask.
    button->SetPictures(S::Normal, nullptr, nullptr, &active, nullptr, nullptr, &focus, &mask);
    EXPECT_EQ(button->GetPicture(S::Normal, S::Active), &active);
    EXPECT_EQ(button->GetPicture(S::Normal, S::RActive), &focus) << "right-active, else the focus chain";
    EXPECT_EQ(button->GetPicture(S::Normal, S::RLActive), &active) << "active before the right-active chain";
    EXPECT_EQ(button->GetPicture(S::Normal, S::Inactive), &mask);
    EXPECT_EQ(button->GetPicture(S::Normal, S::Disabled), &mask);
    EXPECT_EQ(button->GetPicture(S::Normal, S::ActiveOut), nullptr) << "no slot of its own";
    EXPECT_EQ(button->GetPicture(S::Pressed, S::Active), nullptr) << "no pressed set";
    // A second SetPictures replaces the whole set, its nulls included. Active is gone, so RLActive
    // goes on to rActive; mask is gone too, and Mask answers null because its chain does not turn
    // back to inactive.
    button->SetPictures(S::Normal, nullptr, &inactive, nullptr, &rActive, nullptr, nullptr, nullptr);
    EXPECT_EQ(button->GetPicture(S::Normal, S::RLActive), &rActive) << "without active, the right-active chain";
    EXPECT_EQ(button->GetPicture(S::Normal, S::Focus), &inactive);
    EXPECT_EQ(button->GetPicture(S::Normal, S::Mask), nullptr);
}

// Which set is selected and which sets exist are separate things: a selected set may be missing,
// and the normal set then stands in for it.
TEST(OnButtonPictures, EmptyingThePressedSetDeletesItAndTheNormalSetShows) {
    ButtonTestPage page;
    UniPicture normal(20, 20, 1, 2, 3, 0), pressed(20, 20, 9, 9, 9, 0);
    auto button = page.MakeButton(10, 10, &normal);
    button->SetPictures(OnButton::Pressed, nullptr, &pressed, nullptr, nullptr, nullptr, nullptr, nullptr);
    button->SetPressed(1);
    EXPECT_EQ(Shown(*button), &pressed);
    // Seven nulls delete the set while it is selected and showing. The button must drop the
    // pressed picture at once, since no cycle runs before Shown looks.
    button->SetPictures(OnButton::Pressed, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(button->GetStateSet(), OnButton::Pressed) << "still selected";
    EXPECT_EQ(button->GetPicture(OnButton::Pressed, OnButton::Inactive), nullptr) << "the set is gone";
    EXPECT_EQ(Shown(*button), &normal);
    // SetPicture creates a missing set empty and fills the one entry;
    // states without a slot change nothing.
    button->SetPicture(OnButton::Grayed, OnButton::ActiveOut, &pressed);
    // Asking for Inactive shows that the picture given for ActiveOut did not land in an entry that
    // other states fall back to.
    EXPECT_EQ(button->GetPicture(OnButton::Grayed, OnButton::Inactive), nullptr);
    button->SetPicture(OnButton::Grayed, OnButton::Inactive, &pressed);
    button->SetStateSet(OnButton::Grayed);
    EXPECT_EQ(Shown(*button), &pressed);
}

// Two buttons share one place and one picture and differ only in the mask, so a different answer
// at (15, 15) can come only from the mask.
TEST(OnButtonHitTest, AMaskPictureDecidesAndDisabledStatesRefuse) {
    ButtonTestPage page;
    UniPicture picture(20, 20, 1, 2, 3, 0);
    UniPicture corner(4, 4, 0, 0, 0, 0);  // the mask covers the lower left corner
    // Drawn at (10, 10), the 4 by 4 mask covers x and y from 10 to 13: (11, 11) hits it and (15,
    // 15) misses, though the 20 by 20 picture reaches to 29.
    auto masked = page.MakeButton(10, 10, &picture, &corner);
    auto plain = page.MakeButton(10, 10, &picture);
    page.Cycle();
    EXPECT_TRUE(masked->IsAt(11, 11));
    EXPECT_FALSE(masked->IsAt(15, 15)) << "the mask decides, not the picture shown";
    EXPECT_TRUE(plain->IsAt(15, 15));
    EXPECT_FALSE(plain->IsAt(35, 15));
    struct Case {
        int state;
        bool at, atAndEnabled;
    };
    // States 1 and 3 are not even found by IsAt. States 2 and 13 are found but not enabled, which
    // lets the mouse move in and out of them, as the transition table has it. In the same table a
    // direct SetActive still presses from 1, 2, 3 and 13, so SetActive does not ask this question
    // itself.
    for (const Case& c : {Case{1, false, false}, Case{2, true, false}, Case{3, false, false}, Case{4, true, true},
                          Case{13, true, false}}) {
        plain->SetState(c.state);
        page.Cycle();
        EXPECT_EQ(plain->IsAt(15, 15) != 0, c.at) << "state " << c.state;
        EXPECT_EQ(plain->IsAtAndEnabled(15, 15) != 0, c.atAndEnabled) << "state " << c.state;
    }
}

// The button compares a press with the one on the page's record: same button, same pixel, and
// recent enough. Each part of the test breaks one of these conditions, or takes the callback away.
TEST(OnButtonPresses, TwoPressesAtOnePixelAreADoubleClickOnePixelApartTwoDowns) {
    struct Case {
        const char* what;
        int secondX;
        bool doubleCallback;
        const char* calls;
    };
    const Case cases[] = {
        {"same pixel", 15, true, "Down DoubleClick"},
        {"one pixel apart", 16, true, "Down Down"},
        {"no double-click callback", 15, false, "Down Down"},
    };
    // The clock stands still: a slow machine cannot push the second press
    // past the double-click time.
    platform::ScopedTestTime clock(100000);
    ButtonTestPage page;
    UniPicture picture(20, 20, 1, 2, 3, 0);
    for (const Case& c : cases) {
        // A new button may take the last one's address: no press is on record.
        page.RecordPress(nullptr, false, 0);
        auto button = page.MakeButton(10, 10, &picture);
        if (!c.doubleCallback) {
            using CB = OnButton::PageCallback;
            // This sets all eleven callbacks anew, so the nulls remove those MakeButton gave. With
            // no double-click callback left, the second press must fall back to Down and not get
            // lost.
            button->SetButtonCallbacks(static_cast<CB>(&ButtonTestPage::OnDown), nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        }
        page.calls.clear();
        ButtonTestPage::MouseAt(15, 15);
        button->SetActive();
        // The press goes on record after SetActive, as the page would do it; recorded before, the
        // first press would already find itself there and count as a double click. The record
        // copies the mouse position, x 15, which the second press at 15 or 16 is measured against.
        page.RecordPress(button.get(), false, timeGetTime());
        // Without this release the button would stay in state 5, where another left press makes no
        // callback at all.
        button->SetInactive(true, true);
        ButtonTestPage::MouseAt(c.secondX, 15);
        button->SetActive();
        EXPECT_EQ(page.Calls(), c.calls) << c.what;
    }
    // A press long ago, or on another button, is no first click.
    auto button = page.MakeButton(10, 10, &picture);
    auto other = page.MakeButton(10, 10, &picture);
    ButtonTestPage::MouseAt(15, 15);
    // The clock stands at 100000, so this press dates from 90000: the button and the pixel match,
    // and only the time rules out a double click.
    page.RecordPress(button.get(), false, timeGetTime() - 10000);
    page.calls.clear();
    button->SetActive();
    button->SetInactive(true, true);
    // Now the time and the pixel match, and only the button on record differs.
    page.RecordPress(other.get(), false, timeGetTime());
    button->SetActive();
    EXPECT_EQ(page.Calls(), "Down Down");
}

// A button's callbacks normally go to its own page. Here that page and its mother both carry
// toolbar menu scripts, so the click must pass two pages on its way up.
TEST(OnButtonCallbacks, AButtonOnAToolbarSubMenuCallsTheOrdinaryPageAbove) {
    ButtonTestPage ordinary;
    DynaPage menuScript("WinToolbarMenuPage");
    DynaPage subMenuScript("WinToolbarSubMenuPage");
    // The mother links run from subMenu to menu to ordinary. A page keeps plain pointers to its
    // mother and script, so these are declared first and outlive it.
    ButtonTestPage menu(64, 64, &ordinary, &menuScript);
    ButtonTestPage subMenu(64, 64, &menu, &subMenuScript);
    UniPicture picture(20, 20, 1, 2, 3, 0);
    auto button = subMenu.MakeButton(0, 0, &picture);
    button->Click();
    EXPECT_EQ(ordinary.Take(), "Click");
    EXPECT_EQ(menu.Calls() + subMenu.Calls(), "");
    // SetCallbackPage redirects; clearing that page goes back to the owner.
    button->SetCallbackPage(&menu);
    button->Click();
    // Clearing does not bring back the first target: the last click lands on subMenu, the button's
    // own page, and no longer climbs to ordinary.
    button->ClearCallbackPage(&menu);
    button->Click();
    EXPECT_EQ(menu.Take(), "Click");
    EXPECT_EQ(subMenu.Take(), "Click");
}

// A sequence that executes nothing and notes the page and the kind of each run, so that a test can
// count the runs and see what they were started with.
class ButtonRecordingSeq : public DynaSeq {
public:
    void Execute(Page* page, DynaCloneHandler*, SeqKind kind) override { runs.push_back({page, kind}); }
    std::vector<std::pair<Page*, SeqKind>> runs;
};

// The first half ends a button by delete while it is on its page, the second one that was detached
// before; in both the kill sequence may run just once.
TEST(OnButtonLife, KillCallbacksRunNewestFirstAndTheKillSequenceRunsOnce) {
    ButtonTestPage page;
    auto* killSeq = new ButtonRecordingSeq;
    ButtonRecordingSeq& kill = *killSeq;
    DynaButton_Scripted declaration;
    declaration.SetKillSeq(killSeq);
    std::string order;
    // The callbacks capture nothing and get the string through their data pointer. Each adds its
    // own letter, so the string shows which ran and in what order.
    auto note = [](void* data, OnButton*) { *static_cast<std::string*>(data) += "a"; };
    auto noteB = [](void* data, OnButton*) { *static_cast<std::string*>(data) += "b"; };
    auto dropped = [](void* data, OnButton*) { *static_cast<std::string*>(data) += "x"; };

    auto* button = page.SetOnButton(page.MakeButton(0, 0, nullptr).release());
    button->SetDynaButton(&declaration);
    button->SetKillCallback(note, &order);
    button->SetKillCallback(dropped, &order);
    button->SetKillCallback(noteB, &order);
    // A callback is taken out by its function and data together; all three share the data, so the
    // function decides. Of a, x and b, set in this order, b and a remain, and newest first gives
    // "ba".
    button->ClearKillCallback(dropped, &order);
    ActiveObject* object = button->GetCurrentActObj();
    ASSERT_NE(object, nullptr);
    delete button;
    EXPECT_EQ(order, "ba");
    ASSERT_EQ(kill.runs.size(), 1u);
    // The sequence still gets the page, so it has to run before the dying button lets go of it.
    EXPECT_EQ(kill.runs[0].first, &page);
    EXPECT_EQ(kill.runs[0].second, DynaSeq::kPage);
    // The button is deleted by now; HasButton only compares addresses and does not read it.
    EXPECT_FALSE(page.HasButton(button)) << "out of the page's lists";

    // Detached first: the sequence runs at ClearPagePtr, and not again.
    kill.runs.clear();
    // The button leaves its unique_ptr because Kill, at the end, is what finishes it.
    auto* detached = page.MakeButton(0, 0, nullptr).release();
    detached->SetDynaButton(&declaration);
    // ClearPagePtr returns the page it lets go, so the second call returns null. The run belongs
    // to the detaching: neither the second call nor Kill adds another, and the count stays at 1.
    EXPECT_EQ(detached->ClearPagePtr(), &page);
    EXPECT_EQ(kill.runs.size(), 1u);
    EXPECT_EQ(detached->ClearPagePtr(), nullptr);
    detached->Kill();
    EXPECT_EQ(kill.runs.size(), 1u);
}

TEST(OnButtonLife, TheButtonsObjectDiesWithItAndADeadObjectIsReplacedAtTheNextRefresh) {
    ButtonTestPage page;
    UniPicture picture(20, 20, 1, 2, 3, 0);
    auto button = page.MakeButton(10, 10, &picture);
    ActiveObject* first = button->GetCurrentActObj();
    delete first;  // the screen deleting a killed object
    // The object tells its button when it goes; otherwise the button would keep a pointer to freed
    // memory and use it at the next change of state.
    EXPECT_EQ(button->GetCurrentActObj(), nullptr);
    // Setting a state is enough of a refresh to make a new object, and state 11 shows the inactive
    // picture, the only one the button has.
    button->SetState(11);
    ASSERT_NE(button->GetCurrentActObj(), nullptr);
    EXPECT_EQ(Shown(*button), &picture);
}

}  // namespace
