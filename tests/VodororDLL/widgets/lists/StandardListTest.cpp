// Standard lists on a real page of the headless backend: lines stacked in
// the list window and checked by their background colours in the window's
// pixels; clicks with Shift and Ctrl, keys, characters and wheel notches
// posted to the page window; the clock set by the test.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/ui/Messages.h"
#include "Sources/TraceLog.h"
#include "VodororDLL/pictures/fonts/PictureFont.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/richtext/PlainTextEdit.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/text/DynaScrollList.h"
#include "VodororDLL/scripts/text/DynaText.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"
#include "VodororDLL/widgets/base/WidgetColors.h"
#include "VodororDLL/widgets/lists/COStandardList.h"
#include "VodororDLL/widgets/lists/CommonObjectList.h"
#include "VodororDLL/widgets/lists/ListElementData.h"
#include "VodororDLL/widgets/lists/ListElementStandardFactory.h"
#include "tests/VodororDLL/support/PlainFields.h"
#include "tests/VodororDLL/widgets/base/EventTestObjects.h"
#include "tests/VodororDLL/widgets/WindowPageFixture.h"
#include "tests/VodororDLL/widgets/lists/ListColors.h"
#include "tests/VodororDLL/widgets/lists/NarrowFont.h"

namespace {

using widgettest::WindowPage;

constexpr int kStandardLineHeight = 20;
constexpr int kStandardListWidth = 100;
constexpr int kStandardListHeight = 50;  // two and a half lines: NumberOfLines 3
constexpr unsigned kLinePixel = 0x0A141E;
constexpr unsigned kSelectedPixel = 0xC86432;

using listtest::kLineColour;
using listtest::kSelectedColour;
using listtest::NarrowFont;

// The list's report receiver: records what it gets and takes the toggle
// request when asked to.
class ListReports : public eventtest::Receiver {
public:
    explicit ListReports(CommonObjectEventManager* manager) : Receiver(manager) {
        onEvent = [this](COEvent* event) { return event->message != CommonObjectList::kTreeToggle || takeToggle; };
    }
    std::vector<intptr_t> Reports(UINT message) const {
        std::vector<intptr_t> data;
        for (const COEvent& event : events) {
            if (event.message == message) data.push_back(event.data);
        }
        return data;
    }
    bool takeToggle = true;
};

// The page with the scroll list "list": a 100 x 50 window at (0, 0) with
// lines of 20 pixels, built when the page first gives it the focus.
class StandardLists : public widgettest::WindowPageTest {
protected:
    StandardLists() {
        auto* text = new DynaText("LineFont");
        text->SetFont(narrow_.font.get());
        text->SetZOrder(50);
        script_->AddText(text);
        declaration_ = new DynaScrollList("list");
        declaration_->SetSize(kStandardListWidth, kStandardListHeight);
        declaration_->SetTextName(new SimpString("LineFont"));
        declaration_->SetLinespacing(kStandardLineHeight);
        declaration_->SetNormalColors(listtest::MakeColors(kLineColour, -1));
        declaration_->SetPressedColors(listtest::MakeColors(kSelectedColour, -1));
        script_->AddScrollList(declaration_);
        for (const char* name : {"a", "b"}) testing_fields::AddPlainField(*script_, name);
        platform::ResetKeyState();
    }
    ~StandardLists() override {
        reports_.reset();
        animSetTime(0);
    }

    // Makes the page and the list with these items (inserted in order, not
    // sorted) and arranges it.
    void Make(std::initializer_list<const char*> items, bool multiple = false) {
        declaration_->SetMultipleSelection(multiple);
        MakePage();
        reports_.emplace(page_->Manager());
        list_ = dynamic_cast<COStandardList*>(page_->Edit("list"));
        ASSERT_NE(list_, nullptr);
        list_->RequestListEvents(reports_->GetID());
        ListElementData* last = nullptr;
        for (const char* item : items) last = list_->InsertData(item, "", 0, false, false, last);
        list_->RedrawList();
        Draw();
    }
    CommonObjectList* List() { return list_->GetCOList(); }
    // The page y of the middle of row n (1 = the window's top row) now.
    static int RowY(int row) { return kStandardListHeight - (row - 1) * kStandardLineHeight - kStandardLineHeight / 2; }
    // Background colour shown in the window's row (1-based).
    unsigned Row(int row) {
        Draw();
        return Pixel(kStandardListWidth - 5, RowY(row));
    }
    std::vector<int> Marked() {
        std::vector<int> marked;
        int n = 1;
        for (ListElementData* e = list_->GetNthElement(1); e != nullptr; e = e->GetNext(), ++n)
            if (e->GetChecked()) marked.push_back(n);
        return marked;
    }
    // A click on the window's row (1-based) through the page window.
    void ClickRow(int row) {
        Draw();
        const LPARAM at = static_cast<LPARAM>(kHeight - 1 - RowY(row)) << 16 | (kStandardListWidth - 5);
        Post(WM_MOUSEMOVE, 0, at);
        Post(WM_LBUTTONDOWN, MK_LBUTTON, at);
        Post(WM_LBUTTONUP, 0, at);
    }
    void Key(WPARAM key) { Post(WM_KEYDOWN, key); }
    void Char(char c) { Post(WM_CHAR, static_cast<unsigned char>(c)); }
    void At(DWORD ms) { animSetTime(ms); }

    NarrowFont narrow_;
    DynaScrollList* declaration_ = nullptr;
    COStandardList* list_ = nullptr;
    std::optional<ListReports> reports_;
};

TEST_F(StandardLists, LinesStackInTheWindowAndCountWholeRows) {
    Make({"one", "two", "three", "four", "five"});
    EXPECT_EQ(List()->NumberOfLines(), 3) << "(50 + 10) / 20";
    EXPECT_EQ(List()->GetViewHeight(), 5 * kStandardLineHeight);
    EXPECT_EQ(Row(1), kLinePixel);
    EXPECT_EQ(Row(2), kLinePixel);
    EXPECT_NE(Pixel(kStandardListWidth + 5, RowY(1)), kLinePixel) << "nothing beside the window";

    // Scrolled by 45 pixels the third line is the first one seen.
    List()->ScrollToY(45, true);
    EXPECT_EQ(List()->FirstVisibleIndex(), 3);
    list_->ScrollTo(1);
    EXPECT_EQ(List()->GetScrollPosY(), 0);

    // Each line's rectangle: row 2 holds the second element.
    EXPECT_EQ(list_->GetElementAt(10, RowY(2)), list_->GetNthElement(2));
    EXPECT_EQ(list_->GetElementAt(kStandardListWidth + 1, RowY(2)), nullptr);
}

TEST_F(StandardLists, ClicksWithShiftExtendTheSelectionAndReportTheItem) {
    Make({"one", "two", "three", "four", "five"}, true);
    page_->Edit("a");
    ClickRow(2);
    EXPECT_EQ(page_->Focused(), list_) << "a click gives the list the focus";
    EXPECT_EQ(reports_->Reports(CommonObjectList::kItemSelected), std::vector<intptr_t>{2});
    EXPECT_EQ(Row(2), kSelectedPixel);
    EXPECT_EQ(Row(1), kLinePixel);

    // Shift-click item 5 (row 3 once item 3 starts the window).
    list_->ScrollTo(3);
    platform::SetHeadlessKeyDown(VK_SHIFT, true);
    ClickRow(3);
    EXPECT_EQ(Marked(), (std::vector<int>{2, 3, 4, 5}));
    auto* factory = list_->GetFactory();
    EXPECT_EQ(factory->GetLastSelectedElement(), list_->GetNthElement(5));
    list_->ScrollTo(1);
    ClickRow(1);
    platform::SetHeadlessKeyDown(VK_SHIFT, false);
    EXPECT_EQ(Marked(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(Row(1), kSelectedPixel);

    // Ctrl flips one item.
    platform::SetHeadlessKeyDown(VK_CONTROL, true);
    ClickRow(2);
    platform::SetHeadlessKeyDown(VK_CONTROL, false);
    EXPECT_EQ(Marked(), (std::vector<int>{1, 3, 4, 5}));
    EXPECT_EQ(Row(2), kLinePixel);
    EXPECT_EQ(List()->GetCurrentIndex(), 2);
}

TEST_F(StandardLists, SingleSelectionKeepsTheSelectedItem) {
    Make({"one", "two", "three"});
    ClickRow(2);
    ClickRow(2);
    EXPECT_EQ(Marked(), std::vector<int>{2});
    ClickRow(1);
    EXPECT_EQ(Marked(), std::vector<int>{1});
    EXPECT_EQ(Row(1), kSelectedPixel);
    EXPECT_EQ(Row(2), kLinePixel);
    EXPECT_EQ(reports_->Reports(CommonObjectList::kItemSelected), (std::vector<intptr_t>{2, 2, 1}));
}

TEST_F(StandardLists, TypeAheadSearchesFromTheSelectionAndBeepsOncePerNewSearch) {
    Make({"apple", "mango", "maple", "melon", "peach"});
    list_->SelectElement(2);  // mango
    const int beeps = platform::HeadlessBeepCount();
    At(10000);
    Char('m');
    EXPECT_EQ(Marked(), std::vector<int>{3}) << "the first m after the selection";
    At(11000);
    Char('e');
    EXPECT_EQ(Marked(), std::vector<int>{4}) << "\"me\" continues from the current item";
    EXPECT_EQ(list_->GetKeyString(), CString("me"));
    EXPECT_EQ(reports_->Reports(CommonObjectList::kItemKeySelected), (std::vector<intptr_t>{3, 4}));

    // A pause starts a new search after the selection, wrapping to the top.
    At(14000);
    Char('a');
    EXPECT_EQ(Marked(), std::vector<int>{1});

    // Nothing begins with z: one beep; the next letter continues the failed
    // search without beeping.
    At(20000);
    Char('z');
    At(20500);
    Char('q');
    EXPECT_EQ(platform::HeadlessBeepCount(), beeps + 1);
    EXPECT_EQ(Marked(), std::vector<int>{1}) << "a failed search keeps the selection";
    At(30000);
    Char('q');
    EXPECT_EQ(platform::HeadlessBeepCount(), beeps + 2);
}

TEST_F(StandardLists, NavigationKeysMoveTheSelectionAndScrollByTheirRules) {
    Make({"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9"});
    const struct {
        const char* what;
        int from;      // the current item
        int scrollTo;  // the row at the window's top before
        WPARAM key;
        int selected;
        int first;  // the row at the window's top after
    } cases[] = {
        {"Down on the last visible line", 3, 1, VK_DOWN, 4, 2},
        {"Down inside the window", 1, 1, VK_DOWN, 2, 1},
        {"Up above the window", 4, 4, VK_UP, 3, 3},
        {"Page Down", 2, 1, VK_NEXT, 5, 3},
        {"Page Up", 6, 5, VK_PRIOR, 3, 3},
        {"Home with the first item visible", 2, 1, VK_HOME, 1, 1},
        {"End", 2, 1, VK_END, 9, 7},
        {"Down on the last item", 9, 7, VK_DOWN, 9, 7},
    };
    for (const auto& c : cases) {
        list_->SelectElement(c.from);
        list_->ScrollTo(c.scrollTo);
        Key(c.key);
        EXPECT_EQ(Marked(), std::vector<int>{c.selected}) << c.what;
        EXPECT_EQ(List()->FirstVisibleIndex(), c.first) << c.what;
        EXPECT_EQ(List()->GetCurrentIndex(), c.selected) << c.what;
        EXPECT_EQ(reports_->Reports(CommonObjectList::kItemKeySelected).back(), c.selected) << c.what;
    }
    // Home scrolls even when its target is visible (row 1 shown at 10 px).
    List()->ScrollToY(10, true);
    Key(VK_HOME);
    EXPECT_EQ(List()->GetScrollPosY(), 0);
    EXPECT_EQ(Row(1), kSelectedPixel);
}

TEST_F(StandardLists, CtrlAOnlyWithMultipleSelectionAndReportedKeys) {
    Make({"one", "two", "three"});
    list_->SelectElement(2);
    Post(WM_KEYDOWN, VK_CONTROL);
    Key('A');
    Post(WM_KEYUP, VK_CONTROL);
    EXPECT_EQ(Marked(), std::vector<int>{2}) << "single selection: nothing changes";
    Key(VK_RETURN);
    Key(VK_F1 + 1);  // neither reported nor acted on
    EXPECT_EQ(reports_->Reports(CommonObjectList::kKey), (std::vector<intptr_t>{'A', VK_RETURN}));
    for (const COEvent& event : reports_->events) {
        if (event.message == CommonObjectList::kKey) {
            EXPECT_EQ(event.sender, list_->GetID());
        }
    }
    EXPECT_EQ(Marked(), std::vector<int>{2});

    // Disabled, the list takes no keys.
    list_->Disable();
    Key(VK_DOWN);
    EXPECT_EQ(Marked(), std::vector<int>{2});
    list_->Enable();
    EXPECT_TRUE(list_->IsEnabled());
}

TEST_F(StandardLists, CtrlASelectsEveryItemOfAMultipleList) {
    Make({"one", "two", "three"}, true);
    Post(WM_KEYDOWN, VK_CONTROL);
    Key('A');
    Post(WM_KEYUP, VK_CONTROL);
    EXPECT_EQ(Marked(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Row(2), kSelectedPixel);
}

TEST_F(StandardLists, WheelNotchesScrollTheListAndTabLeavesIt) {
    Make({"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9"});
    Post(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<uint16_t>(-120)) << 16);
    EXPECT_EQ(List()->GetScrollPosY(), 60) << "three lines of 20 per notch";
    Post(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<uint16_t>(30)) << 16);
    EXPECT_EQ(List()->GetScrollPosY(), 0);

    // Tab passes the disabled field "a" to "b"; with "b" disabled too and
    // leading back, the focus stays.
    auto* a = static_cast<PlainTextEdit*>(page_->Edit("a"));
    auto* b = static_cast<PlainTextEdit*>(page_->Edit("b"));
    page_->Edit(list_);
    a->Disable();
    a->SetNextField("b");
    page_->Edit(list_);
    list_->SetNextField(CString("a"));
    Char('\t');
    EXPECT_EQ(page_->Focused(), b);
    page_->Edit(list_);
    b->Disable();
    b->SetNextField("list");
    Char('\t');
    EXPECT_EQ(page_->Focused(), list_);
    EXPECT_TRUE(reports_->Reports(CommonObjectList::kKey).empty()) << "Tab is no report";
}

TEST_F(StandardLists, SearchesOverTheItems) {
    Make({"Apple", "banana", "Cherry", "cherry", "date", "\xE9toile"});
    ListElementData* found = nullptr;
    EXPECT_EQ(list_->SearchIndexFromText("cherry", &found), 4) << "the exact match";
    EXPECT_EQ(found, list_->GetNthElement(4));
    EXPECT_EQ(list_->SearchIndexFromText("CHERRY", nullptr), 3) << "the first not smaller";
    EXPECT_EQ(list_->SearchIndexFromText("zzz", nullptr), 6) << "else the last";
    EXPECT_EQ(list_->SearchIndexFromText(nullptr, nullptr), 0);
    EXPECT_EQ(list_->SearchIndexFromTextUnsorted("CH"), 3);
    EXPECT_EQ(list_->SearchIndexFromTextUnsorted("x"), 0);
    EXPECT_EQ(list_->GetIndexFromText("cherry"), 4);
    EXPECT_EQ(list_->GetIndexFromText("Date"), 0);
    // Lowered through Windows-1252 and compared as signed bytes: 0xC9 (É)
    // becomes 0xE9, which sorts before every ASCII letter.
    EXPECT_EQ(list_->SearchIndexFromKey('c', 1, 5), 3);
    EXPECT_EQ(list_->SearchIndexFromKey('\xC9', 1, 5), 1);
    EXPECT_EQ(list_->SearchIndexFromKey('z', 1, 5), 5);
}

TEST_F(StandardLists, ContentChangesRebuildTheLines) {
    Make({});
    list_->AddData("b", "", 1, false, false);
    list_->AddData("A", "", 2, false, false);
    list_->AddData("c", "", 3, false, false);
    list_->RedrawList();
    EXPECT_STREQ(list_->GetNthElement(1)->GetText(), "A");
    EXPECT_STREQ(list_->GetNthElement(2)->GetText(), "b");
    EXPECT_EQ(list_->GetIndexFromInfo(3), 3);
    EXPECT_EQ(Row(3), kLinePixel);

    // A ready element goes after the element given (at the head for null)
    // and is answered.
    auto* ready = new ListElementStandardData("zz", "", 4, false, false);
    EXPECT_EQ(list_->InsertData(ready, list_->GetNthElement(1)), ready);
    EXPECT_EQ(list_->GetNthElement(2), ready);
    auto* head = new ListElementStandardData("yy", "", 5, false, false);
    EXPECT_EQ(list_->InsertData(head, nullptr), head);
    EXPECT_EQ(list_->GetNthElement(1), head);
    list_->RedrawList();
    EXPECT_EQ(List()->GetViewHeight(), 5 * kStandardLineHeight);
    list_->SelectElement(5);
    EXPECT_EQ(list_->GetSelectedIndex(0, nullptr), 5);
    EXPECT_EQ(list_->GetSelectedIndex(5, nullptr), 0);
    EXPECT_EQ(List()->FirstVisibleIndex(), 3) << "the selected item scrolled into the window";

    EXPECT_TRUE(list_->RemoveElement(ready));
    list_->RedrawList();
    EXPECT_EQ(List()->GetViewHeight(), 4 * kStandardLineHeight);
    list_->RemoveAllData();
    EXPECT_EQ(list_->GetNthElement(1), nullptr);
    EXPECT_EQ(List()->GetViewHeight(), 0);
    EXPECT_NE(Row(1), kLinePixel) << "no line is left";
}

// A factory that says it draws a tree, standing in for the tree-view
// factory: the list then widens its line masks after width changes.
class TreeLikeFactory : public ListElementStandardFactory {
public:
    using ListElementStandardFactory::ListElementStandardFactory;
    bool IsTreeView() override { return true; }
};

TEST_F(StandardLists, OnlyANewWidthMarksATreesLineWidths) {
    Make({"one", "two"});
    list_->SetFactory(
        new TreeLikeFactory(page_->Manager(), "LineFont", kLineColour, kSelectedColour, -1, -1, false, -1, -1, false));
    list_->AddData("x", "", 0, false, false);
    list_->AddData("y", "", 0, false, false);
    list_->RedrawList();
    ICommonObject* mask = list_->GetNthElement(1)->GetMask();
    ASSERT_NE(mask, nullptr);
    mask->SetWidth(10);
    List()->SetWidth(List()->GetWidth());
    List()->Arrange();
    EXPECT_EQ(mask->GetWidth(), 10) << "the same width marks nothing";
    List()->SetWidth(80);
    List()->Arrange();
    EXPECT_EQ(mask->GetWidth(), List()->GetViewWidth() > 80 ? List()->GetViewWidth() : 80);
    EXPECT_EQ(list_->GetNthElement(2)->GetMask()->GetWidth(), mask->GetWidth());
}

}  // namespace

namespace {

TEST_F(StandardLists, PlusAndMinusAskTheReceiverToToggleTheSelectedNode) {
    Make({});
    list_->SetFactory(
        new TreeLikeFactory(page_->Manager(), "LineFont", kLineColour, kSelectedColour, -1, -1, false, -1, -1, false));
    auto* node = new ListElementTreeViewData(nullptr, true, false, "node", "", 0, false, false);
    auto* leaf = new ListElementTreeViewData(nullptr, false, false, "-leaf", "", 0, false, false);
    list_->InsertData(leaf, list_->InsertData(node, nullptr));
    list_->RedrawList();
    list_->SelectElement(1);
    const int beeps = platform::HeadlessBeepCount();

    At(10000);
    Char('-');  // the node is collapsed: "-" searches
    EXPECT_TRUE(reports_->Reports(CommonObjectList::kTreeToggle).empty());
    EXPECT_EQ(Marked(), std::vector<int>{2}) << "\"-leaf\" found by type-ahead";
    list_->SelectElement(1);
    At(20000);
    Char('+');
    EXPECT_EQ(reports_->Reports(CommonObjectList::kTreeToggle), std::vector<intptr_t>{1});
    EXPECT_EQ(platform::HeadlessBeepCount(), beeps) << "taken by the receiver: no search";

    // A receiver that leaves the request: the character is searched.
    reports_->takeToggle = false;
    At(30000);
    Char('+');
    EXPECT_EQ(reports_->Reports(CommonObjectList::kTreeToggle).size(), 2u);
    EXPECT_EQ(platform::HeadlessBeepCount(), beeps + 1);
}

}  // namespace
