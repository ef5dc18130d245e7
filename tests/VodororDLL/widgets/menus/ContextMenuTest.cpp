// Pop-up menus: composed part pictures, lines and separators, the page a
// menu chooses, hiding and showing, the idle close, help topics and the
// submenu opened from a hovered line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/widgets/buttons/CommonObjectButton.h"
#include "tests/VodororDLL/widgets/menus/ContextMenuFixture.h"
#include "tests/VodororDLL/widgets/WidgetTestObjects.h"

namespace ctxtest {
namespace {

const char* PageNameOf(Page* page) {
    return page != nullptr && page->GetDynaPage() != nullptr ? page->GetDynaPage()->GetPageName() : "";
}

int CountChildren(CommonObjectContext* menu) {
    int count = 0;
    for (ICommonObject* child = menu->GetChild(); child != nullptr; child = child->GetSibling()) ++count;
    return count;
}

class ContextMenus : public ContextMenuTest {
protected:
    void SetUp() override {
        AddParts();
        ASSERT_NE(MakeTop(), nullptr);
        AddPiece(9, 0, 40, 6);  // an icon 40 wide
    }
    Picture* Icon() { return project_->Pic("p9l", top_->GetScreen()); }

    // Compares the host window's rows of a line (its upper edge at page y
    // `top`, its left at x) from `firstRow` up with the composed picture of
    // the part, over `columns` columns.
    void ExpectLineShows(int x, int top, int part, int width, int columns, int firstRow = 0) {
        SCOPED_TRACE("part " + std::to_string(part) + " at y " + std::to_string(top));
        const PartSize& size = sizes_[part];
        for (int row = firstRow; row < size.height; ++row) {
            for (int column = 0; column < columns; ++column) {
                // Picture rows run upward from the line's lower edge.
                ASSERT_EQ(Pixel(x + column, top - size.height + row), ComposedColour(part, size, width, column, row))
                    << "at " << column << "," << row;
            }
        }
    }
};

TEST_F(ContextMenus, AWiderLineRecomposesEveryPartANarrowerOneChangesNothing) {
    CommonObjectContext* menu = MakeMenu(top_->GetEventManager(), 50, 300);
    SetSeparator(menu);
    // The widest ends (part 1: 6 + 4) set the first width.
    ASSERT_EQ(menu->GetLineWidth(), 10);
    for (int part = 0; part < 6; ++part) ExpectComposed(menu, part, 10);
    EXPECT_EQ(menu->GetWidth(), 10);
    EXPECT_EQ(menu->GetHeight(), 10) << "top and bottom piece";

    // Icon at x 5, 40 wide, 8 to its right.
    ASSERT_NE(menu->AddContext("wide", Icon(), 5, 0, 8, true), nullptr);
    EXPECT_EQ(menu->GetLineWidth(), 53);
    for (int part = 0; part < 6; ++part) ExpectComposed(menu, part, 53);
    EXPECT_EQ(menu->GetWidth(), 53);
    EXPECT_EQ(menu->GetHeight(), 22);

    ASSERT_NE(menu->AddContext("narrow", Icon(), 0, 0, 2, true), nullptr);
    EXPECT_EQ(menu->GetLineWidth(), 53);
    for (int part = 0; part < 6; ++part) ExpectComposed(menu, part, 53);
    EXPECT_EQ(menu->GetHeight(), 34);

    // On the screen: the top piece at the opening point, the lines below in
    // the order they came, the bottom piece last.
    Draw();
    const tagPOINT32 at = menu->GetPos();
    EXPECT_EQ(at.x, 50);
    EXPECT_EQ(at.y + menu->GetHeight(), 300);
    ExpectLineShows(50, 300, 0, 53, 53);
    // The lines above their icons (6 high).
    ExpectLineShows(50, 295, 1, 53, 53, 6);
    ExpectLineShows(50, 283, 1, 53, 53, 6);
    ExpectLineShows(50, 271, 4, 53, 53);
}

TEST_F(ContextMenus, TwoSeparatorsInARowAddOne) {
    CommonObjectContext* menu = MakeMenu(top_->GetEventManager(), 50, 300);
    EXPECT_EQ(menu->AddSeparator(), nullptr) << "no separator picture yet";
    SetSeparator(menu);
    const int children = CountChildren(menu);
    EXPECT_NE(menu->AddSeparator(), nullptr);
    EXPECT_EQ(menu->AddSeparator(), nullptr);
    EXPECT_EQ(CountChildren(menu), children + 1);
    EXPECT_EQ(menu->GetHeight(), 13);

    // A line in between allows the next one.
    ASSERT_NE(menu->AddContext("line", Icon(), 0, 0, 0, true), nullptr);
    EXPECT_NE(menu->AddSeparator(), nullptr);
    EXPECT_EQ(CountChildren(menu), children + 3);
    EXPECT_EQ(menu->GetHeight(), 28);
    EXPECT_EQ(menu->GetPos().y + menu->GetHeight(), 300) << "the upper edge stays at the opening point";
}

TEST_F(ContextMenus, ChoosesItsPageByCreatorAndOpeningPoint) {
    Page* creator = MakeWindowCreator();
    ASSERT_NE(creator, nullptr);
    ASSERT_TRUE(creator->IsWinWinPage(nullptr, nullptr, nullptr, nullptr));

    CommonObjectContext* onTop = MakeMenu(top_->GetEventManager(), 50, 300);
    EXPECT_EQ(onTop->GetMenuPage(), nullptr) << "the top page is no window page";
    EXPECT_EQ(onTop->GetManager(), top_->GetEventManager());

    CommonObjectContext* recent = MakeMenu(creator->GetEventManager(), 50, -3);
    ASSERT_NE(recent->GetMenuPage(), nullptr);
    EXPECT_STREQ(PageNameOf(recent->GetMenuPage()), "WinRecentMenuPage");
    EXPECT_EQ(recent->GetMenuPage()->GetMotherPage(), creator);
    EXPECT_EQ(recent->GetManager(), recent->GetMenuPage()->GetEventManager());

    CommonObjectContext* plain = MakeMenu(creator->GetEventManager(), 50, 300);
    ASSERT_NE(plain->GetMenuPage(), nullptr);
    EXPECT_STREQ(PageNameOf(plain->GetMenuPage()), "WinMenuPage");

    // A menu made in a scripted menu's page lives in that page.
    Page* dyna = creator->ChildPage("WinDynaMenuPage", nullptr, -1, -1, 32000, nullptr, project_.get());
    ASSERT_NE(dyna, nullptr);
    CommonObjectContext* scripted = MakeMenu(dyna->GetEventManager(), 50, 300);
    EXPECT_EQ(scripted->GetMenuPage(), dyna);
    EXPECT_EQ(dyna->GetChildPages().size(), 0u);
}

TEST_F(ContextMenus, ClosingHidesByNineThousandAndOpeningWithoutAPointShowsAgain) {
    CommonObjectContext* menu = MakeMenu(top_->GetEventManager(), 50, 300);
    ASSERT_TRUE(menu->IsOpen());
    const tagPOINT32 shown = menu->GetPos();
    menu->Close(false);
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_EQ(menu->GetPos().x, shown.x + 9000);
    EXPECT_EQ(menu->GetPos().y, shown.y + 9000);
    menu->Open(0, 0);
    EXPECT_EQ(menu->GetPos().x, shown.x);
    EXPECT_EQ(menu->GetPos().y, shown.y);

    // In a menu window page the window moves.
    Page* creator = MakeWindowCreator();
    ASSERT_NE(creator, nullptr);
    CommonObjectContext* windowed = MakeMenu(creator->GetEventManager(), 50, 300);
    Page* page = windowed->GetMenuPage();
    ASSERT_NE(page, nullptr);
    const int x = page->GetX();
    const int y = page->GetY();
    windowed->Close(true);
    EXPECT_EQ(page->GetX(), x + 9000);
    EXPECT_EQ(page->GetY(), y + 9000);
    EXPECT_EQ(windowed->GetMenuPage(), page) << "a closed menu keeps its page";
    windowed->Open(0, 0);
    EXPECT_EQ(page->GetX(), x);
    EXPECT_EQ(page->GetY(), y);

    // With a point: the upper edge at the point, 15 to the left.
    menu->Close(false);
    menu->Open(215, 400);
    EXPECT_EQ(menu->GetPos().x, 200);
    EXPECT_EQ(menu->GetPos().y + menu->GetHeight(), 400);
}

TEST_F(ContextMenus, ClosesOnceLeftLongerThanTheDelayButNotWhileASubmenuIsOpen) {
    CommonObjectContext* menu = MakeMenu(top_->GetEventManager(), 50, 300, "0", 500);
    CommonObjectContext* submenu =
        menu->AddSubMenu(nullptr, 0, 0, nullptr, "", -1, 0, 0, nullptr, 0, 0, false, 20, true, -1, "");
    ASSERT_NE(submenu, nullptr);
    EXPECT_FALSE(submenu->IsOpen());
    EXPECT_EQ(menu->GetChildContext(), submenu);
    EXPECT_EQ(submenu->GetParentContext(), menu);

    MouseAt(55, 297);  // on the top piece
    TurnAt(10100);
    MouseAt(600, 20);
    TurnAt(10200);  // left: closes after 10700
    TurnAt(10700);
    EXPECT_TRUE(menu->IsOpen());
    TurnAt(10701);
    EXPECT_FALSE(menu->IsOpen());

    // Open again with the submenu open and the mouse over the submenu only.
    menu->Open(0, 0);
    submenu->Open(400, 200);
    ASSERT_TRUE(submenu->IsOpen());
    EXPECT_EQ(menu->GetActiveChildContext(), submenu);
    const tagPOINT32 sub = submenu->GetPos();
    MouseAt(sub.x + 2, sub.y + 2);
    TurnAt(11000);
    TurnAt(12000);
    TurnAt(13000);
    EXPECT_TRUE(menu->IsOpen()) << "left, but its submenu is open";
    EXPECT_TRUE(submenu->IsOpen());

    // Leaving the submenu too: it closes first, then the menu.
    MouseAt(600, 20);
    TurnAt(13100);
    TurnAt(13601);
    EXPECT_FALSE(submenu->IsOpen());
    EXPECT_EQ(menu->GetActiveChildContext(), nullptr);
    EXPECT_TRUE(menu->IsOpen());
    TurnAt(13700);
    EXPECT_FALSE(menu->IsOpen());
}

TEST_F(ContextMenus, AMenuNeverEnteredClosesTwoSecondsAfterOpeningAndTellsItsNotifyObject) {
    widgettest::TestWidget receiver(top_->GetEventManager());
    const std::string context = std::to_string(receiver.GetID()) + " menu";
    MouseAt(600, 20);
    animSetTime(20000);
    CommonObjectContext* menu = MakeMenu(top_->GetEventManager(), 50, 300, context.c_str(), 500);
    EXPECT_EQ(menu->GetNotifyer(), receiver.GetID());
    TurnAt(21000);
    TurnAt(22000);
    EXPECT_TRUE(menu->IsOpen());
    TurnAt(22001);
    EXPECT_FALSE(menu->IsOpen());
    ASSERT_FALSE(receiver.events.empty());
    const COEvent& closed = receiver.events.back();
    EXPECT_EQ(closed.message, 0x3102u);
    EXPECT_EQ(closed.data, menu->GetID()) << "the closing menu's own id";
    EXPECT_EQ(closed.sender, menu->GetID());

    // Closing without notification tells nobody.
    const size_t told = receiver.events.size();
    menu->Open(0, 0);
    menu->Close(false);
    EXPECT_EQ(receiver.events.size(), told);
}

TEST_F(ContextMenus, AMenuRestoresTheHelpTopicInForceWhenItOpened) {
    ContextHelpManager::SetOverrideHelp("");
    CommonObjectContext* first = MakeMenu(top_->GetEventManager(), 50, 300, "0", 500, "first.htm");
    EXPECT_STREQ(ContextHelpManager::GetOverrideHelp(), "first.htm");
    CommonObjectContext* second = MakeMenu(top_->GetEventManager(), 150, 300, "0", 500, "second.htm");
    EXPECT_STREQ(ContextHelpManager::GetOverrideHelp(), "second.htm");
    CommonObjectContext* untitled = MakeMenu(top_->GetEventManager(), 250, 300);
    EXPECT_STREQ(ContextHelpManager::GetOverrideHelp(), "second.htm") << "a menu without topic keeps the topic";
    untitled->Close(true);

    second->Close(true);
    EXPECT_STREQ(ContextHelpManager::GetOverrideHelp(), "first.htm");
    first->Close(true);
    EXPECT_STREQ(ContextHelpManager::GetOverrideHelp(), "") << "none was in force";

    // A menu deleted while open gives the topic back too.
    ContextHelpManager::SetOverrideHelp("page.htm");
    first->Open(0, 0);
    EXPECT_STREQ(ContextHelpManager::GetOverrideHelp(), "first.htm");
    menus_.erase(menus_.begin());
    EXPECT_STREQ(ContextHelpManager::GetOverrideHelp(), "page.htm");
}

TEST_F(ContextMenus, MovingIntoASubmenuLineHighlightsItAndOpensTheSubmenuBesideIt) {
    CommonObjectContext* menu = MakeMenu(top_->GetEventManager(), 50, 300);
    ASSERT_NE(menu->AddContext("first", Icon(), 0, 0, 20, true), nullptr);
    CommonObjectContext* submenu =
        menu->AddSubMenu(nullptr, 0, 0, nullptr, "", -1, 0, 0, nullptr, 0, 0, false, 20, true, -1, "");
    ASSERT_NE(submenu, nullptr);
    const int width = menu->GetLineWidth();
    ASSERT_EQ(width, 60);
    // Top piece 295-300, first line 283-295, submenu line 271-283.
    MouseAt(60, 277);
    TurnAt(10100);
    TurnAt(10110);
    EXPECT_NE(menu->GetActiveMaskID(), 0);
    EXPECT_EQ(menu->GetContextIDFromMaskID(menu->GetActiveMaskID()), submenu->GetID());
    ASSERT_TRUE(submenu->IsOpen());
    EXPECT_EQ(submenu->GetPos().y + submenu->GetHeight(), 283 + 8) << "8 above the line's upper edge";
    EXPECT_EQ(submenu->GetPos().x, 50 + width - 15);

    // Left of the submenu, which covers the lines' last 15 columns.
    Draw();
    ExpectLineShows(50, 283, 3, width, width - 15);
    ExpectLineShows(50, 295, 1, width, width - 15, 6);

    // Out of the line: part 1 again.
    MouseAt(58, 289);
    TurnAt(10200);
    EXPECT_EQ(menu->GetActiveMaskID(), 0);
    Draw();
    ExpectLineShows(50, 283, 1, width, width - 15);
}


TEST_F(ContextMenus, LinesShowTheirPartsAndTheActiveLineCanBeReplaced) {
    CommonObjectContext* menu = MakeMenu(top_->GetEventManager(), 50, 300);
    CommonObjectCollection* enabled = menu->AddContext("on", Icon(), 0, 0, 4, true);
    CommonObjectCollection* disabled = menu->AddContext("off", Icon(), 0, 0, 4, false);
    ASSERT_NE(enabled, nullptr);
    ASSERT_NE(disabled, nullptr);
    auto buttonOf = [](CommonObjectCollection* line) {
        return dynamic_cast<CommonObjectButton*>(line->GetChild())->GetOnButton();
    };
    OnButton* on = buttonOf(enabled);
    OnButton* off = buttonOf(disabled);
    Picture* part1 = menu->GetPartPicture(1);
    EXPECT_EQ(on->GetPicture(OnButton::Normal, OnButton::Disabled), part1);
    EXPECT_EQ(on->GetPicture(OnButton::Normal, OnButton::Inactive), part1);
    EXPECT_EQ(on->GetPicture(OnButton::Normal, OnButton::Active), menu->GetPartPicture(2));
    EXPECT_EQ(on->GetPicture(OnButton::Normal, OnButton::Focus), menu->GetPartPicture(3));
    EXPECT_EQ(on->GetPicture(OnButton::Normal, OnButton::Mask), nullptr);
    // A disabled line shows part 1 whatever its state.
    for (OnButton::State state : {OnButton::Inactive, OnButton::Active, OnButton::Focus})
        EXPECT_EQ(off->GetPicture(OnButton::Normal, state), part1) << state;

    // Nothing active, nothing to replace; no submenu behind any mask.
    EXPECT_EQ(menu->FindActiveLine(), nullptr);
    EXPECT_EQ(menu->ReplaceActiveLine("new", "", 0, 0, 0), nullptr);
    EXPECT_EQ(menu->GetContextIDFromMaskID(0), 0);
    EXPECT_EQ(menu->GetContextIDFromMaskID(enabled->GetChild()->GetID()), 0);
    EXPECT_EQ(menu->GetContextIDFromMaskID(0x7FFFFFF0), 0);

    // The active line takes the new content in its place.
    on->SetState(OnButton::Active);
    ASSERT_EQ(menu->FindActiveLine(), enabled);
    const tagPOINT32 at = enabled->GetPos();
    const int height = menu->GetHeight();
    EXPECT_EQ(menu->ReplaceActiveLine("new", "", 0, 0, 0), enabled);
    EXPECT_EQ(enabled->GetPos().y, at.y);
    EXPECT_EQ(menu->GetHeight(), height);
    EXPECT_EQ(menu->FindActiveLine(), nullptr) << "the new line's button is not active";
}

}  // namespace
}  // namespace ctxtest
