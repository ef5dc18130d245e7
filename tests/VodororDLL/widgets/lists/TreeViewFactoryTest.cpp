// The tree-view line factory on a page drawn into a headless window: the
// flat chain kept by sorted inserts with the flags that draw the tree, the
// indentation of icons and texts, the branch and continuation lines, the
// header, and the expand/collapse buttons (found in the window's pixels by
// the pictures' own colours).
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VodororDLL/pictures/fonts/PictureFont.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/scripts/text/DynaText.h"
#include "VodororDLL/widgets/buttons/CommonObjectButton.h"
#include "VodororDLL/widgets/views/CommonObjectObject.h"
#include "VodororDLL/widgets/views/CommonObjectText.h"
#include "VodororDLL/widgets/base/WidgetColors.h"
#include "VodororDLL/widgets/lists/ListElementData.h"
#include "VodororDLL/widgets/lists/ListElementTreeViewFactory.h"
#include "tests/VodororDLL/widgets/scroll/ScrollBarTestPage.h"
#include "tests/VodororDLL/widgets/lists/NarrowFont.h"

namespace {

using Node = ListElementTreeViewData;
constexpr int kTreeRow = 20;
constexpr int kSpacing = 20;
constexpr int kTreeLineWidth = 300;

using listtest::NarrowFont;

// The area of the window that shows one piece (found by its id in blue), in
// page coordinates.
struct TreeArea {
    int left = 1 << 30, bottom = 1 << 30, right = -1, top = -1;
    bool Empty() const { return right < 0; }
};

class TreeFactory : public scrollbartest::ScrollBarPage {
protected:
    TreeFactory() {
        plus = AddPiece("icon_treeplus", 9, 9);    // id 1
        minus = AddPiece("icon_treeminus", 9, 7);  // id 2
        AddPiece("icon_treeangle", 4, 4);          // id 3
        AddPiece("icon_treeline", 2, 2);           // id 4
        AddPiece("icon_treecircle", 3, 3);         // id 5
        AddPiece("folder", 16, 16);                // id 6
        auto* declaration = new DynaText("LineFont");
        declaration->SetFont(narrow.font.get());
        declaration->SetZOrder(50);
        page.Script().AddText(declaration);
        factory.emplace(&manager, "LineFont", RGBA(10, 20, 30, 0), RGBA(200, 100, 50, 0), -1, -1, false, -1, -1);
        factory->SetTreePics("icon_treeplus", "icon_treeminus", "icon_treeangle", "icon_treeline", "icon_treecircle",
                             kSpacing, kTreeRow, {9, 8}, {9, 2}, {5, 5});
    }
    ~TreeFactory() override {
        for (ICommonObjectCollection* line : lines) delete line;
        factory.reset();
    }

    Node* Add(Node* parent, const char* text, bool hasChildren = false, const char* icon = "") {
        return static_cast<Node*>(
            factory->AddDataSorted(new Node(parent, hasChildren, false, text, icon, 0, false, false)));
    }
    std::string Order() {
        std::string order;
        for (ListElementData* e = factory->GetFirstElement(); e != nullptr; e = e->GetNext()) {
            if (!order.empty()) order += ',';
            order += e->GetText();
        }
        return order;
    }
    // Builds the lines of all elements that have none, row i at page y
    // 400 - 20 i.
    void BuildLines() {
        int row = 0;
        for (ListElementData* e = factory->GetFirstElement(); e != nullptr; e = e->GetNext(), ++row) {
            if (e->GetCollection() != nullptr) continue;
            lines.push_back(factory->CreateElement(e, 0, RowY(row), kTreeLineWidth, kTreeRow, nullptr, nullptr));
        }
    }
    static int RowY(int row) { return 400 - kTreeRow * row; }
    TreeArea Find(int id) {
        Draw();
        const auto pixels = platform::HeadlessWindowPixels(window);
        TreeArea area;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (pixels.At(x, kHeight - 1 - y)[0] != id) continue;
                area.left = std::min(area.left, x);
                area.right = std::max(area.right, x);
                area.bottom = std::min(area.bottom, y);
                area.top = std::max(area.top, y);
            }
        }
        return area;
    }
    static CommonObjectButton* Button(Node* node) {
        CommonObjectBase* found = CommonObjectBase::FindObjectByID(node->GetTreeButtonID());
        return found != nullptr ? dynamic_cast<CommonObjectButton*>(found->CastIfCommonObject()) : nullptr;
    }
    Picture* ButtonPicture(Node* node) {
        CommonObjectButton* button = Button(node);
        return button != nullptr ? button->GetOnButton()->GetPicture(OnButton::Normal, OnButton::Inactive) : nullptr;
    }
    static CommonObjectText* TextOf(ListElementData* element) {
        for (ICommonObject* c = element->GetCollection()->GetChild(); c != nullptr; c = c->GetSibling())
            if (auto* text = dynamic_cast<CommonObjectText*>(c)) return text;
        return nullptr;
    }
    // The object widgets of the line showing that picture, by their position.
    std::vector<std::pair<int, int>> Decorations(ListElementData* element, const char* pictureName) {
        Picture* picture = project->Pic(pictureName, page.GetScreen());
        Draw();  // the objects take their pictures when drawn
        std::vector<std::pair<int, int>> at;
        for (ICommonObject* c = element->GetCollection()->GetChild(); c != nullptr; c = c->GetSibling()) {
            auto* object = dynamic_cast<CommonObjectObject*>(c);
            if (object == nullptr || dynamic_cast<CommonObjectButton*>(c) != nullptr) continue;
            ActiveObject* shown = object->GetActiveObject();
            if (shown != nullptr && shown->GetCurrentPic() == picture)
                at.emplace_back(object->GetPos().x, object->GetPos().y);
        }
        return at;
    }

    NarrowFont narrow;
    PDibPicture* plus = nullptr;
    PDibPicture* minus = nullptr;
    std::optional<ListElementTreeViewFactory> factory;
    std::vector<ICommonObjectCollection*> lines;
};

TEST_F(TreeFactory, SortedInsertsKeepChildrenAfterTheirParentWithTheSiblingFlags) {
    Node* n = Add(nullptr, "N", true);
    Node* b = Add(n, "B");
    Node* a = Add(n, "A");
    EXPECT_EQ(Order(), "N,A,B");
    EXPECT_TRUE(a->HasNextSameLevel());
    EXPECT_FALSE(b->HasNextSameLevel());
    EXPECT_EQ(a->GetLevel(), 1);

    // Roots sort among the roots, behind the descendants of those before.
    Node* m = Add(nullptr, "M", true);
    Add(nullptr, "Z");
    Node* x = Add(a, "x");
    Add(m, "child");
    EXPECT_EQ(Order(), "M,child,N,A,x,B,Z");
    EXPECT_TRUE(m->HasNextSameLevel()) << "M went to the head before N";
    EXPECT_TRUE(n->HasNextSameLevel()) << "Z follows N";
    EXPECT_FALSE(x->HasNextSameLevel());
    EXPECT_EQ(x->GetLevel(), 2);

    EXPECT_TRUE(factory->IsTreeExpanded(n));
    EXPECT_TRUE(factory->IsTreeExpanded(a));
    EXPECT_FALSE(factory->IsTreeExpanded(b));
    EXPECT_TRUE(factory->IsChildOf(x, n));
    EXPECT_FALSE(factory->IsChildOf(n, x));
    EXPECT_FALSE(factory->IsChildOf(x, nullptr));
    EXPECT_FALSE(factory->IsChildOf(nullptr, n));
    EXPECT_EQ(factory->AddDataSorted(nullptr), nullptr);

    // The header stays at the head, whatever its text.
    auto* header = new Node(nullptr, true, false, "zzz", "", 0, false, false);
    factory->SetHeaderElement(header);
    factory->AddDataSorted(header);
    EXPECT_EQ(Order(), "zzz,M,child,N,A,x,B,Z");
    Add(nullptr, "AAA");
    EXPECT_EQ(Order(), "zzz,AAA,M,child,N,A,x,B,Z") << "a root that sorts first goes after the header";
    EXPECT_TRUE(factory->RemoveElement(header));
    EXPECT_EQ(factory->GetHeaderElement(), nullptr);
}

TEST_F(TreeFactory, LinesIndentByLevelAndDrawBranchesLinesAndTheHeader) {
    Node* root = Add(nullptr, "Root", true);
    Node* withIcon = Add(nullptr, "Icon", false, "folder");
    Node* a = Add(root, "a", true);
    Node* b = Add(root, "b");
    Node* a1 = Add(a, "a1");
    ASSERT_EQ(Order(), "Icon,Root,a,a1,b");
    BuildLines();

    EXPECT_EQ(factory->GetLevelOffset(root), kSpacing) << "a root without icon";
    EXPECT_EQ(factory->GetLevelOffset(withIcon), 0);
    EXPECT_EQ(factory->GetLevelOffset(a1), 2 * kSpacing);
    EXPECT_EQ(TextOf(root)->GetPos().x, kSpacing);
    EXPECT_EQ(TextOf(withIcon)->GetPos().x, factory->GetIconSpacing());
    EXPECT_EQ(TextOf(a1)->GetPos().x, 2 * kSpacing);
    EXPECT_FALSE(b->GetTextWasShortened()) << "tree lines are not shortened";

    // Branches at the branch offset plus the indentation; a1's row also
    // carries the continuation line of a, which has a sibling after it.
    EXPECT_TRUE(Decorations(root, "icon_treeangle").empty());
    EXPECT_EQ(Decorations(a, "icon_treeangle"), (std::vector<std::pair<int, int>>{{9, RowY(2) + 8}}));
    EXPECT_EQ(Decorations(a1, "icon_treeangle"), (std::vector<std::pair<int, int>>{{kSpacing + 9, RowY(3) + 8}}));
    EXPECT_EQ(Decorations(a1, "icon_treeline"), (std::vector<std::pair<int, int>>{{9, RowY(3) + 2}}));
    EXPECT_TRUE(Decorations(b, "icon_treeline").empty());

    // The decorations stand in front of the line's children, so the mask
    // keeps the background as its next sibling.
    ICommonObject* mask = a1->GetMask();
    ASSERT_NE(mask, nullptr);
    EXPECT_TRUE(mask->GetSibling()->IsObjectType(CommonObjectBase::kTiledObject));
    EXPECT_EQ(mask->GetPos().x, 0);
    EXPECT_EQ(mask->GetWidth(), kTreeLineWidth);

    // The header shows its own picture and no button.
    auto* header = new Node(nullptr, true, false, "Head", "", 0, false, false);
    factory->SetHeaderElement(header);
    factory->AddDataSorted(header);
    BuildLines();
    EXPECT_EQ(Decorations(header, "icon_treecircle"), (std::vector<std::pair<int, int>>{{5, RowY(0) + 5}}));
    EXPECT_EQ(header->GetTreeButtonID(), 0);
    factory->SetHeaderElementNewText("New head");
    EXPECT_STREQ(TextOf(header)->GetTextContent(), "New head");
    EXPECT_EQ(Decorations(header, "icon_treecircle").size(), 1u) << "rebuilt, not added to";
}

TEST_F(TreeFactory, ButtonsStandAtTheirLevelAndFollowTheToggles) {
    // The button is centred in a level's room and a row.
    EXPECT_EQ(factory->GetButtonInset().x, (kSpacing - 9) / 2);
    EXPECT_EQ(factory->GetButtonInset().y, (kTreeRow - 7) / 2);

    Node* root = Add(nullptr, "Root", true);
    Node* a = Add(root, "a", true);
    Node* leaf = Add(a, "leaf");
    BuildLines();
    ASSERT_EQ(Order(), "Root,a,leaf");
    ASSERT_NE(Button(a), nullptr);
    EXPECT_EQ(leaf->GetTreeButtonID(), 0);
    EXPECT_EQ(ButtonPicture(root), minus) << "expanded";

    // a's button (level 1) at the inset; then the leaf gets a first child
    // and a collapsed button at level spacing + inset.
    TreeArea shown = Find(2);
    EXPECT_EQ(shown.left, (kSpacing - 9) / 2);
    EXPECT_FALSE(Find(1).left == (kSpacing - 9) / 2);
    Node* grandchild = Add(leaf, "g");
    EXPECT_TRUE(leaf->HasChilds());
    ASSERT_NE(Button(leaf), nullptr);
    EXPECT_EQ(ButtonPicture(leaf), plus);
    const TreeArea button = Find(1);
    EXPECT_EQ(button.left, kSpacing + (kSpacing - 9) / 2);
    EXPECT_EQ(button.right - button.left + 1, 9);
    EXPECT_EQ(Button(leaf)->GetPos().x, kSpacing + (kSpacing - 9) / 2);
    EXPECT_EQ(Button(leaf)->GetPos().y, RowY(2) + (kTreeRow - 7) / 2);
    EXPECT_EQ(Button(leaf)->GetZOrder(), 50);

    // Ids: the button finds its node, but clicking it selects nothing.
    const LONG buttonId = leaf->GetTreeButtonID();
    EXPECT_EQ(factory->GetElementByID(buttonId), leaf);
    ListElementData* out = nullptr;
    EXPECT_EQ(factory->OnElementSelected(buttonId, &out), 3);
    EXPECT_EQ(out, leaf);
    EXPECT_FALSE(leaf->GetChecked());
    EXPECT_EQ(factory->OnElementSelected(leaf->GetMaskID(), &out), 3);
    EXPECT_TRUE(leaf->GetChecked());
    EXPECT_EQ(factory->GetElementByID(0), nullptr);
    EXPECT_EQ(factory->GetElementByID(-5), nullptr);

    // The owner answered the toggles: expanded now; collapsed again; and a
    // node that stays collapsed loses its button.
    factory->AfterTreeToggled(leaf, false);
    EXPECT_EQ(ButtonPicture(leaf), minus);
    EXPECT_TRUE(factory->RemoveElement(grandchild));
    factory->AfterTreeToggled(leaf, true);
    EXPECT_EQ(ButtonPicture(leaf), plus);
    EXPECT_TRUE(leaf->HasChilds());
    factory->AfterTreeToggled(leaf, false);
    EXPECT_FALSE(leaf->HasChilds());
    EXPECT_EQ(leaf->GetTreeButtonID(), 0);
    EXPECT_EQ(CommonObjectBase::FindObjectByID(buttonId), nullptr);
    EXPECT_TRUE(Find(1).Empty());
}

TEST_F(TreeFactory, MissingTreePicturesLeaveInsetsAtZero) {
    ListElementTreeViewFactory bare(&manager, "LineFont", 0, 0, -1, -1, false, -1, -1);
    bare.SetTreePics("nothing", "none", "", "", "", 30, kTreeRow, {0, 0}, {0, 0}, {0, 0});
    EXPECT_EQ(bare.GetLevelSpacing(), 30);
    EXPECT_EQ(bare.GetButtonInset().x, 0);
    EXPECT_EQ(bare.GetButtonInset().y, 0);
    EXPECT_TRUE(bare.IsTreeView());
    auto* root = bare.AddDataSorted(new Node(nullptr, true, false, "r", "", 0, false, false));
    bare.AddDataSorted(new Node(static_cast<Node*>(root), false, false, "c", "", 0, false, false));
    ICommonObjectCollection* line = bare.CreateElement(root, 0, 100, 100, kTreeRow, nullptr, nullptr);
    EXPECT_NE(static_cast<Node*>(root)->GetTreeButtonID(), 0) << "a button without picture";
    delete line;

    // Without a page the pictures are not looked up at all.
    CommonObjectEventManager pageless(nullptr);
    ListElementTreeViewFactory detached(&pageless, "", 0, 0, -1, -1, false, -1, -1);
    detached.SetTreePics("icon_treeplus", "icon_treeminus", "", "", "", 44, kTreeRow, {0, 0}, {0, 0}, {0, 0});
    EXPECT_EQ(detached.GetLevelSpacing(), ListElementFactory::kDefaultIconSpacing);
}

}  // namespace
