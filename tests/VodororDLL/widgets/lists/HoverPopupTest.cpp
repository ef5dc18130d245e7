// The hover pop-up of the standard lists on a real page of the headless
// backend: the whole text of a shortened line under the mouse over two
// rectangles (checked in the window's pixels), one pop-up at a time across
// all lists, removed with the list's content, offset by the tree level and
// by the place of a child page, and forgotten (not deleted again) when its
// page goes away.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "VodororDLL/scripts/text/DynaText.h"
#include "VodororDLL/widgets/base/WidgetColors.h"
#include "VodororDLL/widgets/hooks/COPagePicRemoverHook.h"
#include "VodororDLL/widgets/lists/COStandardList.h"
#include "VodororDLL/widgets/lists/COTreeViewList.h"
#include "VodororDLL/widgets/lists/ListElementData.h"
#include "VodororDLL/widgets/lists/ListElementStandardFactory.h"
#include "VodororDLL/widgets/lists/ListElementTreeViewFactory.h"
#include "VodororDLL/widgets/lists/ListHoverPopup.h"
#include "VodororDLL/widgets/views/CommonObjectText.h"
#include "VodororDLL/widgets/views/CommonObjectTiledObject.h"
#include "tests/VodororDLL/support/PictureFonts.h"
#include "tests/VodororDLL/widgets/WindowPageFixture.h"
#include "tests/VodororDLL/widgets/lists/ListColors.h"

namespace {

using listtest::kHighlightColour;
using listtest::kLineColour;
using listtest::kSelectedColour;
using widgettest::WindowPage;

// Rows of 20 in a list 60 high leave room for three lines. With the list at x = 10 and 100 wide,
// its right edge is at 110, so a 150 pixel text shown whole from x = 10 reaches 160 and still fits
// the 200 pixel page. The tests depend on that gap to tell pop-up pixels from list pixels.
constexpr int kPopupRow = 20;
constexpr int kListX = 10;
constexpr int kPopupListWidth = 100;
constexpr int kPopupListHeight = 60;
// These three differ from one another so that a single pixel tells which rectangle was drawn
// there. A shortened line's pop-up takes kShortened for its background and kShortenedSecond for
// its border.
constexpr LONG kSelectedHighlight = RGBA(0, 120, 0, 0);
constexpr LONG kShortened = RGBA(250, 0, 250, 0);
constexpr LONG kShortenedSecond = RGBA(0, 0, 250, 0);

// Drops the top byte of a colour word, so that it can be compared with what Pixel returns.
unsigned RgbOf(LONG word) { return static_cast<unsigned>(word) & 0xFFFFFF; }

// Every printable character a one-pixel block advancing one pixel (ascent
// 10, descent 3): a text's width is its length.
Font* NarrowRigFont(testing_fonts::PictureFontRig& rig) {
    // Covers 0x20 to 0x7E. As each glyph advances one pixel, 150 times 'x' is 150 pixels wide and
    // cannot fit a list of 100, while "short" takes 5.
    for (int c = 0x20; c < 0x7F; ++c) rig.Add({static_cast<char>(c), 1, 1, 0, 0, 1});
    return rig.MakeFont();
}

// The page "Start" (200 x 100) with the text declaration "LineFont"; lists
// of 100 x 60 at (10, 0) with rows of 20.
class HoverPopup : public widgettest::WindowPageTest {
protected:
    // The declaration goes into the page's script before MakePage builds the page, and the lists
    // later find it by the name "LineFont".
    HoverPopup() {
        auto* text = new DynaText("LineFont");
        text->SetFont(NarrowRigFont(rig_));
        text->SetZOrder(50);
        script_->AddText(text);
        MakePage();
    }
    // The pop-up is static state shared by the lists, so it would outlast the test. This body runs
    // before the base fixture's destructor, which means the pop-up is removed before the base part
    // of the fixture is torn down.
    ~HoverPopup() override { ListHoverPopup::Remove(); }

    // The page must be a WindowPage, since the cast is unchecked. The list joins the page's top
    // collection before Init, and ArrangeList comes after the data so that the lines, and with
    // them the masks the tests ask for, exist on return. An empty text list is allowed; the caller
    // then adds its own elements and arranges again.
    template <class List>
    List* MakeList(Page* page, std::initializer_list<const char*> texts, int x = kListX) {
        auto* windowPage = static_cast<WindowPage*>(page);
        auto* list = new List(windowPage->Manager());
        windowPage->Top()->AddObject(list);
        list->Init(x, 0, kPopupListWidth, kPopupListHeight, "LineFont", kPopupRow, kLineColour, kSelectedColour,
                   kHighlightColour, kSelectedHighlight, false, kShortened, kShortenedSecond);
        for (const char* text : texts) list->AddData(text, "", 0, false, false);
        list->ArrangeList();
        return list;
    }
    static ICommonObject* Mask(COStandardList* list, int n) { return list->GetNthElement(n)->GetMask(); }
    // Calls the factory's Hilite with the id of the line's mask, so no mouse message is needed.
    // Elements count from 1.
    static void Hover(COStandardList* list, int n, bool on = true) {
        list->GetFactory()->Hilite(list->GetNthElement(n)->GetMaskID(), on);
    }

    testing_fonts::PictureFontRig rig_{false};
    const std::string long_ = std::string(150, 'x');
};

TEST_F(HoverPopup, AShortenedLineShowsItsWholeTextOverTwoRectangles) {
    COStandardList* list = MakeList<COStandardList>(page_, {"short", long_.c_str()});
    // The precondition of the test: the pop-up depends on this flag, so a text that fitted would
    // make the later checks meaningless.
    ASSERT_TRUE(static_cast<ListElementStandardData*>(list->GetNthElement(2))->GetTextWasShortened());

    // A line that shows its whole text, or the mouse leaving, brings none.
    Hover(list, 1);
    EXPECT_EQ(ListHoverPopup::GetText(), nullptr);
    Hover(list, 2, false);
    EXPECT_EQ(ListHoverPopup::GetText(), nullptr);

    Hover(list, 2);
    CommonObjectText* text = ListHoverPopup::GetText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text->GetTextContent()), long_);
    // The expected places are all taken from the mask, which covers the line. For the height, row
    // 20, descent 3 and ascent 10 give (20 + 3 - 10) / 2 = 6 in whole numbers, so the text sits 6
    // above the mask's y.
    const tagPOINT32 mask = Mask(list, 2)->GetPos();
    const int width = text->GetWidth();
    EXPECT_EQ(width, 150);
    // Text, background and border take falling z-orders, so the text lies over the background and
    // the background over the larger border rectangle, of which a rim stays visible.
    EXPECT_EQ(text->GetZOrder(), 32766);
    EXPECT_EQ(text->GetPos().x, mask.x);
    EXPECT_EQ(text->GetPos().y, mask.y + (kPopupRow + 3 - 10) / 2);
    EXPECT_EQ(ListHoverPopup::GetBackground()->GetZOrder(), 32765);
    EXPECT_EQ(ListHoverPopup::GetBorder()->GetZOrder(), 32764);
    EXPECT_EQ(text->GetCurrentPage(), page_);

    Draw();
    const int middle = mask.y + kPopupRow / 2;
    // x = 130, which is 20 past the list's right edge at 110 and inside the text's 150 pixels.
    const int beyond = kListX + kPopupListWidth + 20;  // right of the list: only the pop-up
    EXPECT_EQ(Pixel(mask.x + 50, middle), RgbOf(kShortened)) << "the line's own background";
    EXPECT_EQ(Pixel(beyond, middle), RgbOf(kShortened)) << "the pop-up's background";
    // The background reaches one pixel past the text on both sides, and the border two more. For a
    // mask at x = 10 the background spans 9 to 160 and the border shows at 7, 8, 161 and 162; 163
    // is already outside.
    EXPECT_EQ(Pixel(mask.x - 1, middle), RgbOf(kShortened));
    EXPECT_EQ(Pixel(mask.x + width, middle), RgbOf(kShortened));
    EXPECT_EQ(Pixel(mask.x - 2, middle), RgbOf(kShortenedSecond)) << "the border around it";
    EXPECT_EQ(Pixel(mask.x - 3, middle), RgbOf(kShortenedSecond));
    EXPECT_EQ(Pixel(mask.x + width + 2, middle), RgbOf(kShortenedSecond));
    EXPECT_NE(Pixel(mask.x + width + 3, middle), RgbOf(kShortenedSecond));
    // Above and below, the border is two pixels as well: y - 2 and y - 1 on one side, y + 20 and y
    // + 21 on the other. The checks at y - 3 and y + 22 make sure it goes no further.
    EXPECT_EQ(Pixel(beyond, mask.y - 1), RgbOf(kShortenedSecond));
    EXPECT_EQ(Pixel(beyond, mask.y - 2), RgbOf(kShortenedSecond));
    EXPECT_EQ(Pixel(beyond, mask.y + kPopupRow + 1), RgbOf(kShortenedSecond));
    EXPECT_NE(Pixel(beyond, mask.y + kPopupRow + 2), RgbOf(kShortenedSecond));
    EXPECT_NE(Pixel(beyond, mask.y - 3), RgbOf(kShortenedSecond));
}

TEST_F(HoverPopup, ThereIsOnePopupForAllListsAndTheContentsRemovalTakesIt) {
    COStandardList* first = MakeList<COStandardList>(page_, {"short", long_.c_str()});
    // Placed at x = 0 instead of 10, so that the text's x tells which list's pop-up is showing.
    COStandardList* second = MakeList<COStandardList>(page_, {long_.c_str()}, 0);
    const int beyond = kListX + kPopupListWidth + 20;
    const int middle = Mask(first, 2)->GetPos().y + kPopupRow / 2;

    Hover(first, 2);
    ASSERT_NE(ListHoverPopup::GetText(), nullptr);
    Hover(first, 1);
    EXPECT_EQ(ListHoverPopup::GetText(), nullptr) << "the next Hilite of the list takes it";
    Draw();
    EXPECT_NE(Pixel(beyond, middle), RgbOf(kShortened));

    Hover(first, 2);
    // The id is kept rather than the pointer, because the old text is deleted by the next Hilite
    // and a new object could be given the same address.
    const LONG before = ListHoverPopup::GetText()->GetID();
    Hover(second, 1);
    ASSERT_NE(ListHoverPopup::GetText(), nullptr);
    EXPECT_NE(ListHoverPopup::GetText()->GetID(), before);
    EXPECT_EQ(CommonObjectBase::FindObjectByID(before), nullptr) << "the first one is deleted";
    EXPECT_EQ(ListHoverPopup::GetText()->GetPos().x, 0) << "another list's Hilite replaces it";

    Hover(second, 1);
    // The pop-up showing here belongs to the second list, yet emptying the first one removes it:
    // removal does not ask whose line it is.
    first->GetFactory()->RemoveAllElements();
    EXPECT_EQ(ListHoverPopup::GetText(), nullptr);
    Hover(second, 1);
    second->RemoveAllData();
    EXPECT_EQ(ListHoverPopup::GetText(), nullptr);
    Draw();
    EXPECT_NE(Pixel(beyond, middle), RgbOf(kShortened));
    EXPECT_NE(Pixel(beyond, middle), RgbOf(kShortenedSecond));
}

TEST_F(HoverPopup, ATreeLineWhoseTextRunsOutShowsItAtItsLevel) {
    // The list starts without texts, so the ArrangeList inside MakeList has no nodes to lay out.
    // It is called again below, once root, child and leaf are linked at levels 0, 1 and 2.
    auto* tree = MakeList<COTreeViewList>(page_, {});
    using Node = ListElementTreeViewData;
    auto* root = static_cast<Node*>(tree->AddData(new Node(nullptr, true, false, "root", "", 0, false, false)));
    auto* child = static_cast<Node*>(tree->AddData(new Node(root, false, false, "child", "", 0, false, false)));
    auto* leaf = static_cast<Node*>(tree->AddData(new Node(child, false, false, long_.c_str(), "", 0, false, false)));
    tree->ArrangeList();
    ListElementTreeViewFactory* factory = tree->GetTreeFactory();
    ASSERT_EQ(leaf->GetLevel(), 2);
    EXPECT_FALSE(leaf->GetTextWasShortened()) << "tree texts are not shortened";

    // "child" is 5 pixels wide and still ends within the list's 100 after its level offset, so
    // there is nothing more to show.
    factory->Hilite(child->GetMaskID(), true);
    EXPECT_EQ(ListHoverPopup::GetText(), nullptr) << "a text within the list";

    factory->Hilite(leaf->GetMaskID(), true);
    CommonObjectText* text = ListHoverPopup::GetText();
    ASSERT_NE(text, nullptr);
    const tagPOINT32 mask = leaf->GetMask()->GetPos();
    // The leaf is at level 2, so its text starts two level spacings right of the mask, and the
    // pop-up must start there too to cover it exactly.
    const int offset = factory->GetLevelOffset(leaf);
    EXPECT_EQ(offset, 2 * factory->GetLevelSpacing());
    EXPECT_EQ(text->GetPos().x, mask.x + offset);
    Draw();
    const int middle = mask.y + kPopupRow / 2;
    // The same rim as for a standard list, measured from the shifted text: one pixel left is
    // background, three pixels left is border, and 140 to the right is still within the 150 pixel
    // text.
    EXPECT_EQ(Pixel(mask.x + offset - 1, middle), RgbOf(kHighlightColour))
        << "a text that runs out: the highlight colours";
    EXPECT_EQ(Pixel(mask.x + offset - 3, middle), RgbOf(kSelectedHighlight));
    EXPECT_EQ(Pixel(mask.x + offset + 140, middle), RgbOf(kHighlightColour));
}

TEST_F(HoverPopup, AChildPagesListShowsItOnTheTopPageAtTheChildsPlace) {
    auto* childScript = new DynaPage("Child");
    childScript->SetSize(kPopupListWidth + 20, kPopupListHeight);
    childScript->SetColorMode(static_cast<DynaPage::ColorMode>(2));
    // The class name makes the child a WindowPage, which MakeList relies on when it casts.
    childScript->SetClassName("WindowPage");
    childScript->SetProject(project_.get());
    auto* declaration = new DynaText("LineFont");
    // The constructor has already put the glyphs into the rig, so a second font is made from them
    // without going through NarrowRigFont again.
    declaration->SetFont(rig_.MakeFont());
    declaration->SetZOrder(50);
    childScript->AddText(declaration);
    project_->AddPage(childScript);
    Page* child = page_->ChildPage("Child", nullptr, 30, 20, 5, nullptr, project_.get());
    ASSERT_NE(child, nullptr);
    ASSERT_EQ(child->GetMotherPage(), page_);

    COStandardList* list = MakeList<COStandardList>(child, {long_.c_str()});
    Hover(list, 1);
    CommonObjectText* text = ListHoverPopup::GetText();
    ASSERT_NE(text, nullptr);
    // The list lives on the child, but the pop-up is put on the mother page. The child is 120 wide
    // and would cut off a text of 150. The mask's place is relative to the child, so the child's
    // (30, 20) is added.
    EXPECT_EQ(text->GetCurrentPage(), page_);
    const tagPOINT32 mask = Mask(list, 1)->GetPos();
    EXPECT_EQ(text->GetPos().x, mask.x + 30);
    EXPECT_EQ(ListHoverPopup::GetBackground()->GetPos().y, mask.y + 20);
    Draw();
    const int middle = mask.y + 20 + kPopupRow / 2;
    // With the mask at x = 10 this reads x = 180, while the child ends at 30 + 120 = 150. The next
    // check reads 192, the outermost border column.
    EXPECT_EQ(Pixel(mask.x + 30 + 140, middle), RgbOf(kShortened)) << "beyond the child page, on the top page";
    EXPECT_EQ(Pixel(mask.x + 30 + 152, middle), RgbOf(kShortenedSecond));
    child->Kill();
}

TEST_F(HoverPopup, APopupWhosePageWentAwayIsNotDeletedAgain) {
    const struct {
        const char* name;
        bool takerInFront;  // a hook attached later takes the page's end
        bool shownAfterIt;  // the pop-up shows again after that hook came
        int watches;        // pop-up hooks on the page's top collection
    } cases[] = {{"alone", false, false, 1},
                 {"behind a hook that takes the end", true, false, 1},
                 {"shown again after a hook that takes the end", true, true, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case uses the page from the constructor; later ones need a new page, as each
        // pass kills its own at the end.
        if (page_ == nullptr) MakePage();
        COStandardList* list = MakeList<COStandardList>(page_, {long_.c_str()});
        // Shown twice on purpose: the second showing must not leave another watching hook behind,
        // so the first two cases expect one.
        Hover(list, 1);
        Hover(list, 1);
        if (c.takerInFront) page_->GetPageCollection()->AddHook(new COPagePicRemoverHook);
        // With another hook now in front, the earlier watch may not hear of the page's end.
        // Showing the pop-up again therefore adds a second watch, which gives the 2 of the last
        // case.
        if (c.shownAfterIt) Hover(list, 1);
        ASSERT_NE(ListHoverPopup::GetText(), nullptr);
        int watches = 0;
        for (COHook* hook = page_->GetPageCollection()->GetHook(); hook != nullptr; hook = hook->GetNext())
            watches += dynamic_cast<COListHoverPopupHook*>(hook) != nullptr ? 1 : 0;
        EXPECT_EQ(watches, c.watches);
        // Killing the page takes the pop-up's widgets with it. ListHoverPopup must drop its
        // pointers then, or the next Hilite would delete them a second time. page_ is cleared by
        // hand so that the next pass makes a new page.
        slot_->Kill();
        ASSERT_EQ(slot_, nullptr);
        page_ = nullptr;
        EXPECT_EQ(ListHoverPopup::GetText(), nullptr);

        // Another list's Hilite deletes nothing (the sanitizer would see it).
        ListElementStandardFactory other(nullptr, "LineFont", kLineColour, kSelectedColour, -1, -1, false, -1, -1,
                                         false);
        // This factory has no elements, so id 1 matches no line and no new pop-up can appear; what
        // runs is the removal of an earlier one.
        other.Hilite(1, true);
        EXPECT_EQ(ListHoverPopup::GetText(), nullptr);
    }
}

}  // namespace
