// Where menu window pages go on the 1280 x 1024 screen: the top page's
// client area starts at screen (100, 50) and its screen is 600 high; the
// menus are 150 x 100.
#include <gtest/gtest.h>

#include "tests/VodororDLL/widgets/menus/ContextMenuFixture.h"

namespace ctxtest {
namespace {

// Checks the window coordinates a menu's page gets from a position in its creator page, and what
// becomes of that page once the menu is deleted. The set-up builds the part pictures, the top page
// and then a window page as creator, in that order, and each test makes its menu through an event
// manager below that creator.
class ContextMenuPlacement : public ContextMenuTest {
protected:
    void SetUp() override {
        // Every part 100 + 10 + 50 wide: lines 150 wide; top and bottom 50
        // high.
        AddPart(0, {100, 10, 50, 50});
        // Parts 1 to 3 dress lines, and these menus have none, so the height is only top plus
        // bottom, 50 + 50 = 100. The width is the two ends, 100 + 50.
        AddPart(1, {100, 10, 50, 12});
        AddPart(2, {100, 10, 50, 12});
        AddPart(3, {100, 10, 50, 12});
        AddPart(4, {100, 10, 50, 50});
        ASSERT_NE(MakeTop(), nullptr);
        creator_ = MakeWindowCreator();
        ASSERT_NE(creator_, nullptr);
    }
    Page* creator_ = nullptr;
};

TEST_F(ContextMenuPlacement, AMenuWindowPageGoesWhereTheMenuShowsOnTheScreen) {
    const struct {
        int x, y;
        int windowX, windowY;
    } cases[] = {
        {200, 400, 300, 775},
        {1100, 400, 1130, 775},  // kept inside the screen's right edge
        {200, -400, 300, 25},    // not below 25
    };
    CommonObjectContext* menu = MakeMenu(creator_->GetEventManager(), 200, 500);
    Page* page = menu->GetMenuPage();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(menu->GetWidth(), 150);
    ASSERT_EQ(menu->GetHeight(), 100);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        // For x 1100 the window would span 1200 to 1350, so it is pulled back to 1280 - 150 =
        // 1130. For y -400 it would land 800 below the first case, at -25, and 25 is used instead.
        menu->SetPos(c.x, c.y);
        EXPECT_EQ(page->GetX(), c.windowX);
        EXPECT_EQ(page->GetY(), c.windowY);
        EXPECT_EQ(menu->GetPos().x, 0) << "the menu sits at its page's corner";
        EXPECT_EQ(menu->GetPos().y, 0);
        ASSERT_NE(page->GetScreen(), nullptr);
        EXPECT_EQ(page->GetScreen()->GetSizeX(), 151);
        EXPECT_EQ(page->GetScreen()->GetSizeY(), 101);
    }
}

TEST_F(ContextMenuPlacement, AScriptedMenuPageTakesItsMothersScrollOffsets) {
    // The x offset is the whole value at 4, while the y offset sits in the high word at 8. The x
    // of 200 becomes 200 - 10 = 190.
    SetWindowLongA(creator_->m_hWnd, 4, 10);
    SetWindowLongA(creator_->m_hWnd, 8, 20 << 16);
    Page* page = creator_->ChildPage("WinDynaMenuPage", nullptr, -1, -1, 32000, nullptr, project_.get());
    ASSERT_NE(page, nullptr);
    CommonObjectContext* menu = MakeMenu(page->GetEventManager(), 200, 500);
    ASSERT_EQ(menu->GetMenuPage(), page);
    menu->SetPos(200, 400);
    EXPECT_EQ(page->GetX(), 190);
    EXPECT_EQ(page->GetY(), 389);
}

TEST_F(ContextMenuPlacement, DeletingAMenuLetsItsPageGo) {
    CommonObjectContext* menu = MakeMenu(creator_->GetEventManager(), 200, 500);
    Page* page = menu->GetMenuPage();
    ASSERT_NE(page, nullptr);
    // The page outlives its menu, shrunk to 1 x 1, so it can still be read until the top page
    // runs. After that only its address is compared.
    menus_.clear();
    EXPECT_EQ(page->GetScreen()->GetSizeX(), 1);
    EXPECT_EQ(page->GetScreen()->GetSizeY(), 1);
    top_->Run();
    for (Page* child : creator_->GetChildPages()) EXPECT_NE(child, page) << "the page returned";
}

}  // namespace
}  // namespace ctxtest
