// Scroll collections on a real page of the headless backend: the scroller
// messages and the scroll buttons, the placing of the content, and the
// keyboard field that the page gives the focus: keys, characters and wheel
// notches posted to the page window, and the Tab walk.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "Platform/ui/Messages.h"
#include "VodororDLL/richtext/PlainTextEdit.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/scripts/text/DynaScrollList.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"
#include "VodororDLL/widgets/views/CommonObjectMask.h"
#include "VodororDLL/widgets/scroll/CommonObjectScrollCollection.h"
#include "tests/VodororDLL/support/RecordingEdit.h"
#include "tests/VodororDLL/support/PlainFields.h"
#include "tests/VodororDLL/widgets/base/EventTestObjects.h"
#include "tests/VodororDLL/widgets/WindowPageFixture.h"

namespace {

using Scroll = CommonObjectScrollCollection;
using widgettest::WindowPage;

// The list side of a collection: records the reports it gets and answers
// the current-line query with `line` (0: leaves it unanswered).
class ListReceiver : public eventtest::Receiver {
public:
    explicit ListReceiver(CommonObjectEventManager* manager) : Receiver(manager) {
        onEvent = [this](COEvent* event) {
            if (event->message != Scroll::kCurrentLine) return true;
            if (line == 0) return false;
            *static_cast<int32_t*>(event->GetData()) = line;
            return true;
        };
    }
    // The reports of that message, by their data word.
    std::vector<intptr_t> Reports(UINT message) const {
        std::vector<intptr_t> data;
        for (const COEvent& event : events) {
            if (event.message == message) data.push_back(event.data);
        }
        return data;
    }
    int line = 0;
};

// A scroller seen from the collection: it attaches by message and keeps the
// scroll information it is sent.
class RecordingScroller : public eventtest::Receiver {
public:
    explicit RecordingScroller(CommonObjectEventManager* manager) : Receiver(manager) {
        onEvent = [this](COEvent* event) {
            const auto* values = static_cast<const int32_t*>(event->GetData());
            if (event->message == Scroll::kScrollInfoX || event->message == Scroll::kScrollInfoY) {
                infos.push_back({event->message, values[0], values[1], values[2]});
            }
            return true;
        };
    }
    std::vector<std::array<intptr_t, 4>> infos;  // message, visible, total, position
};

// A scroll-list declaration whose widget is a plain scroll collection, made
// by the test.
class ScrollDeclaration : public DynaScrollList {
public:
    ScrollDeclaration(const char* name, std::function<TextEdit*(Page*)> make)
        : DynaScrollList(name), make_(std::move(make)) {}
    TextEdit* Activate(Page* page) override { return make_(page); }

private:
    std::function<TextEdit*(Page*)> make_;
};

// The page with the scroll list "list" (a 100 x 50 window at (0, 0) over
// 100 x 200 of content) with the focus, and the edit fields "a", "b", "c".
class ScrollCollections : public widgettest::WindowPageTest {
protected:
    ScrollCollections() {
        script_->AddScrollList(new ScrollDeclaration("list", [this](Page* page) {
            auto* windowPage = static_cast<WindowPage*>(page);
            scroll_ = new Scroll(windowPage->Manager(), 0, 0, 100, 50);
            scroll_->SetViewWidth(100);
            scroll_->SetViewHeight(200);
            scroll_->RequestListEvents(receiver_->GetID());
            windowPage->Top()->AddObject(scroll_);
            return scroll_;
        }));
        for (const char* name : {"a", "b", "c"}) testing_fields::AddPlainField(*script_, name);
        MakePage();
        receiver_.emplace(page_->Manager());
        page_->Edit("list");
    }
    ~ScrollCollections() override { receiver_.reset(); }

    void Key(WPARAM key) { Post(WM_KEYDOWN, key); }
    void Wheel(int delta) { Post(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<uint16_t>(delta)) << 16); }
    // The record of the field of that name, made when it is not there.
    // The plain field of the name, made and showing "xy" with nothing
    // selected.
    PlainTextEdit* Field(const char* name) {
        TextEdit* field = page_->SearchEdit(name);
        if (field == nullptr) field = page_->Edit(name);
        auto* plain = static_cast<PlainTextEdit*>(field);
        plain->SetText("xy");
        plain->SetCaretAtIndex(0, false, EditTextOnButton::Chars);
        return plain;
    }
    static bool AllSelected(PlainTextEdit* field) { return field->GetFocus() == std::pair<int, int>{0, 2}; }

    Scroll* scroll_ = nullptr;
    std::optional<ListReceiver> receiver_;
};

TEST_F(ScrollCollections, ScrollersAttachByMessageAndScrollItByPositionStepDeltaAndPage) {
    ASSERT_NE(scroll_, nullptr);
    ASSERT_EQ(page_->Focused(), scroll_);
    RecordingScroller scroller(page_->Manager());
    const LONG id = scroll_->GetID();
    scroller.SendEvent(id, Scroll::kAttachY, 0);
    ASSERT_EQ(scroller.infos.size(), 1u);
    EXPECT_EQ(scroller.infos[0], (std::array<intptr_t, 4>{Scroll::kScrollInfoY, 50, 200, 0}));

    // A thumb position scrolls to extent x position / range, unreported.
    scroller.SendEvent(id, Scroll::kPositionY, short{75}, short{150});
    EXPECT_EQ(scroll_->GetScrollPosY(), 75);
    scroller.SendEvent(id, Scroll::kPositionY, short{10}, short{0});
    EXPECT_EQ(scroll_->GetScrollPosY(), 75) << "a range of 0 is ignored";
    EXPECT_EQ(scroller.infos.size(), 1u);

    // Steps: back by count x step, to a whole step; no step of 0 or less.
    scroller.SendEvent(id, Scroll::kStepY, short{1}, short{20});
    EXPECT_EQ(scroll_->GetScrollPosY(), 40);
    EXPECT_EQ(scroller.infos.back(), (std::array<intptr_t, 4>{Scroll::kScrollInfoY, 50, 200, 40}));
    for (short step : {short{0}, short{-5}}) scroller.SendEvent(id, Scroll::kStepY, short{-1}, step);
    EXPECT_EQ(scroll_->GetScrollPosY(), 40);

    // A delta is clamped and written back as moved.
    int32_t delta = 500;
    scroller.SendEvent(id, Scroll::kScrollByY, &delta, 0);
    EXPECT_EQ(scroll_->GetScrollPosY(), 150);
    EXPECT_EQ(delta, 110);

    // Paging: back one window less the line step, forward one less the
    // overlap (at most the window less 10).
    scroller.SendEvent(id, Scroll::kPageByDirection, short{1}, short{-1});
    EXPECT_EQ(scroll_->GetScrollPosY(), 110);
    scroller.SendEvent(id, Scroll::kPageByDirection, short{-1}, short{100});
    EXPECT_EQ(scroll_->GetScrollPosY(), 120);

    const size_t reported = scroller.infos.size();
    scroller.SendEvent(id, Scroll::kDetachY, 0);
    scroll_->ScrollToY(0, true);
    EXPECT_EQ(scroller.infos.size(), reported) << "detached";

    // The same across, with a wider content.
    scroll_->SetViewWidth(300);
    scroller.SendEvent(id, Scroll::kAttachX, 0);
    EXPECT_EQ(scroller.infos.back(), (std::array<intptr_t, 4>{Scroll::kScrollInfoX, 100, 300, 0}));
    scroller.SendEvent(id, Scroll::kStepX, short{-2}, short{7});
    EXPECT_EQ(scroll_->GetScrollPosX(), 14);
    scroller.SendEvent(id, Scroll::kPositionX, short{50}, short{100});
    EXPECT_EQ(scroll_->GetScrollPosX(), 100);
    EXPECT_EQ(scroll_->GetScrollPosY(), 0);
}

TEST_F(ScrollCollections, ScrollButtonsFollowThePositionAndAViewBelowTheWindowStaysAtZero) {
    auto* up = new CommonObjectMask(page_->Manager(), 0, false, false, false, false, 0, 0, 10, 10, false);
    auto* down = new CommonObjectMask(page_->Manager(), 0, false, false, false, false, 0, 20, 10, 10, false);
    scroll_->AddObject(up);
    scroll_->AddObject(down);
    scroll_->SetScrollButtonYUp(up);
    scroll_->SetScrollButtonYDown(down);
    const auto states = [&] {
        return std::array<int, 2>{up->GetOnButton()->GetState(), down->GetOnButton()->GetState()};
    };

    scroll_->ScrollToY(0, true);
    EXPECT_EQ(states(), (std::array<int, 2>{OnButton::Disabled, OnButton::Inactive}));
    scroll_->ScrollToY(80, true);
    EXPECT_EQ(states(), (std::array<int, 2>{OnButton::Inactive, OnButton::Inactive}));
    scroll_->ScrollToY(500, true);
    EXPECT_EQ(scroll_->GetScrollPosY(), 150);
    EXPECT_EQ(states(), (std::array<int, 2>{OnButton::Inactive, OnButton::Disabled}));

    scroll_->SetViewHeight(30);
    for (int y : {20, -5, 1000}) {
        scroll_->ScrollToY(y, true);
        EXPECT_EQ(scroll_->GetScrollPosY(), 0) << y;
        EXPECT_EQ(states(), (std::array<int, 2>{OnButton::Disabled, OnButton::Disabled}));
    }

    // A button its list deleted is left alone.
    scroll_->KillChild(down);
    scroll_->SetViewHeight(200);
    scroll_->ScrollToY(10, true);
    EXPECT_EQ(up->GetOnButton()->GetState(), OnButton::Inactive);
}

TEST_F(ScrollCollections, TheContentFollowsTheWindowAndTheScrollPositionUnlessDisabled) {
    auto* content = new CommonObjectMask(page_->Manager(), 0, false, false, false, false, 0, 0, 100, 200, false);
    scroll_->AddObject(content);
    scroll_->Recalc();
    const auto at = [&] { return std::array<int, 2>{content->GetPos().x, content->GetPos().y}; };

    // The content's top stands at the window's top (y + height) less the
    // scroll position.
    scroll_->Scroll();
    EXPECT_EQ(at(), (std::array<int, 2>{0, -150}));
    scroll_->ScrollToY(30, false);
    EXPECT_EQ(at(), (std::array<int, 2>{0, -120}));
    scroll_->SetPos(10, 20);
    EXPECT_EQ(at(), (std::array<int, 2>{10, -100}));
    EXPECT_EQ(scroll_->GetPos().x, 10);
    EXPECT_EQ(scroll_->GetViewPos().y, -100);

    scroll_->DisableScrolling();
    EXPECT_FALSE(scroll_->IsEnabled());
    scroll_->ScrollToY(60, false);
    EXPECT_EQ(scroll_->GetScrollPosY(), 60);
    EXPECT_EQ(at(), (std::array<int, 2>{10, -100})) << "disabled: the content stays";
    scroll_->Enable();
    EXPECT_EQ(at(), (std::array<int, 2>{10, -70}));

    // Arranging clamps the position to a smaller content and reports it.
    RecordingScroller scroller(page_->Manager());
    scroller.SendEvent(scroll_->GetID(), Scroll::kAttachY, 0);
    content->SetHeight(80);
    scroll_->Arrange();
    EXPECT_EQ(scroll_->GetViewHeight(), 80);
    EXPECT_EQ(scroll_->GetScrollPosY(), 30);
    EXPECT_EQ(scroller.infos.back(), (std::array<intptr_t, 4>{Scroll::kScrollInfoY, 50, 80, 30}));
}

TEST_F(ScrollCollections, KeysScrollTowardTheCurrentLineAndAreReported) {
    const struct {
        const char* what;
        int from;
        WPARAM key;
        int line;
        int to;
    } cases[] = {
        {"Up with the current line fully visible", 10, VK_UP, 3, 10},
        {"Up with the current line above", 50, VK_UP, 2, 10},
        {"Right with the current line below", 0, VK_RIGHT, 9, 40},
        {"Down without line", 0, VK_DOWN, 0, 10},
        {"Page Down", 0, VK_NEXT, 0, 50},
        {"Page Up", 120, VK_PRIOR, 0, 70},
        {"End", 0, VK_END, 0, 150},
        {"Home", 150, VK_HOME, 0, 0},
        {"Insert", 30, VK_INSERT, 0, 30},
    };
    for (const auto& c : cases) {
        scroll_->ScrollToY(c.from, false);
        receiver_->line = c.line;
        receiver_->events.clear();
        Key(c.key);
        EXPECT_EQ(scroll_->GetScrollPosY(), c.to) << c.what;
        EXPECT_EQ(receiver_->Reports(Scroll::kKey), std::vector<intptr_t>{static_cast<intptr_t>(c.key)}) << c.what;
        EXPECT_EQ(receiver_->Reports(Scroll::kCurrentLine).size(), c.key == VK_INSERT ? 0u : 1u) << c.what;
    }
    EXPECT_EQ(scroll_->GetScrollPosX(), 0) << "keys never scroll across";

    // Characters are reported; A and C only with Ctrl, and without scrolling.
    receiver_->events.clear();
    Post(WM_CHAR, 'x');
    Key('C');  // also types "c"
    Key(VK_F1 + 1);
    Post(WM_KEYDOWN, VK_CONTROL);
    Key('A');
    Post(WM_KEYUP, VK_CONTROL);
    EXPECT_EQ(receiver_->Reports(Scroll::kKey), (std::vector<intptr_t>{'x', 'c', 'A'}));
    EXPECT_EQ(scroll_->GetScrollPosY(), 30);
}

TEST_F(ScrollCollections, WheelNotchesMoveByWholeLinesOfAboutSeventyPixels) {
    scroll_->ScrollToY(100, false);
    Wheel(30);
    EXPECT_EQ(scroll_->GetScrollPosY(), 30) << "less than a notch counts as one, back";
    scroll_->ScrollToY(0, false);
    Wheel(-240);
    EXPECT_EQ(scroll_->GetScrollPosY(), 140);
    scroll_->SetLineStep(30);
    Wheel(-120);
    EXPECT_EQ(scroll_->GetScrollPosY(), 150) << "two lines of 30, clamped";
    scroll_->SetLineStep(0);
    EXPECT_EQ(scroll_->GetLineStep(), 1);
}

TEST_F(ScrollCollections, TheFocusReportsAndTheTabWalkPassesDisabledFieldsOnce) {
    PlainTextEdit* a = Field("a");
    PlainTextEdit* b = Field("b");
    PlainTextEdit* c = Field("c");
    receiver_->events.clear();
    page_->Edit("list");
    EXPECT_EQ(receiver_->Reports(Scroll::kActivated), std::vector<intptr_t>{1});
    scroll_->SetNextField(CString("a"));
    scroll_->SetPrevField(CString("c"));
    a->SetNextField("b");
    a->Disable();

    // "a" is passed, "b" takes the focus with all its text selected.
    Post(WM_CHAR, '\t');
    EXPECT_EQ(page_->Focused(), page_->SearchEdit("b"));
    EXPECT_TRUE(AllSelected(b));
    EXPECT_EQ(receiver_->Reports(Scroll::kDeactivated), std::vector<intptr_t>{1});
    EXPECT_TRUE(receiver_->Reports(Scroll::kKey).empty()) << "Tab is not reported";

    // Every other field disabled: the walk comes back, the focus stays.
    page_->Edit("list");
    b->Disable();
    b->SetNextField("list");
    Post(WM_CHAR, '\t');
    EXPECT_EQ(page_->Focused(), scroll_);
    // A cycle of disabled fields that does not lead back ends the walk.
    b->SetNextField("a");
    Post(WM_CHAR, '\t');
    EXPECT_EQ(page_->Focused(), scroll_);

    // Shift+Tab walks the previous fields.
    Post(WM_KEYDOWN, VK_SHIFT);
    Post(WM_CHAR, '\t');
    Post(WM_KEYUP, VK_SHIFT);
    EXPECT_EQ(page_->Focused(), page_->SearchEdit("c"));
    EXPECT_TRUE(AllSelected(c));

    // A name no field has: the field given as next field.
    page_->Edit("list");
    scroll_->SetNextField(CString("nowhere"));
    auto* fallback = new doubles::RecordingEdit;
    scroll_->SetNextField(fallback);
    Post(WM_CHAR, '\t');
    EXPECT_EQ(page_->Focused(), fallback);
    EXPECT_EQ(doubles::EditRecords()[fallback].calls, "SelectAll ");
}

TEST_F(ScrollCollections, ACollectionThatGoesLeavesThePagesFields) {
    ASSERT_EQ(page_->Focused(), scroll_);
    page_->Top()->KillChild(scroll_);
    EXPECT_EQ(page_->Focused(), nullptr);
    EXPECT_EQ(page_->SearchEdit("list"), nullptr);
    Key(VK_DOWN);  // reaches no field
    TextEdit* again = page_->Edit("list");
    EXPECT_EQ(again, scroll_) << "the declaration makes a new one";
}

}  // namespace
