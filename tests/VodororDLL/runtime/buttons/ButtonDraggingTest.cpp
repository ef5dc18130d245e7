// Dragging buttons and drag groups within limits and margins, the cancelled
// drag, drop functions and the widget button's events.
#include <gtest/gtest.h>

#include <string>

#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/testing/DebugMonitorCapture.h"
#include "Platform/testing/TestTime.h"
#include "Sources/CObString.h"
#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "VodororDLL/runtime/PageClassRegistry.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/buttons/OnButtonWithClick.h"
#include "VodororDLL/runtime/matrices/TransformMatrix.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "tests/VodororDLL/doubles/ScriptedRunnableDouble.h"
#include "tests/VodororDLL/runtime/buttons/ButtonTestPage.h"
#include "tests/VodororDLL/widgets/base/EventTestObjects.h"

namespace {

using testing_buttons::ButtonTestPage;

// Applying the matrix to the origin leaves just its shift in x and y, as (0, 0) has nothing else
// to be moved: an untouched TransformMatrix(40, 30) gives (40, 30).
CPoint32 TranslationOf(const TransformMatrix& matrix) {
    int x = 0;
    int y = 0;
    matrix.Apply(x, y);
    return CPoint32(x, y);
}

// Presses at `from`, moves to `to` and releases there.
void Drag(OnButton& button, POINT from, POINT to) {
    // SetActive takes no position, so the mouse has to be placed before each call. The first
    // SetActive starts the drag at `from`, the second moves it to `to`, and SetInactive ends it.
    // Swapping a MouseAt with its SetActive would measure the distance from the wrong point.
    ButtonTestPage::MouseAt(from.x, from.y);
    button.SetActive();
    ButtonTestPage::MouseAt(to.x, to.y);
    button.SetActive();
    button.SetInactive(true, true);
}

// Each case drags from (100, 100) to (150, 170), a distance of (50, 70), and the limits apply to x
// and y separately. With 0 to 30 and 0 to 100, x is cut to 30 while y stays 70. With a minimum of
// 300 above the maxima 10 and 20, the result (10, 20) is what comes out when the maximum has the
// last word.
TEST(ButtonDragging, LimitsClampTheDragValueAndMinAboveMaxSticksAtMax) {
    struct Case {
        const char* what;
        short minX, minY, maxX, maxY;
        CPoint32 expected;
    };
    const Case cases[] = {
        {"free", -1000, -1000, 1000, 1000, CPoint32(50, 70)},
        {"limits (0, 0, 0, 0) never move", 0, 0, 0, 0, CPoint32(0, 0)},
        {"min above max sticks at max", 300, 300, 10, 20, CPoint32(10, 20)},
        {"clamped each way", 0, 0, 30, 100, CPoint32(30, 70)},
    };
    ButtonTestPage page;
    UniPicture picture(20, 20, 1, 2, 3, 0);
    for (const Case& c : cases) {
        // A new matrix for each case, since the drag moves the group itself and an earlier case's
        // shift would otherwise be added to the next. It is declared before the button, so it
        // outlives the button whose drag data points to it.
        TransformMatrix group(0, 0);
        auto button = page.MakeButton(10, 10, &picture);
        button->SetDragData(
            new OnButton::DragData(&group, c.minX, c.minY, c.maxX, c.maxY, OnButton::DragData::kNoScreenLimit));
        Drag(*button, {100, 100}, {150, 170});
        EXPECT_EQ(TranslationOf(group), c.expected) << c.what;
        EXPECT_FALSE(button->IsDragging()) << "released";
    }
}

// Without a group the button's own position takes the drag value itself, not its start plus the
// distance. Made at (10, 10) and dragged from (100, 100) to (130, 90), it stands at (30, -10), not
// at (40, 0). The position is read while the drag is still going on.
TEST(ButtonDragging, AButtonWithoutGroupMovesToTheDragDistance) {
    ButtonTestPage page;
    UniPicture picture(20, 20, 1, 2, 3, 0);
    auto button = page.MakeButton(10, 10, &picture);
    // Limits can be set without a DragData. They are wide enough here that the distance (30, -10)
    // is not cut.
    button->SetDragMinMax(-500, -500, 500, 500);
    ButtonTestPage::MouseAt(100, 100);
    button->SetActive();
    EXPECT_TRUE(button->IsDragging());
    EXPECT_TRUE(button->IsAt(-9999, -9999)) << "a dragging button is hit everywhere";
    ButtonTestPage::MouseAt(130, 90);
    button->SetActive();
    int x = 0;
    int y = 0;
    button->GetXY(&x, &y);
    EXPECT_EQ(CPoint32(x, y), CPoint32(30, -10));
    EXPECT_FALSE(button->IsRDragging()) << "no right drag data";
}

// The margin is the strip of the button that must stay on the screen: with 20 on 640 by 480, the
// left edge may go as far as 640 - 20 = 620 and the right edge back to 20. The y axis points up,
// so a large mouse y drags towards the top, where the bottom edge stops at 480 - 20 = 460.
TEST(ButtonDragging, AMarginKeepsTheButtonOnAScreenOf640By480) {
    struct Case {
        const char* what;
        POINT to;
        // A pointer to member lets each case name the one edge that its direction holds back.
        int CRect2::*edge;
        int expected;
    };
    const Case cases[] = {
        {"far right: left edge", {5000, 100}, &CRect2::left, 620},
        {"far left: right edge", {-5000, 100}, &CRect2::right, 20},
        {"far up: bottom edge", {100, 5000}, &CRect2::bottom, 460},
        {"far down: top edge", {100, -5000}, &CRect2::top, 20},
    };
    ButtonTestPage page(640, 480);
    UniPicture picture(100, 40, 1, 2, 3, 0);
    for (const Case& c : cases) {
        TransformMatrix group(0, 0);
        auto button = page.MakeButton(200, 200, &picture);
        // The displayed object gets the same matrix that the drag changes. Without this the group
        // would move but the rectangle read below would not follow it.
        button->GetCurrentActObj()->SetTransformMatrix(&group);
        // The limits span the whole range of a short, so the margin of 20 is what stops the drag.
        button->SetDragData(new OnButton::DragData(&group, -32768, -32768, 32767, 32767, 20));
        // The margin is worked out from the rectangle last drawn, so one cycle has to run before
        // the drag. The matrix is still zero, which is why the left edge is at the button's own
        // 200.
        page.Cycle();
        ASSERT_EQ(button->GetLastDisplayRect().left, 200);
        // The move and the release step come in one turn: the second step
        // sees the rectangle the screen drew before the first.
        Drag(*button, {100, 100}, c.to);
        // A second cycle draws the button with the moved matrix. Far to the right the mouse
        // travels 4900, but the group gets a shift of 420, since 200 + 420 = 620.
        page.Cycle();
        EXPECT_EQ(button->GetLastDisplayRect().*c.edge, c.expected) << c.what;
    }
}

// The group starts at (40, 30) and the mouse moves by (60, -10), which gives (100, 20). Cancelling
// restores the starting shift, not zero, so a group that was dragged before keeps its earlier
// place.
TEST(ButtonDragging, EscapePutsTheGroupBackThenCancelDragThenClick) {
    ButtonTestPage page;
    UniPicture picture(20, 20, 1, 2, 3, 0);
    TransformMatrix group(40, 30);
    auto button = page.MakeButton(10, 10, &picture);
    button->SetDragData(new OnButton::DragData(&group, -1000, -1000, 1000, 1000, OnButton::DragData::kNoScreenLimit));
    ButtonTestPage::MouseAt(100, 100);
    button->SetActive();
    ButtonTestPage::MouseAt(160, 90);
    button->SetActive();
    EXPECT_EQ(TranslationOf(group), CPoint32(100, 20)) << "the group follows from where it was";
    // Drops the callbacks of the press and the move, so that the list below holds just what
    // CancelDrag causes, in its order.
    page.calls.clear();
    EXPECT_TRUE(button->CancelDrag());
    EXPECT_EQ(TranslationOf(group), CPoint32(40, 30));
    EXPECT_EQ(page.Take(), "CancelDrag Click Outof");
    EXPECT_EQ(button->GetState(), OnButton::Inactive);
}

TEST(ButtonDragging, BeginDragPrefersTheCallbackElseRunsTheDeclarationsSequence) {
    // Notes the kind it is run with instead of doing anything, which shows both how often a
    // sequence ran and for which event.
    struct RecordingSeq : DynaSeq {
        void Execute(Page*, DynaCloneHandler*, SeqKind kind) override { kinds.push_back(kind); }
        std::vector<int> kinds;
    };
    ButtonTestPage page;
    auto* leftSeq = new RecordingSeq;
    auto* rightSeq = new RecordingSeq;
    // The pointers go to the declaration, and these references keep the recorders within reach for
    // the checks.
    RecordingSeq& left = *leftSeq;
    RecordingSeq& right = *rightSeq;
    DynaButton_Scripted declaration;
    declaration.SetBeginDragSeq(leftSeq);
    declaration.SetRBeginDragSeq(rightSeq);
    auto button = page.MakeButton(0, 0, nullptr);
    // With neither a callback nor a declaration there is nothing to run, so the button reports no
    // begin-drag action.
    EXPECT_FALSE(button->DoesBeginDrag());
    button->SetDynaButton(&declaration);
    ASSERT_TRUE(button->DoesBeginDrag());
    ASSERT_TRUE(button->DoesBeginRDrag());
    button->BeginDrag();
    button->BeginRDrag();
    EXPECT_EQ(left.kinds, std::vector<int>{3});
    EXPECT_EQ(right.kinds, std::vector<int>{6});
    // The callback displaces the declaration's left sequence: its list stays at one entry from the
    // earlier BeginDrag, and the page records "Down" instead.
    button->SetBeginDragFunc(static_cast<OnButton::PageCallback>(&ButtonTestPage::OnDown));
    button->BeginDrag();
    EXPECT_EQ(left.kinds.size(), 1u);
    EXPECT_EQ(page.Take(), "Down");
}

// A page class with one drop function, "Accept", which answers 7 and sets
// the effect to 2, noting its parameter.
class DropPage : public ButtonTestPage {
public:
    // Answers 7 and 2 differ from the results a component leads to (0 or 1), so a case shows at
    // once who answered. `seen` grows over all calls, one "parameter/keyState " entry for each.
    WORD Accept(int, const char* parameter, IDataObject*, DWORD keyState, POINTL, DWORD* effect) {
        seen += std::string(parameter) + "/" + std::to_string(keyState) + " ";
        *effect = 2;
        return 7;
    }
    // The drop functions are looked up by name through this record, so the class has to return its
    // own one for "Accept" to be found.
    PageListNode* GetPageListNode() override { return &record; }

    static PageDragAndDropFuncNode accept;
    static PageListNode record;
    std::string seen;
};

// The cast turns a DropPage member pointer into the general page type the record stores. Such a
// pointer may be called only on an object that really is a DropPage.
PageDragAndDropFuncNode DropPage::accept = {.m_pszName = "Accept",
                                            .m_pFunction = static_cast<PageDragAndDropFunction>(&DropPage::Accept)};
PageListNode DropPage::record = {.m_pszName = "DropPage", .m_pBase = &Page::pagePage, .m_pDragAndDropFuncs = &accept};

TEST(ButtonDrops, ComponentsAnswerFirstThenTheDropFunctionsOfThePageClass) {
    struct Case {
        const char* what;
        bool declared;
        // 0 accepts and leads to result 1, -2 refuses and leads to 0, and -1 means no answer,
        // which passes the call on to the page's drop function.
        int componentStatus;
        // The mouse button bits choose the component call: 2 gives the right-button form, 3 the
        // form for both buttons, and 0 or 1 the plain one.
        DWORD keyState;
        bool drop;
        const char* componentCall;
        int result;
        DWORD effect;
    };
    const Case cases[] = {
        {"a component takes the check", true, 0, 1, false, "CheckDragDrop(Target)", 1, 1},
        {"a component refuses", true, -2, 1, false, "CheckDragDrop(Target)", 0, 0},
        {"right button", true, 0, 2, false, "CheckRDragDrop(Target)", 1, 1},
        {"both buttons", true, 0, 3, false, "CheckRLDragDrop(Target)", 1, 1},
        {"no component: the check function", true, -1, 0, false, "CheckDragDrop(Target)", 7, 2},
        {"a component takes the drop", true, 0, 0, true, "DoDragDrop(Target)", 1, 0},
        {"no component: the drop function", true, -1, 2, true, "DoRDragDrop(Target)", 7, 2},
        {"without declaration no component is asked", false, 0, 0, false, "", 7, 2},
    };
    DropPage page;
    doubles::AddScriptedRunnable(page);
    DynaButton_Scripted declaration("Target");
    CObString accept("Accept");
    SimpString parameter("the parameter");
    for (const Case& c : cases) {
        auto button = page.MakeButton(0, 0, nullptr);
        if (c.declared) button->SetDynaButton(&declaration);
        button->SetOLEDragAndDropData(
            new OnButton::OLEDragAndDropData(&accept, &parameter, &accept, &parameter, &page));
        // The page's component answers every drop call with the case's
        // status (-1: it does not answer).
        doubles::RunnableAnswers services;
        // For -1 the table stays empty, so that no call has an answer set.
        if (c.componentStatus != -1) {
            for (const char* call :
                 {"CheckDragDrop", "CheckRDragDrop", "CheckRLDragDrop", "DoDragDrop", "DoRDragDrop"}) {
                services.statuses[call] = c.componentStatus;
            }
        }
        doubles::ScopedRunnableAnswers script(std::move(services));
        // 99 is no expected effect, so even a case that expects 0 proves that the effect was
        // written.
        DWORD effect = 99;
        const int result = c.drop ? button->ExecDoDragDropFunc(nullptr, c.keyState, POINTL{1, 2}, &effect)
                                  : button->ExecCheckDragDropFunc(nullptr, c.keyState, POINTL{1, 2}, &effect);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(effect, c.effect) << c.what;
        const std::vector<std::string>& calls = doubles::Runnable().offered;
        // The first entry shows which call reached the component. For the case without a
        // declaration the list has to be empty.
        EXPECT_EQ(calls.empty() ? std::string() : calls.front(), c.componentCall) << c.what;
    }
    // The first four cases are settled by the component, so the first entry comes from the fifth,
    // with key state 0. Its 16 characters are the 13 of the parameter, "/0" and the space.
    EXPECT_EQ(page.seen.substr(0, 16), "the parameter/0 ") << "the parameter expanded on the page";
}

// The names are resolved when the drop data is built, so the capture has to exist before that and
// both traces are there before any drop call. An absent name is traced as empty text, hence the
// two spaces in the second message. Later calls answer 0, and the check also overwrites the effect
// 5 with 0.
TEST(ButtonDrops, AnUnknownDropFunctionIsTracedAndAnswersNoEffect) {
    DropPage page;
    platform::DebugMonitorCapture capture;
    CObString unknown("Missing");
    auto button = page.MakeButton(0, 0, nullptr);
    button->SetOLEDragAndDropData(new OnButton::OLEDragAndDropData(&unknown, nullptr, nullptr, nullptr, &page));
    const auto entries = capture.Entries();
    ASSERT_EQ(entries.size(), 2u) << "the check name and the absent drop name";
    EXPECT_EQ(entries[0], std::make_pair(std::string("VodororDLL_Error"),
                                         std::string("::OLEDragAndDropData::SearchFunc: Missing not found!")));
    EXPECT_EQ(entries[1].second, "::OLEDragAndDropData::SearchFunc:  not found!");
    DWORD effect = 5;
    EXPECT_EQ(button->ExecCheckDragDropFunc(nullptr, 0, POINTL{0, 0}, &effect), 0);
    EXPECT_EQ(effect, 0u);
    EXPECT_EQ(button->ExecDoDragDropFunc(nullptr, 0, POINTL{0, 0}, &effect), 0);
}

// Reduces the events to message and data, so that one comparison covers their number, order and
// contents.
std::vector<std::pair<UINT, intptr_t>> Received(const eventtest::Receiver& receiver) {
    std::vector<std::pair<UINT, intptr_t>> got;
    for (const COEvent& event : receiver.events) got.emplace_back(event.message, event.data);
    return got;
}

TEST(WidgetButtons, ClickSendsUpToTheMouseTargetThenClickWithThePackedPosition) {
    ButtonTestPage page;
    UniPicture picture(20, 20, 1, 2, 3, 0);
    eventtest::Receiver mouse(nullptr, true);
    eventtest::Receiver click(nullptr, true);
    OnButtonWithClick button(&page, &picture, 0, 10, 10);
    button.SetMouseCallback(mouse.GetID());
    button.SetClickCallback(click.GetID());
    ButtonTestPage::MouseAt(-3, 7);
    // y goes into the high word and x into the low one. The mask keeps the sign bits of a negative
    // x out of y's half: 7 << 16 is 458752 and -3 & 0xFFFF is 65533, together 524285. Unmasked,
    // the result would be -3 and y would be lost.
    const intptr_t packed = (7 << 16) | (-3 & 0xFFFF);
    button.Click();
    EXPECT_EQ(Received(mouse), (std::vector<std::pair<UINT, intptr_t>>{{9, packed}}));
    EXPECT_EQ(Received(click), (std::vector<std::pair<UINT, intptr_t>>{{4, packed}}));
    ASSERT_EQ(click.events.size(), 1u);
    EXPECT_EQ(click.events[0].sender, click.GetID()) << "without a sender the target sends";
    EXPECT_EQ(page.Calls(), "") << "no page callbacks";

    // Press, mouse in and out go to the mouse target; a second press at the
    // same pixel goes to the double-click target (the clock standing still,
    // within the double-click time however slowly the machine runs).
    platform::ScopedTestTime clock(100000);
    eventtest::Receiver twice(nullptr, true);
    button.SetDoubleClickCallback(twice.GetID());
    // With a sender set, the events name it instead of their own target, as the last check shows
    // for the double-click.
    button.SetSender(click.GetID());
    mouse.events.clear();
    button.SetActive();
    // The page is told of the first press with its time, which gives the second press something to
    // be compared with.
    page.RecordPress(&button, false, timeGetTime());
    button.SetInactive(true, true);
    button.SetActive();
    // Message 9 from Click is missing here, as SetInactive alone does not send it.
    EXPECT_EQ(Received(mouse), (std::vector<std::pair<UINT, intptr_t>>{{7, packed}, {7, packed}}));
    EXPECT_EQ(Received(twice), (std::vector<std::pair<UINT, intptr_t>>{{16, packed}}));
    EXPECT_EQ(twice.events[0].sender, click.GetID());
}

// Setting the drag-and-drop target is what gives the button a begin-drag sequence; before that
// there is none. The target then gets message 13 when a drag begins, 11 for a check and 12 for a
// drop.
TEST(WidgetButtons, TheBeginDragSequenceAndDropsGoToTheDragAndDropTarget) {
    ButtonTestPage page;
    eventtest::Receiver target(nullptr, true);
    OnButtonWithClick button(&page, nullptr, 0, 0, 0);
    EXPECT_EQ(button.GetBeginDragSeq(), nullptr);
    button.SetDnDCallback(target.GetID());
    ASSERT_NE(button.GetBeginDragSeq(), nullptr);
    button.GetBeginDragSeq()->Execute(&page, nullptr, DynaSeq::kClick);
    EXPECT_TRUE(target.events.empty()) << "only a drag sends";
    button.BeginDrag();
    ASSERT_EQ(target.events.size(), 1u);
    EXPECT_EQ(target.events[0].message, 13u);
    // The event carries the page as a Page pointer, so the test compares it with the page
    // converted to that same type.
    EXPECT_EQ(target.events[0].GetData(), static_cast<Page*>(&page));

    // The receiver answers through the record: it writes the effect by way of the pointer, and the
    // caller's variable changes. For the point (3, 4) this gives 7, and the check returns the ID
    // of the target that handled it.
    target.onEvent = [](COEvent* event) {
        auto* record = static_cast<OnButtonWithClick::DragDropEventData*>(event->GetData());
        *record->effect = static_cast<DWORD>(record->x + record->y);
        return true;
    };
    DWORD effect = 0;
    EXPECT_EQ(button.ExecCheckDragDropFunc(nullptr, 0, POINTL{3, 4}, &effect), target.GetID());
    EXPECT_EQ(effect, 7u);
    EXPECT_EQ(target.events.back().message, 11u);
    button.ExecDoDragDropFunc(nullptr, 0, POINTL{3, 4}, &effect);
    EXPECT_EQ(target.events.back().message, 12u);
}

}  // namespace
