// Scripted menus opened on a real page of the headless backend: the menu
// window page they choose, where the popup's window goes (by the current
// entry, the mouse, the page's window values), the lines the entries make,
// the clicks that run their sequences and the popup's own close.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/testing/DebugMonitorCapture.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "Platform/ui/MessageBox.h"
#include "Platform/ui/Window.h"
#include "Platform/testing/HeadlessWindowTesting.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/pictures/fonts/PictureFont.h"
#include "VodororDLL/runtime/PageClassRegistry.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/buttons/OnButtonWithClick.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/scripts/commands/DynaKillCommands.h"
#include "VodororDLL/scripts/menus/ActiveMenu.h"
#include "VodororDLL/scripts/menus/DynaMenu.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"
#include "VodororDLL/widgets/buttons/CommonObjectButton.h"
#include "VodororDLL/widgets/menus/CommonObjectContext.h"
#include "fixtures/runtime/PageClassLibraryStandIn.h"
#include "tests/VodororDLL/support/PictureFonts.h"
#include "tests/VodororDLL/support/RecordingSeq.h"
#include "tests/VodororDLL/support/SimpStrings.h"
#include "tests/VodororDLL/support/TestProjects.h"

namespace {

using testing_sequences::RecordingSeq;
using testing_sequences::SeqLog;

// The part pictures: all 60 wide; the top 6, lines 10, the bottom 4 and the
// separator 3 high.  The line picture's hot spot (-200, -400) puts a popup
// opened at no offset with its current line's lower edge at (200, 400 +
// that edge - the popup's height).
constexpr int kPartWidth = 60;
constexpr int kTop = 6;
constexpr int kLine = 10;
constexpr int kBottom = 4;
constexpr int kSeparator = 3;
constexpr int kHotX = -200;
constexpr int kHotY = -400;

// What the page's value function "Test" was called with.
std::vector<std::string>& Tested() {
    static std::vector<std::string> calls;
    return calls;
}

class MenuTestPage : public Page {
public:
    using Page::Page;
    // Answers its parameter as a number.
    LONG Test(const char* parameter) {
        Tested().push_back(parameter != nullptr ? parameter : "(null)");
        return std::atoi(parameter != nullptr ? parameter : "0");
    }
    PageListNode* GetPageListNode() override;
    HWND Window() const { return m_hWnd; }
    void SetRightPressed(OnButton* button) { m_input.m_pRPressedButton = button; }
};

PageValueFuncNode testNode = {.m_pszName = "Test",
                              .m_pFunction = static_cast<PageValueFunction>(&MenuTestPage::Test)};
PageListNode testRecord = {.m_pszName = "MenuTestPage", .m_pValueFuncs = &testNode};
PageListNode* MenuTestPage::GetPageListNode() { return &testRecord; }

Page* MakeMenuTestPage(AniWindow* window, Project* project, Page* mother, int x, int y, short z, DynaPage* script,
                       const char* param, Page** slot, Page* opener, TransformMatrix* placement,
                       TransformMatrix* drag) {
    return new MenuTestPage(window, project, mother, x, y, z, script, param, slot, opener, placement, drag);
}

using testing_strings::Str;

// The lines about menus on the page channel, joined with blanks.
std::string Logged(const platform::DebugMonitorCapture& monitor) {
    std::string lines;
    for (const auto& [channel, text] : monitor.Entries()) {
        if (channel != "VodororDLL_Page" || (text.rfind("Menu", 0) != 0 && text.rfind("DynaMenu", 0) != 0)) continue;
        lines += (lines.empty() ? "" : " ") + text;
    }
    return lines;
}

// The page "Start" (300 x 600) in a host window of that size at (100, 50),
// on a 1280 x 1024 screen; the menu window pages' scripts; the part
// pictures in the project.
class ScriptedMenus : public testing::Test {
protected:
    ScriptedMenus() {
        platform::SetHeadlessScreenSize(1280, 1024);
        platform::SetHeadlessVirtualScreen(RECT{0, 0, 1280, 1024});
        project_->SetColorMode(Project::kColor16M);
        project_->GetLibraries()->AddTail(doubles::MakeStandInLibrary({{"MenuTestPage", &MakeMenuTestPage}}));
        script_ = AddScript("Start", 300, 600);
        for (const char* name : {"WinDynaMenuPage", "WinFilterMenuPage"}) AddScript(name, 100, 100);
        AddPicture("top", kTop);
        AddPicture("line", kLine)->SetHotspot(kHotX, kHotY);
        AddPicture("lineActive", kLine);
        AddPicture("lineFocus", kLine);
        AddPicture("bottom", kBottom);
        AddPicture("separator", kSeparator);
        icon_ = AddPicture("icon", 8);
        Tested().clear();
    }
    ~ScriptedMenus() override {
        platform::SetHeadlessVirtualScreen(RECT{0, 0, 0, 0});
        if (slot_ != nullptr) slot_->Kill();
        for (Picture* picture : pictures_) {
            project_->RemovePicture(picture);
            picture->Kill();
        }
    }

    DynaPage* AddScript(const char* name, short width, short height) {
        auto* script = new DynaPage(name);
        script->SetSize(width, height);
        script->SetColorMode(DynaPage::kColorModeTrueColor);
        script->SetClassName("MenuTestPage");
        script->SetProject(project_.get());
        project_->AddPage(script);
        return script;
    }
    Picture* AddPicture(const char* name, int height) {
        auto* picture = new PDibPicture(24, kPartWidth, height, 1, 0);
        picture->SetName(name);
        project_->AddPicture(picture);
        pictures_.push_back(picture);
        return picture;
    }

    // A menu "m" with the part pictures at an explicit position; the test
    // adds its entries.
    DynaMenu* Menu(const char* name = "m") {
        auto* menu = new DynaMenu(name);
        menu->SetTopPics(Str("top"));
        menu->SetCenterInactPics(Str("line"));
        menu->SetCenterActPics(Str("lineActive"));
        menu->SetCenterFocusPics(Str("lineFocus"));
        menu->SetBottomPics(Str("bottom"));
        menu->SetSeparatorPics(Str("separator"));
        menu->SetPosition(10, 10);
        script_->AddMenu(menu);
        return menu;
    }
    DynaMenuEntry* Entry(const char* name, const char* text) {
        auto* entry = new DynaMenuEntry(name);
        entry->SetText(text != nullptr ? Str(text) : nullptr);
        script_->AddMenuEntry(entry);
        return entry;
    }

    void MakePage() {
        Page::CreatePage(&host_, project_.get(), nullptr, 0, 0, 0, nullptr, nullptr, "Start", "", &slot_, nullptr);
        page_ = static_cast<MenuTestPage*>(slot_);
        ASSERT_NE(page_, nullptr);
    }

    // Opens the menu of that name on the page.
    ActiveMenu* Open(const char* name = "m") { return page_->MenuOn(name, nullptr); }
    static CommonObjectContext* Popup(ActiveMenu* menu) { return menu->GetContextMenu(); }
    static Page* MenuPage(ActiveMenu* menu) { return Popup(menu)->GetMenuPage(); }
    // The screen position the popup gave the menu window page's window.
    static POINT WindowAt(ActiveMenu* menu) { return POINT{MenuPage(menu)->GetX(), MenuPage(menu)->GetY()}; }
    // The window's y for a popup whose current line's lower edge is `edge`
    // (from the popup's top): the page's window is as high as its screen and
    // carries no values, so only the 9 of a "WinDynaMenuPage" is added.
    static int ExpectedY(ActiveMenu* menu, int edge) { return -kHotY + edge - Popup(menu)->GetHeight() + 9; }
    // The margins of the menu window page's row.
    static std::vector<int> Margins(ActiveMenu* menu) {
        int left = 0, bottom = 0, right = 0, top = 0;
        MenuPage(menu)->IsWinWinPage(&left, &bottom, &right, &top);
        return {left, bottom, right, top};
    }

    testing_projects::ProjectPtr project_ = testing_projects::MakeProject();
    RECT hostRect_{100, 50, 400, 650};
    AniWindow host_{nullptr, WS_POPUP, &hostRect_, nullptr, 0};
    platform::RecordingMessageBoxes boxes_;
    platform::ScopedMessageBoxBackend boxBackend_{&boxes_};
    DynaPage* script_ = nullptr;
    Page* slot_ = nullptr;
    MenuTestPage* page_ = nullptr;
    std::vector<Picture*> pictures_;
    Picture* icon_ = nullptr;
};

// ---- Where the popup goes ------------------------------------------------------------

TEST_F(ScriptedMenus, TheCurrentEntryPlacesThePopup) {
    // Three entries "a", "b", "c" in every menu; what makes one current
    // varies.
    for (const char* name : {"a", "b", "c"}) Entry(name, name);
    const auto make = [&](const char* menuName) {
        DynaMenu* menu = Menu(menuName);
        return menu;
    };
    DynaMenu* none = make("none");
    DynaMenu* unknown = make("unknown");
    unknown->SetCurrentEntry(Str("zzz"));
    DynaMenu* byName = make("byName");
    byName->SetCurrentEntry(Str("b"));
    DynaMenu* twoCurrent = make("twoCurrent");
    DynaMenu* byTest = make("byTest");
    for (DynaMenu* menu : {none, unknown, byName}) {
        for (const char* name : {"a", "b", "c"}) menu->AddEntry(Str(name), false);
    }
    // The flag on "a" and the name "c": the later one places.
    twoCurrent->SetCurrentEntry(Str("c"));
    twoCurrent->AddEntry(Str("a"), true);
    twoCurrent->AddEntry(Str("b"), false);
    twoCurrent->AddEntry(Str("c"), false);
    // A current-test function answering 0, then one answering 1.
    byTest->AddEntry(Str("a"), "Test", Str("0"));
    byTest->AddEntry(Str("b"), "Test", Str("1"));
    byTest->AddEntry(Str("c"), false);
    MakePage();

    const struct {
        const char* menu;
        int edge;  // the lower edge of the current line from the popup's top
    } cases[] = {
        {"none", kTop}, {"unknown", kTop}, {"byName", kTop + 2 * kLine}, {"twoCurrent", kTop + 3 * kLine},
        {"byTest", kTop + 2 * kLine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menu);
        ActiveMenu* menu = Open(c.menu);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(Popup(menu)->GetHeight(), kTop + 3 * kLine + kBottom);
        EXPECT_EQ(WindowAt(menu).x, -kHotX);
        EXPECT_EQ(WindowAt(menu).y, ExpectedY(menu, c.edge));
        EXPECT_EQ(Margins(menu), (std::vector<int>{0, 10, 2, 10})) << "a \"WinDynaMenuPage\"";
    }
    EXPECT_EQ(Tested(), (std::vector<std::string>{"0", "1"}));
}

TEST_F(ScriptedMenus, SeparatorsAloneGiveTopAndBottomAtTheTopHeight) {
    DynaMenu* menu = Menu();
    menu->AddSeparator();
    menu->AddSeparator();
    menu->SetCurrentEntry(Str(""));
    MakePage();
    ActiveMenu* open = Open();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(Popup(open)->GetHeight(), kTop + kSeparator + kBottom) << "two separators in a row make one";
    EXPECT_EQ(WindowAt(open).y, ExpectedY(open, kTop));
}

TEST_F(ScriptedMenus, TheWindowValuesOfThePageMoveAWinDynaMenuPage) {
    // The popup asks for (200, 400): its one line's lower edge is at the top
    // height, so the hot spot gives the rest.
    AddPicture("placing", kLine)->SetHotspot(-200, -(400 + kTop + kLine + kBottom) + kTop);
    DynaMenu* menu = Menu();
    menu->SetCenterInactPics(Str("placing"));
    menu->AddEntry(Str("a"), false);
    Entry("a", "A");
    MakePage();
    SetWindowLongA(page_->Window(), 4, 10);
    SetWindowLongA(page_->Window(), 8, 20 << 16);
    ActiveMenu* open = Open();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(WindowAt(open).x, 190);
    EXPECT_EQ(WindowAt(open).y, 389);
}

TEST_F(ScriptedMenus, TheMouseFormsAndARightPressChooseTheirWindowPages) {
    DynaMenu* first = Menu("first");
    first->SetPosition(-1, -1);
    DynaMenu* second = Menu("second");
    second->SetPosition(-1, -2);
    for (DynaMenu* menu : {first, second}) menu->AddEntry(Str("a"), false);
    Entry("a", "A");
    MakePage();
    platform::SetHeadlessCursorPos(500, 300);
    for (const char* name : {"first", "second"}) {
        SCOPED_TRACE(name);
        ActiveMenu* open = Open(name);
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(Margins(open), (std::vector<int>{4, 14, 9, 20})) << "a \"Variante1WinDynaMenuPage\"";
        EXPECT_EQ(WindowAt(open).x, 500 - 20);
        // The window of the "Variante1" page of the "WinDynaMenuPage"
        // script is placed as that script's: 9 lower.
        EXPECT_EQ(WindowAt(open).y, 1024 - 300 - 20 + 9);
    }

    OnButtonWithClick pressed(page_, nullptr, 0, 0, 0);
    page_->SetRightPressed(&pressed);
    ActiveMenu* filtered = Open("first");
    page_->SetRightPressed(nullptr);
    ASSERT_NE(filtered, nullptr);
    EXPECT_EQ(Margins(filtered), (std::vector<int>{6, 14, 16, 20})) << "a \"WinFilterMenuPage\"";
}

TEST_F(ScriptedMenus, WithoutTopOrLinePictureNothingOpens) {
    DynaMenu* noTop = Menu("noTop");
    noTop->SetTopPics(Str("missing"));
    DynaMenu* noLine = Menu("noLine");
    noLine->SetCenterInactPics(Str("missing"));
    MakePage();
    platform::DebugMonitorCapture monitor;
    EXPECT_EQ(Open("noTop"), nullptr);
    EXPECT_EQ(Logged(monitor), "");
    EXPECT_EQ(Open("noLine"), nullptr);
    EXPECT_EQ(Logged(monitor), "Menu noLine: picture missing not found!");
    slot_->Run();
    EXPECT_TRUE(page_->GetChildPages().empty()) << "the menu window pages went again";
}

// ---- Lines -----------------------------------------------------------------------------

// The line collections of the open menu, by the entries they stand for.
CommonObjectCollection* LineOf(ActiveMenu* menu, const DynaMenuEntry* entry) {
    for (const auto& [id, handler] : menu->GetEntryHandlers()) {
        if (handler.first == entry) return dynamic_cast<CommonObjectCollection*>(CommonObjectBase::FindObjectByID(id));
    }
    return nullptr;
}
OnButton* ButtonOf(CommonObjectCollection* line) {
    auto* button = dynamic_cast<CommonObjectButton*>(line->GetChild());
    return button != nullptr ? button->GetOnButton() : nullptr;
}
int ChildCount(CommonObjectCollection* line) {
    int count = 0;
    for (ICommonObject* child = line->GetChild(); child != nullptr; child = child->GetSibling()) ++count;
    return count;
}

TEST_F(ScriptedMenus, AClickedLineRunsItsSequenceUnlessItIsDisabled) {
    SeqLog log;
    DynaMenuEntry* enabled = Entry("on", "On");
    enabled->SetClickSeq(new RecordingSeq("on", log));
    DynaMenuEntry* disabled = Entry("off", "Off");
    disabled->SetClickSeq(new RecordingSeq("off", log));
    disabled->SetEnabled("Test", Str("0"));
    DynaMenuEntry* empty = Entry("empty", nullptr);
    DynaMenu* menu = Menu();
    for (const char* name : {"on", "off", "empty", "undeclared"}) menu->AddEntry(Str(name), false);
    MakePage();
    ActiveMenu* open = Open();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(Popup(open)->GetHeight(), kTop + 2 * kLine + kBottom) << "no lines for an empty text or no declaration";
    EXPECT_EQ(LineOf(open, empty), nullptr);

    ButtonOf(LineOf(open, enabled))->Click();
    ASSERT_EQ(log.Runs().size(), 1u);
    EXPECT_EQ(log.Runs()[0].name, "on");
    EXPECT_EQ(log.Runs()[0].page, page_) << "on the opening page";
    EXPECT_EQ(log.Runs()[0].kind, DynaSeq::kClick);

    CommonObjectCollection* off = LineOf(open, disabled);
    ASSERT_NE(off, nullptr) << "a disabled line is registered all the same";
    ButtonOf(off)->Click();
    EXPECT_EQ(log.Runs().size(), 1u) << "but its clicks reach nobody";
}

TEST_F(ScriptedMenus, TheIconSwitchFunctionDecidesAndIsAskedEvenWithoutIcon) {
    DynaMenuEntry* shown = Entry("shown", "Shown");
    shown->SetIcon(Str("icon"));
    DynaMenuEntry* switchedOff = Entry("switchedOff", "Off");
    switchedOff->SetIcon(Str("icon"));
    switchedOff->SetIconSwitch("Test", Str("0"));
    DynaMenuEntry* noIcon = Entry("noIcon", "None");
    noIcon->SetIconSwitch("Test", Str("1"));
    DynaMenu* menu = Menu();
    for (const char* name : {"shown", "switchedOff", "noIcon"}) menu->AddEntry(Str(name), false);
    MakePage();
    ActiveMenu* open = Open();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(Tested(), (std::vector<std::string>{"0", "1"}));
    const int withIcon = ChildCount(LineOf(open, shown));
    EXPECT_EQ(ChildCount(LineOf(open, switchedOff)), withIcon - 1);
    EXPECT_EQ(ChildCount(LineOf(open, noIcon)), withIcon - 1);
}

TEST_F(ScriptedMenus, AnEntryWithAButtonNameUsesThePagesScriptedButton) {
    auto* button = new DynaButton_Scripted("scripted");
    button->SetInactName(Str("lineActive"));
    script_->AddButton(button);
    Entry("byButton", "By button")->SetButtonName(Str("scripted"));
    Entry("missing", "Missing")->SetButtonName(Str("nobody"));
    DynaMenu* menu = Menu();
    menu->AddEntry(Str("byButton"), false);
    menu->AddEntry(Str("missing"), false);
    MakePage();
    platform::DebugMonitorCapture monitor;
    ActiveMenu* open = Open();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(Popup(open)->GetHeight(), kTop + kLine + kBottom);
    EXPECT_TRUE(open->GetEntryHandlers().empty()) << "the scripted button handles its own clicks";
    OnButton* scripted = MenuPage(open)->GetOnButton("scripted");
    ASSERT_NE(scripted, nullptr) << "activated on the menu window page, where the lines are";
    EXPECT_EQ(Logged(monitor), "DynaMenuEntry: Button nobody not found!");
}

// Whether the menu window page's window shows that colour (0xRRGGBB).
bool Shows(ActiveMenu* menu, unsigned rgb) {
    Page* page = menu->GetContextMenu()->GetMenuPage();
    HWND window = static_cast<MenuTestPage*>(page)->Window();
    static DWORD time = 5000;
    page->GetScreen()->AnimationCycle(window, ++time);
    const platform::WindowPixels pixels = platform::HeadlessWindowPixels(window);
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            const BYTE* bgr = pixels.At(x, y);
            if ((static_cast<unsigned>(bgr[2]) << 16 | static_cast<unsigned>(bgr[1]) << 8 | bgr[0]) == rgb) return true;
        }
    }
    return false;
}

TEST_F(ScriptedMenus, ADisabledEntryShowsItsDisabledColour) {
    // Letters of 3 x 3 pixels; the colour is seen through them.
    testing_fonts::PictureFontRig rig(false);
    for (char c : {'A', 'B'}) rig.Add({c, 3, 3, 0, 0, 4});
    project_->GetFontListPtr()->AddTail(rig.MakeFont());
    DynaMenuEntry* on = Entry("on", "A");
    on->SetFont(Str("test"));
    on->SetColor(250, 10, 1);
    on->SetDisabColor(1, 10, 249);
    DynaMenuEntry* off = Entry("off", "B");
    off->SetFont(Str("test"));
    off->SetColor(248, 10, 1);
    off->SetDisabColor(1, 10, 250);
    off->SetEnabled(false);
    // The menu window's client shows the screen's rows 10 to 20 from the
    // top (its margins): the second line's letters are lifted into them.
    off->SetTextOffset(0, 4);
    DynaMenu* menu = Menu();
    menu->AddEntry(Str("on"), false);
    menu->AddEntry(Str("off"), false);
    MakePage();
    ActiveMenu* open = Open();
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(Shows(open, 0xFA0A01)) << "the enabled line's colour";
    EXPECT_TRUE(Shows(open, 0x010AFA)) << "the disabled line's disabled colour";
    EXPECT_FALSE(Shows(open, 0xF80A01)) << "not its colour";
    EXPECT_FALSE(Shows(open, 0x010AF9));
    page_->MenuOff("m");
    project_->GetFontListPtr()->RemoveAll();
}

// ---- Closing ---------------------------------------------------------------------------

TEST_F(ScriptedMenus, TheMenuCommandOpensAndReopensByName) {
    Menu()->AddEntry(Str("a"), false);
    Entry("a", "A");
    MakePage();
    DynaMenuCom command(Str("m"));
    command.Execute(page_, nullptr);
    ActiveMenu* first = page_->FindMenu("m");
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->GetName(), "m");
    EXPECT_EQ(first->GetPage(), MenuPage(first)) << "the receiver belongs to the menu window page";
    command.Execute(page_, nullptr);
    ActiveMenu* second = page_->FindMenu("m");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(CommonObjectBase::FindObjectByID(second->GetID()), second);
    slot_->Run();
    EXPECT_EQ(page_->GetChildPages().size(), 1u) << "the first menu's window page went with it";
    DynaKillMenuCom(Str("m")).Execute(page_, nullptr);
    EXPECT_EQ(page_->FindMenu("m"), nullptr);
    slot_->Run();
    EXPECT_TRUE(page_->GetChildPages().empty());
}

TEST_F(ScriptedMenus, ThePopupsOwnCloseReachesTheReceiver) {
    Menu()->AddEntry(Str("a"), false);
    Entry("a", "A");
    MakePage();
    ActiveMenu* open = Open();
    ASSERT_NE(open, nullptr);
    // The receiver closes the menu of its name on the menu window page: a
    // record there under that name goes.
    int deaths = 0;
    struct Counted : ActiveMenu {
        explicit Counted(int& d) : ActiveMenu(nullptr, "m"), deaths(d) {}
        ~Counted() override { ++deaths; }
        int& deaths;
    };
    MenuPage(open)->MenuOn("m", new Counted(deaths));
    Popup(open)->Close(true);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(page_->FindMenu("m"), open) << "the opening page keeps its record";

    page_->MenuOff("m");
    EXPECT_EQ(page_->FindMenu("m"), nullptr);
}

}  // namespace
