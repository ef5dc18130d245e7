// Tree-view lists on a real page of the headless backend: an owner that
// expands and collapses nodes when the list asks (0x300E), clicks on the
// expand/collapse buttons posted to the page window at the place the
// window shows them, "+" typed into the focused list, and the removal of
// nodes with their subtrees.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/ui/Messages.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/pictures/fonts/PictureFont.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/text/DynaScrollList.h"
#include "VodororDLL/scripts/text/DynaText.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"
#include "VodororDLL/widgets/base/WidgetColors.h"
#include "VodororDLL/widgets/lists/COTreeViewList.h"
#include "VodororDLL/widgets/lists/CommonObjectList.h"
#include "VodororDLL/widgets/lists/ListElementData.h"
#include "VodororDLL/widgets/lists/ListElementTreeViewFactory.h"
#include "tests/VodororDLL/widgets/base/EventTestObjects.h"
#include "tests/VodororDLL/widgets/scroll/ScrollBarTestPage.h"
#include "tests/VodororDLL/widgets/WindowPageFixture.h"
#include "tests/VodororDLL/widgets/lists/ListColors.h"
#include "tests/VodororDLL/widgets/lists/NarrowFont.h"

namespace {

using Node = ListElementTreeViewData;
using widgettest::WindowPage;
constexpr int kTreeListRow = 20;
constexpr int kTreeListWidth = 150;
constexpr int kTreeListHeight = 100;
constexpr int kPlus = 1;  // the pieces' ids (blue in every pixel)
constexpr int kMinus = 2;

using listtest::NarrowFont;

// The page with the tree list "list" (150 x 100 at (0, 0), rows of 20) and
// its owner, which knows the children of each node by text: on a toggle it
// inserts them (sorted) or removes them.
class TreeLists : public widgettest::WindowPageTest {
protected:
    TreeLists() {
        for (auto [name, id] : {std::pair{"icon_treeplus", kPlus}, std::pair{"icon_treeminus", kMinus}}) {
            pieces_.push_back(scrollbartest::MakePiece(name, id, 9, 9));
            project_->AddPicture(pieces_.back().get());
        }
        auto* text = new DynaText("LineFont");
        text->SetFont(narrow_.font.get());
        text->SetZOrder(50);
        script_->AddText(text);
        auto* declaration = new DynaScrollList("list");
        declaration->SetTreeList(true);
        declaration->SetSize(kTreeListWidth, kTreeListHeight);
        declaration->SetTextName(new SimpString("LineFont"));
        declaration->SetLinespacing(kTreeListRow);
        declaration->SetNormalColors(listtest::MakeColors(RGBA(10, 20, 30, 0), -1));
        declaration->SetPressedColors(listtest::MakeColors(RGBA(200, 100, 50, 0), -1));
        script_->AddScrollList(declaration);
        MakePage();
        owner_.emplace(page_->Manager());
        owner_->onEvent = [this](COEvent* event) {
            if (event->message != CommonObjectList::kTreeToggle) return true;
            ListElementData* node = list_->GetNthElement(static_cast<int>(event->data));
            if (list_->GetTreeFactory()->IsTreeExpanded(node)) {
                list_->RemoveTreeChilds(node, true);
            } else {
                for (const char* child : children_[node->GetText()]) Add(static_cast<Node*>(node), child);
                list_->ArrangeList();
            }
            return true;
        };
        list_ = dynamic_cast<COTreeViewList*>(page_->Edit("list"));
        EXPECT_NE(list_, nullptr) << "the tree flag makes a tree list";
        if (list_ != nullptr) list_->RequestListEvents(owner_->GetID());
    }
    ~TreeLists() override {
        owner_.reset();
        for (auto& piece : pieces_) project_->RemovePicture(piece.get());
    }

    Node* Add(Node* parent, const char* text) {
        const bool hasChildren = children_.count(text) != 0;
        return static_cast<Node*>(list_->AddData(new Node(parent, hasChildren, false, text, "", 0, false, false)));
    }
    std::string Order() {
        std::string order;
        for (ListElementData* e = list_->GetNthElement(1); e != nullptr; e = e->GetNext())
            order += (order.empty() ? "" : ",") + std::string(e->GetText());
        return order;
    }
    // The toggle requests and selection reports the owner got, in order.
    std::vector<UINT> Reports() const {
        std::vector<UINT> messages;
        for (const COEvent& event : owner_->events)
            if (event.message == CommonObjectList::kTreeToggle || event.message == CommonObjectList::kItemSelected)
                messages.push_back(event.message);
        return messages;
    }
    // Where the window shows the piece: its lowest left pixel in page
    // coordinates, or (-1, -1).
    std::pair<int, int> Shown(int id) {
        Draw();
        const platform::WindowPixels pixels = platform::HeadlessWindowPixels(page_->Window());
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (pixels.At(x, kHeight - 1 - y)[0] == id) return {x, y};
        return {-1, -1};
    }
    // The page y of row n's bottom (1 = the window's top row).
    static int RowBottom(int row) { return kTreeListHeight - row * kTreeListRow; }
    void ClickAt(int x, int y) {
        Draw();
        const LPARAM at = static_cast<LPARAM>(kHeight - 1 - y) << 16 | x;
        Post(WM_MOUSEMOVE, 0, at);
        Post(WM_LBUTTONDOWN, MK_LBUTTON, at);
        Post(WM_LBUTTONUP, 0, at);
    }

    NarrowFont narrow_;
    std::vector<std::unique_ptr<PDibPicture>> pieces_;
    std::map<std::string, std::vector<const char*>> children_;
    COTreeViewList* list_ = nullptr;
    std::optional<eventtest::Receiver> owner_;
};

TEST_F(TreeLists, ButtonClicksAskTheOwnerAndMoveTheSelectionOutOfACollapsedSubtree) {
    children_ = {{"Root", {"N"}}, {"N", {"B", "A"}}};
    ASSERT_NE(list_, nullptr);
    ASSERT_NE(list_->GetTreeFactory(), nullptr);
    Node* root = Add(nullptr, "Root");
    list_->ArrangeList();
    EXPECT_EQ(list_->GetElementFromText("Root", false, nullptr), root);
    // The collapsed button stands at the inset, one row high, centred.
    EXPECT_EQ(Shown(kPlus), (std::pair{(20 - 9) / 2, RowBottom(1) + (kTreeListRow - 9) / 2}));

    // Clicking it: the owner inserts N; the button shows expanded.
    ClickAt(9, RowBottom(1) + 9);
    EXPECT_EQ(Order(), "Root,N");
    EXPECT_EQ(Reports(), (std::vector<UINT>{CommonObjectList::kTreeToggle}));
    EXPECT_EQ(owner_->events[0].data, 1);
    EXPECT_EQ(Shown(kMinus).second, RowBottom(1) + (kTreeListRow - 9) / 2);
    EXPECT_FALSE(root->GetChecked()) << "a button click selects nothing";

    // "+" on the selected collapsed node N asks the owner: B then A give
    // N, A, B, with a sibling after A only.
    list_->SelectElement(2);
    owner_->events.clear();
    Post(WM_CHAR, '+');
    EXPECT_EQ(Reports(), (std::vector<UINT>{CommonObjectList::kTreeToggle}));
    EXPECT_EQ(Order(), "Root,N,A,B");
    Node* a = static_cast<Node*>(list_->GetNthElement(3));
    Node* b = static_cast<Node*>(list_->GetNthElement(4));
    EXPECT_TRUE(a->HasNextSameLevel());
    EXPECT_FALSE(b->HasNextSameLevel());
    EXPECT_EQ(list_->GetElementFromText("a", true, list_->GetElementFromText("N", false, root)), a);
    EXPECT_EQ(list_->GetElementFromText("a", false, list_->GetNthElement(2)), nullptr);
    ListElementData* out = nullptr;
    EXPECT_TRUE(list_->IsTreeExpanded(2, &out));
    EXPECT_EQ(out, list_->GetNthElement(2));

    // A grandchild selected, a click on Root's button: the owner collapses
    // Root, the selection moves to Root and is reported after the toggle.
    list_->SelectElement(a, false);
    EXPECT_TRUE(a->GetChecked());
    owner_->events.clear();
    ClickAt(9, RowBottom(1) + 9);
    EXPECT_EQ(Order(), "Root");
    EXPECT_EQ(Reports(), (std::vector<UINT>{CommonObjectList::kTreeToggle, CommonObjectList::kItemSelected}));
    EXPECT_TRUE(root->GetChecked());
    EXPECT_EQ(Shown(kPlus).second, RowBottom(1) + (kTreeListRow - 9) / 2) << "collapsed again";
    EXPECT_EQ(Shown(kMinus), (std::pair{-1, -1}));
}

TEST_F(TreeLists, RemovingNodesMendsTheTreeFlagsAndButtons) {
    children_ = {{"Root", {}}};
    Node* root = Add(nullptr, "Root");
    Node* leaf = Add(root, "leaf");
    Node* other = Add(root, "other");
    list_->ArrangeList();
    EXPECT_TRUE(leaf->HasNextSameLevel());
    EXPECT_EQ(Shown(kPlus), (std::pair{-1, -1})) << "Root is expanded, the leaf has no button";
    EXPECT_EQ(Shown(kMinus), (std::pair{(20 - 9) / 2, RowBottom(1) + (kTreeListRow - 9) / 2}));

    // A first child gives a leaf a collapsed button; at level 2 the button
    // stands at level spacing + inset.
    Node* deep = Add(leaf, "deep");
    list_->ArrangeList();
    EXPECT_TRUE(leaf->HasChilds());
    EXPECT_EQ(Shown(kPlus), (std::pair{(20 - 9) / 2, RowBottom(2) + (kTreeListRow - 9) / 2}));
    Node* deeper = Add(deep, "deeper");
    list_->ArrangeList();
    EXPECT_EQ(Order(), "Root,leaf,deep,deeper,other");
    EXPECT_EQ(Shown(kPlus), (std::pair{20 + (20 - 9) / 2, RowBottom(3) + (kTreeListRow - 9) / 2}));

    // Removing the only child clears the flag; the rebuilt line has none.
    EXPECT_TRUE(list_->RemoveElement(deeper));
    list_->ArrangeList();
    EXPECT_FALSE(deep->HasChilds());
    EXPECT_EQ(deep->GetTreeButtonID(), 0);
    EXPECT_EQ(Shown(kPlus), (std::pair{(20 - 9) / 2, RowBottom(2) + (kTreeListRow - 9) / 2})) << "only the leaf's";
    EXPECT_TRUE(list_->RemoveElement(deep));

    // The last sibling goes: the one before it has none after it any more;
    // a node with a subtree goes with it.
    EXPECT_TRUE(list_->RemoveElement(other));
    EXPECT_FALSE(leaf->HasNextSameLevel());
    Add(leaf, "x");
    Add(leaf, "y");
    EXPECT_EQ(list_->RemoveTreeChilds(root, true), 3);
    EXPECT_EQ(Order(), "Root");
    EXPECT_FALSE(list_->RemoveElement(nullptr));
    EXPECT_EQ(list_->RemoveTreeChilds(nullptr, true), 0);
    EXPECT_EQ(list_->GetElementFromText(nullptr, false, nullptr), nullptr);
    EXPECT_TRUE(list_->RemoveElement(root));
    EXPECT_EQ(Order(), "");

    // The header goes with all the data.
    auto* header = new Node(nullptr, false, false, "head", "", 0, false, false);
    list_->GetTreeFactory()->SetHeaderElement(header);
    list_->AddData(header);
    list_->RemoveAllData();
    EXPECT_EQ(list_->GetTreeFactory()->GetHeaderElement(), nullptr);
}

}  // namespace
