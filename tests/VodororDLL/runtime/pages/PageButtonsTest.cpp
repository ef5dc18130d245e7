// A page's buttons: hit order by z-order, nested disable-all levels, retiring
// buttons from their own callbacks, saved levels that outlive a page, and the
// visible-button list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/testing/DebugMonitorCapture.h"
#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/scripts/menus/ActiveMenu.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/scripts/menus/DynaMenu.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "tests/VodororDLL/runtime/buttons/ButtonTestPage.h"
#include "tests/VodororDLL/support/RecordingSeq.h"
#include "tests/VodororDLL/support/CountedMenu.h"

namespace {

using testing_menus::CountedMenu;

using testing_buttons::ButtonTestPage;

// A page whose buttons it makes itself (the protected SetOnButton) and can
// name; its Click callback retires the button it was given, twice.
class ButtonsPage : public ButtonTestPage {
public:
    using ButtonTestPage::ButtonTestPage;
    // Called here because picture_ and calls of the derived page still exist; once the base
    // destructor runs, this class's own members are gone.
    ~ButtonsPage() override { DestroyWithSubClass(); }

    // Every button made here lies at (0, 0) and shares picture_ and the RetireOnClick callback.
    // Only the z-order and the name differ.
    OnButton* Add(short z, const char* name = nullptr) {
        OnButton* button = SetOnButton(0, 0, z, nullptr, nullptr, nullptr, nullptr, &picture_, nullptr, nullptr,
                                       nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr, static_cast<ButtonCallback>(&ButtonsPage::RetireOnClick),
                                       nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, false);
        // The button is given its own place in the name map. With a name already in use,
        // insert_or_assign points the existing entry at the new button.
        if (name != nullptr)
            button->SetMapIteratorInPage(m_buttons.m_NamedButtons.insert_or_assign(name, button).first);
        return button;
    }
    // The buttons in the order a press tests them: the map from its end.
    std::vector<OnButton*> HitOrder() const {
        // The map is sorted by rising z-order, so reading it backwards puts the highest z-order
        // first and, among equals, the entry placed last.
        std::vector<OnButton*> order;
        for (auto entry = m_buttons.m_Buttons.rbegin(); entry != m_buttons.m_Buttons.rend(); ++entry)
            order.push_back(entry->second);
        return order;
    }
    bool Retired(OnButton* button) const { return m_buttons.m_ButtonsToDelete.count(button) != 0; }
    // Sets the pressed state directly, without a mouse message, so that a test can play the
    // release step by step.
    void Press(OnButton* button) {
        m_input.m_pLPressedButton = button;
        button->SetActive();
    }
    OnButton* Pressed() const { return m_input.m_pLPressedButton; }
    void SetActive(Page* page) { m_input.m_pActivePage = page; }
    Page* Active() const { return m_input.m_pActivePage; }

    OnButton* retireOnClick = nullptr;

private:
    // The second removal is deliberate: it must find the button already retired and change
    // nothing. Without a button to retire, the call is only recorded.
    void RetireOnClick(void*) {
        calls.push_back("Click");
        if (retireOnClick == nullptr) return;
        RemoveButton(retireOnClick);
        RemoveButton(retireOnClick);
    }
    UniPicture picture_{20, 20, 1, 2, 3, 0};
};

// A page under a mother, without screen, that can end on its own.
class Child : public Page {
public:
    // The base gets no window, project or mother; mother and script are then entered by hand. The
    // mother's own list of child pages is not touched here.
    explicit Child(Page* mother, DynaPage* script = nullptr)
        : Page(nullptr, nullptr, nullptr, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) {
        m_pMotherPage = mother;
        m_pDynaPage = script;
    }
    // The script belongs to the test, so the page lets go of it before the base destructor runs.
    ~Child() override { m_pDynaPage = nullptr; }
};

TEST(PageButtons, PressesTestTheNewestOfTheHighestZOrderFirst) {
    ButtonsPage page;
    OnButton* first3 = page.Add(3);
    OnButton* only1 = page.Add(1);
    OnButton* second3 = page.Add(3);
    // second3 comes before first3 because it was added later with the same z-order; only1 is last
    // with z-order 1.
    EXPECT_EQ(page.HitOrder(), (std::vector<OnButton*>{second3, first3, only1}));

    page.ChangeZOrderOfButtonTo(first3, 3);
    EXPECT_EQ(page.HitOrder(), (std::vector<OnButton*>{first3, second3, only1})) << "its own z-order: to the front";
    // Moving from 1 to 5 lifts the button above both at 3, whose order among themselves stays
    // first3, second3.
    page.ChangeZOrderOfButtonTo(only1, 5);
    EXPECT_EQ(page.HitOrder(), (std::vector<OnButton*>{only1, first3, second3}));
    EXPECT_EQ(only1->GetZOrder(), 5);
}

TEST(PageButtons, DisableAllLevelsNestAndKeepWhatChangedInBetween) {
    ButtonsPage page;
    OnButton* a = page.Add(0, "a");
    OnButton* b = page.Add(0, "b");
    OnButton* c = page.Add(0, "c");
    OnButton* hidden = page.Add(0, "hidden");
    hidden->SetState(OnButton::Hidden);

    // Two levels are opened with a change inside each: b is disabled within the first, c is hidden
    // within the second. The first EnableAllButtons closes only the inner level, so a stays
    // Suspended. The second brings a back to Inactive, the state the first level saved, but must
    // not undo what happened to b and c.
    page.DisableAllButtons();
    page.DisableButton("b");  // disabled in between
    page.DisableAllButtons();
    c->SetState(OnButton::Hidden);  // hidden in between
    page.EnableAllButtons();
    EXPECT_EQ(a->GetState(), OnButton::Suspended) << "the outer level is still in force";
    EXPECT_EQ(b->GetState(), OnButton::Disabled);

    page.EnableAllButtons();
    EXPECT_EQ(a->GetState(), OnButton::Inactive) << "the first level's state comes back";
    EXPECT_EQ(b->GetState(), OnButton::Disabled) << "a button disabled in between stays disabled";
    EXPECT_EQ(c->GetState(), OnButton::Hidden) << "a button hidden in between stays hidden";
    EXPECT_EQ(hidden->GetState(), OnButton::Hidden) << "hidden buttons are not saved";

    // The two levels are used up, so this surplus call has nothing to restore. b becomes usable
    // only through EnableButton.
    page.EnableAllButtons();  // without a level: nothing changes
    EXPECT_EQ(b->GetState(), OnButton::Disabled);
    page.EnableButton("b");
    EXPECT_EQ(b->GetState(), OnButton::Inactive);
}

TEST(PageButtons, ARetiredButtonLeavesEveryListAndIsDeletedLater) {
    ButtonsPage page;
    OnButton* button = page.Add(2, "named");
    OnButton* other = page.Add(2);
    button->SetState(OnButton::Inactive);
    // The level is opened while both buttons exist, so it holds the state of the one about to be
    // retired. Together with the name and the two SetButtonIsIn calls, this puts the button into
    // every list it must later leave.
    page.DisableAllButtons();
    page.SetButtonIsIn(button, false);
    page.SetButtonIsIn(other, false);

    // Removed by name first, then by pointer; the second call meets a button that is already
    // retired. The object must still exist afterwards, since the checks below read its state and
    // its screen object.
    page.RemoveButton("named");
    page.RemoveButton(button);
    EXPECT_TRUE(page.Retired(button));
    EXPECT_EQ(page.HitOrder(), std::vector<OnButton*>{other});
    EXPECT_EQ(page.GetOnButton("named"), nullptr);
    EXPECT_EQ(page.GetButtonsUnderMouse(), std::vector<OnButton*>{other});
    EXPECT_EQ(button->GetState(), OnButton::Hidden);
    EXPECT_EQ(button->GetActObj()->GetKillflag(), 2);
    page.EnableAllButtons();  // the level no longer names the retired button
    EXPECT_EQ(other->GetState(), OnButton::Inactive);
}

TEST(PageButtons, RemovingThePressedButtonInItsOwnClickIsSafe) {
    ButtonsPage page;
    // The mouse stands at (5, 5), inside the 20 x 20 picture at (0, 0), when the cycle runs.
    ButtonTestPage::MouseAt(5, 5);
    OnButton* button = page.Add(0);
    page.Cycle();
    page.retireOnClick = button;
    page.Press(button);
    // The release inside: the page releases the button and calls its Click,
    // which retires it (twice); the button stays usable for the rest of the
    // release.
    button->SetInactive(true, true);
    // Click retires the button while its own release is still under way. The SetInactive call
    // after it uses the button again, so deletion has to wait until later.
    button->Click();
    button->SetInactive(true, true);
    EXPECT_EQ(page.Take(), "Click");
    EXPECT_TRUE(page.Retired(button));
    EXPECT_EQ(page.Pressed(), nullptr) << "the page forgets its pressed button";
    EXPECT_TRUE(page.HitOrder().empty());
    // The page's end deletes it once (ASan watches).
}

TEST(PageButtons, EnableAllAfterTheSavedActivePageEndedIsSafe) {
    // The log is declared first so that it outlives the script and the page, which are destroyed
    // before it.
    testing_sequences::SeqLog log;
    DynaPage script("child");
    script.SetFocusSequence(new testing_sequences::RecordingSeq("focus", log));
    script.SetNoFocusSequence(new testing_sequences::RecordingSeq("noFocus", log));
    ButtonsPage top;
    auto* alive = new Child(&top, &script);
    top.SetActive(alive);
    // The level saves the active page and clears it, which runs the script's noFocus sequence.
    // Closing the level sets the page active again and runs focus.
    top.DisableAllButtons();
    EXPECT_EQ(top.Active(), nullptr);
    EXPECT_EQ(log.Names(), "noFocus");
    top.EnableAllButtons();
    EXPECT_EQ(top.Active(), alive) << "the active page comes back";
    EXPECT_EQ(log.Names(), "noFocus focus");

    top.DisableAllButtons();
    // The page ends while the level still remembers it. EnableAllButtons must not reach for the
    // deleted page, so the active page stays null.
    delete alive;
    top.EnableAllButtons();
    EXPECT_EQ(top.Active(), nullptr) << "the ended page is not brought back";
}

TEST(PageButtons, AllVisibleButtonsAreKeptBeyondTheMapSizeAndTen) {
    ButtonsPage page;
    OnButton* button = page.Add(0);
    page.Add(0);
    // The same button is entered 25 times and counted 25 times: the list neither drops repeats nor
    // stops at the number of buttons on the page, which is two.
    for (int i = 0; i < 25; ++i) page.SetButtonIsVisible(button);
    EXPECT_EQ(page.GetVisibleButtons().size(), 25u);
    page.ResetVisibleButtons();
    EXPECT_TRUE(page.GetVisibleButtons().empty());
}

TEST(PageButtons, EachCycleCountsTheButtonsItShows) {
    ButtonsPage page;
    OnButton* shown = page.Add(0);
    OnButton* hidden = page.Add(1);
    // Two cycles give two entries, not four, so each cycle starts the list afresh. The entries
    // follow rising z-order, the reverse of the hit order.
    page.Cycle();
    page.Cycle();
    EXPECT_EQ(page.GetVisibleButtons(), (std::vector<OnButton*>{shown, hidden})) << "once each, not once a cycle";
    hidden->SetState(OnButton::Hidden);
    page.Cycle();
    EXPECT_EQ(page.GetVisibleButtons(), std::vector<OnButton*>{shown});
}

// A receiver that counts its deaths.
TEST(PageButtons, MenusOpenByDeclarationOrKeepTheGivenMenu) {
    DynaPage script("Menus");
    script.AddMenu(new DynaMenu("file"));  // without pictures: it opens nothing
    ButtonsPage page(640, 480, nullptr, &script);
    int deaths = 0;

    platform::DebugMonitorCapture monitor;
    // Neither a declaration nor a given menu exists, so nothing opens and the missing name is
    // reported to the debug monitor.
    EXPECT_EQ(page.MenuOn("unknown", nullptr), nullptr);
    EXPECT_EQ(monitor.Entries().back(),
              (platform::DebugMonitorCapture::Entry{"VodororDLL_Page", "Menu unknown not found!"}));
    EXPECT_EQ(page.FindMenu("unknown"), nullptr);
    // Counts its deletion in deaths. The test never deletes the menu, because the page takes it
    // over with MenuOn.
    auto* given = new CountedMenu(deaths);
    EXPECT_EQ(page.MenuOn("unknown", given), given) << "the given menu stands in for a missing declaration";
    EXPECT_EQ(page.FindMenu("unknown"), given);
    EXPECT_EQ(page.MenuOn("file", nullptr), nullptr) << "a menu that cannot open records null";
    EXPECT_EQ(page.FindMenu("file"), nullptr);
    // The menu opened above is closed even though this call has none to put in its place, so
    // deaths goes from 0 to 1.
    page.MenuOn("unknown", nullptr);
    EXPECT_EQ(deaths, 1) << "the open menu of the name closes first";
    page.MenuOn("unknown", new CountedMenu(deaths));
    page.MenuOff("unknown");
    // The second MenuOff finds no open menu. deaths ends at 2, one for each menu given, so neither
    // is deleted twice.
    page.MenuOff("unknown");
    EXPECT_EQ(page.FindMenu("unknown"), nullptr);
    EXPECT_EQ(deaths, 2);
}

TEST(PageButtons, AMenuWindowPageTakesItsButtonsFromThePageBelow) {
    DynaPage below("Ordinary");
    DynaPage menu("WinToolbarMenuPage");
    DynaPage subMenu("WinToolbarSubMenuPage");
    auto* declaration = new DynaButton_Scripted("ok");
    below.AddButton(declaration);
    // The pages are chained as mothers: sub menu page, menu page, ordinary page. Each is declared
    // after its mother and so is destroyed before it.
    ButtonsPage ordinary(640, 480, nullptr, &below);
    ButtonsPage menuPage(640, 480, &ordinary, &menu);
    ButtonsPage subMenuPage(640, 480, &menuPage, &subMenu);

    // Only the ordinary page's script declares "ok", so the search has to pass two menu window
    // pages to reach it. The button still belongs to the page that was asked, and the declaration
    // points to it.
    OnButton* made = subMenuPage.Button("ok");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(subMenuPage.GetOnButton("ok"), made) << "found below, made on the page that asked";
    EXPECT_EQ(ordinary.GetOnButton("ok"), nullptr);
    EXPECT_EQ(declaration->GetOnButton(), made);
    EXPECT_EQ(ordinary.Button("missing"), nullptr);
}

}  // namespace
