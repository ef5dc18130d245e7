// Edit-text buttons over a field of fixed character cells: where presses put
// the caret, how drags and double clicks mark, and the right button's rule
// of keeping the marking.
#include "VodororDLL/runtime/buttons/EditTextOnButton.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Platform/time/Time.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/testing/DebugMonitorCapture.h"
#include "Platform/testing/TestTime.h"
#include "Sources/TraceLog.h"
#include "VodororDLL/richtext/PlainTextEdit.h"
#include "VodororDLL/runtime/matrices/TransformMatrix.h"
#include "tests/VodororDLL/runtime/buttons/ButtonTestPage.h"

namespace {

using testing_buttons::ButtonTestPage;

// A real field of `count` characters ("ab.ab." cut to the count) whose
// button gets cells 10 pixels wide from x = 0, one per character; the calls
// the button makes are read from the field's debug lines and its hook.
class FixedCellsEdit : public PlainTextEdit, private PlainTextEdit::PlainTextEditCallback {
public:
    FixedCellsEdit(Page* page, int count)
        : PlainTextEdit(nullptr, 0, 0, 0, nullptr, 0, 0, std::string("ab.ab.").substr(0, static_cast<size_t>(count)).c_str(),
                        nullptr, nullptr, nullptr),
          page_(page),
          cells_(static_cast<size_t>(count)) {
        for (int i = 0; i < count; ++i) {
            cells_[static_cast<size_t>(i)] = {10 * i, 10, i, 0};
            list_.AddTail(&cells_[static_cast<size_t>(i)]);
        }
        SetCallback(this);
        Mark(0, 0);
        capture_.Clear();
    }
    // The page forgets the field it was given.
    ~FixedCellsEdit() override { page_->KillEdit(this); }

    EditTextOnButton::CharData* Cells() { return &list_; }
    void Mark(int caret, int focus) {
        SetCaretAtIndex(focus, false, EditTextOnButton::Chars);
        SetCaretAtIndex(~caret, false, EditTextOnButton::Chars);
        capture_.Clear();
    }
    // The calls since the last Take, joined with "; ": "SetCaretAtIndex
    // <index>" and "RClick".
    std::string Take() {
        std::string joined;
        for (const auto& [channel, message] : capture_.Entries()) {
            if (channel != "TxtEdit") continue;
            const int index = std::atoi(message.c_str() + std::strlen("SetCaretAtIndex("));
            joined += (joined.empty() ? "" : "; ") + std::string("SetCaretAtIndex ") + std::to_string(index);
        }
        if (rclicks_ != 0) joined += (joined.empty() ? "" : "; ") + std::string("RClick");
        rclicks_ = 0;
        capture_.Clear();
        return joined;
    }

    Page* GetPage() override { return page_; }
    void Kill() override {}  // the test owns the field

private:
    void RClick(PlainTextEdit*) override { ++rclicks_; }

    Page* page_;
    std::vector<EditTextOnButtonData> cells_;
    EditTextOnButton::CharData list_;
    platform::DebugMonitorCapture capture_;
    int rclicks_ = 0;
};

class EditTextButton : public testing::Test {
protected:
    ~EditTextButton() override { animSetTime(0); }

    // A press and release of the left (right) button at x; the release
    // outside, so that it adds no click.
    void Press(EditTextOnButton& button, int x, bool right = false) {
        ButtonTestPage::MouseAt(x, 5);
        right ? button.SetRActive() : button.SetActive();
    }
    void Release(EditTextOnButton& button, bool right = false) {
        right ? button.SetRInactive(false, false) : button.SetInactive(false, false);
    }
    std::unique_ptr<EditTextOnButton> Make(FixedCellsEdit& edit, TransformMatrix* matrix = nullptr) {
        auto button = std::make_unique<EditTextOnButton>(&page_, 0, matrix, edit.Cells(), &edit, nullptr, nullptr,
                                                         nullptr);
        button->Reinit(0, 30, 0, 12);
        return button;
    }

    platform::ScopedTestTime clock_{5000};
    ButtonTestPage page_;
};

TEST_F(EditTextButton, ALeftPressPutsTheCaretAtTheCellOrAfterItInItsRightHalf) {
    FixedCellsEdit edit(&page_, 3);
    auto button = Make(edit);
    const struct {
        int x;
        const char* call;
    } cases[] = {
        {3, "SetCaretAtIndex 0"},  {6, "SetCaretAtIndex 1"},  {10, "SetCaretAtIndex 1"},
        {15, "SetCaretAtIndex 1"}, {16, "SetCaretAtIndex 2"}, {29, "SetCaretAtIndex 3"},
        {45, "SetCaretAtIndex 3"},  // past the last character
    };
    for (const auto& c : cases) {
        Press(*button, c.x);
        Release(*button);
        EXPECT_EQ(edit.Take(), c.call) << "x " << c.x;
    }
    EXPECT_EQ(page_.GetActivePage(), &page_) << "the press takes the page's focus";

    // Through the field's matrix, the mouse is taken back into the field.
    TransformMatrix moved(100, 0);
    auto movedButton = Make(edit, &moved);
    Press(*movedButton, 116);
    EXPECT_EQ(edit.Take(), "SetCaretAtIndex 2");

    FixedCellsEdit empty(&page_, 0);
    auto emptyButton = Make(empty);
    Press(*emptyButton, 3);
    EXPECT_EQ(empty.Take(), "") << "an empty field has no caret to place";
}

TEST_F(EditTextButton, AHeldDragMovesTheMarkingAndRepeatsAfter600MsThenEvery100) {
    FixedCellsEdit edit(&page_, 3);
    auto button = Make(edit);
    animSetTime(1000);
    Press(*button, 3);
    EXPECT_EQ(edit.Take(), "SetCaretAtIndex 0");
    const struct {
        DWORD time;
        int x;
        const char* call;
    } steps[] = {
        {1500, 16, "SetCaretAtIndex -3"}, {1600, 16, "SetCaretAtIndex -3"},
        {1650, 45, "SetCaretAtIndex -4"}, {1700, 45, "SetCaretAtIndex -4"},
        {1799, 6, "SetCaretAtIndex -2"},  {1800, 6, "SetCaretAtIndex -2"},
    };
    for (const auto& step : steps) {
        animSetTime(step.time);
        Press(*button, step.x);  // the page repeats SetActive while the button is held
        EXPECT_EQ(edit.Take(), step.call) << "at " << step.time;
    }
    EXPECT_EQ(edit.GetFocus(), (std::pair<int, int>{1, 0})) << "the drag moves the caret end";
    button->Click();  // the release over the field: a last drag step, the repeat just taken
    EXPECT_EQ(edit.Take(), "SetCaretAtIndex -2");
}

TEST_F(EditTextButton, DoubleClicksMarkByWordsThenEverything) {
    FixedCellsEdit edit(&page_, 3);
    auto button = Make(edit);
    // The text "ab.": index 1 lies in the word "ab".
    const std::pair<int, int> expected[] = {{1, 1}, {0, 2}, {0, 3}, {0, 2}};
    for (const auto& marking : expected) {
        Press(*button, 12);
        page_.RecordPress(button.get(), false, timeGetTime());
        Release(*button);
        EXPECT_EQ(edit.Take(), "SetCaretAtIndex 1");
        EXPECT_EQ(edit.GetFocus(), marking);
    }
    clock_.Set(5000 + GetDoubleClickTime() + 1);
    Press(*button, 12);
    EXPECT_EQ(edit.Take(), "SetCaretAtIndex 1") << "too late for a double click";
}

TEST_F(EditTextButton, ARightPressKeepsTheMarkingItFallsInto) {
    FixedCellsEdit edit(&page_, 3);
    auto button = Make(edit);
    edit.Mark(1, 3);
    Press(*button, 16, true);  // index 2
    Release(*button, true);
    EXPECT_EQ(edit.Take(), "") << "inside the marking";
    Press(*button, 25, true);  // the last cell: after it, index 3, an end of the marking
    Release(*button, true);
    EXPECT_EQ(edit.Take(), "");

    // A right double click re-marks by words even there.
    ButtonTestPage::MouseAt(16, 5);
    page_.RecordPress(button.get(), true, timeGetTime());
    Press(*button, 16, true);
    EXPECT_EQ(edit.Take(), "SetCaretAtIndex 2");
    Release(*button, true);

    page_.RecordPress(nullptr, true, 0);
    edit.Mark(2, 3);
    Press(*button, 3, true);
    EXPECT_EQ(edit.Take(), "SetCaretAtIndex 0") << "outside: the caret moves";

    // A right drag marks up to the pointed character outside the marking;
    // the release over the field opens the field's menu.
    ButtonTestPage::MouseAt(45, 5);
    button->SetRActive();
    EXPECT_EQ(edit.Take(), "SetCaretAtIndex -4");
    button->RClick();
    EXPECT_EQ(edit.Take(), "RClick") << "the pointed index now lies in the marking";
}

TEST_F(EditTextButton, TheButtonCoversTheFieldAndLeavesNoPictureBehind) {
    FixedCellsEdit edit(&page_, 3);
    auto button = Make(edit);
    button->Reinit(-5, 30, -2, 12);
    page_.Cycle();
    EXPECT_NE(button->IsAt(-4, 0), 0);
    EXPECT_NE(button->IsAt(29, 11), 0);
    EXPECT_EQ(button->IsAt(31, 5), 0);
    EXPECT_EQ(button->IsAt(5, 13), 0);
    ActiveObject* object = button->GetCurrentActObj();
    ASSERT_NE(object, nullptr);
    button.reset();
    page_.Cycle();  // the screen lets the object go after the pictures went
}

}  // namespace
