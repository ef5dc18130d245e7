// The buttons of child pages: presses, releases and mouse moves passed on to
// the child page, the child brought to the front and made the active page,
// the child dragged only from its own background, the visible rectangle, and
// a window child's area on its mother's page (hit test, presses first, mouse
// in and out).
#include <gtest/gtest.h>

#include <string>

#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/ui/MessageBox.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "Platform/ui/Window.h"
#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/pages/ChildScreens.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "fixtures/runtime/PageClassLibraryStandIn.h"
#include "tests/VodororDLL/runtime/pages/InputTestPage.h"
#include "tests/VodororDLL/support/TestProjects.h"

namespace {

using testing_buttons::ButtonTestPage;
using testing_input::At;
using testing_input::InputPage;

// A 640 x 480 top page that takes child pages.
class TopMotherPage : public InputPage {
public:
    using InputPage::InputPage;
    void Adopt(Page* child) { m_ChildPages.push_back(child); }
    void MouseTo(int x, int y) {
        m_input.m_nMouseX = static_cast<short>(x);
        m_input.m_nMouseY = static_cast<short>(y);
    }
};

// A child page of width x height in its mother's window at (x, y): a child
// screen on the mother's screen and its button on the mother, as a child
// page's initialisation makes them.  Its own buttons report to it.
class ChildScreenPage : public ButtonTestPage {
public:
    ChildScreenPage(TopMotherPage& mother, int x, int y, int width, int height, short z = 0, bool withMask = false,
                    DynaPage* script = nullptr)
        : ButtonTestPage(width, height, &mother, script), m_rMother(mother) {
        auto* screen = new LiveScreenChild(nullptr, width, height, this, withMask, mother.GetScreen(), x, y, z);
        m_pScreen = screen;
        m_pButton = new ChildPageOnButton(screen, &mother, this);
        m_pMyOnButton = m_pButton;
        mother.SetOnButton(m_pButton);
        mother.Adopt(this);
    }
    // As a child page ends: it retires its button on the mother.
    ~ChildScreenPage() override {
        DestroyWithSubClass();
        m_pMyOnButton = nullptr;
        m_rMother.RemoveButton(m_pButton);
        m_pButton->ForgetChildPage();
        m_rMother.NotifyChildPageRemoved(this);
    }

    ChildPageOnButton* Button() const { return m_pButton; }
    OnButton* Add(int x, int y, Picture* picture) { return SetOnButton(MakeButton(x, y, picture).release()); }
    // The press goes to a drag the child starts from it, which counts a press
    // on the top page.
    void DownStartingADrag(void*) {
        GetTopPage()->IncreaseNumberOfLDowns();
        calls.push_back("Down");
    }

private:
    TopMotherPage& m_rMother;
    ChildPageOnButton* m_pButton;
};

// A 200 x 150 opaque child at (100, 100) with a 40 x 40 button at (20, 20)
// of its own, drawn once.
class InMothersWindow : public testing_input::InputTest {
protected:
    InMothersWindow() {
        inner = child.Add(20, 20, &picture);
        mother.Cycle();
        mother.Cycle();
    }
    // The mother's mouse at (x, y), and the child's from it.
    void MouseAt(int x, int y) {
        mother.MouseTo(x, y);
        child.ActualizeMousePosition();
    }

    UniPicture picture{40, 40, 1, 2, 3, 0};
    TopMotherPage mother;
    ChildScreenPage child{mother, 100, 100, 200, 150, 3};
    OnButton* inner = nullptr;
};

TEST_F(InMothersWindow, APressOnTheChildsButtonPressesItAndTheChildsButtonReleasesIt) {
    ChildPageOnButton* button = child.Button();
    mother.Press(At(130, 130));
    EXPECT_EQ(mother.GetLPressedButton(), button);
    EXPECT_EQ(child.GetNumberOfLDowns(), 1);
    EXPECT_EQ(child.GetLPressedButton(), inner);
    EXPECT_EQ(child.Take(), "Down");
    EXPECT_EQ(inner->GetState(), OnButton::Active);
    EXPECT_EQ(button->GetState(), OnButton::Active) << "the child's button holds the press for the child";
    EXPECT_EQ(mother.GetActivePage(), &child) << "the press makes the child the active page";

    // The hold-repeat does not press the child twice.
    button->SetActive();
    EXPECT_EQ(child.GetNumberOfLDowns(), 1);

    mother.OnLButtonUp(0, At(130, 130));
    EXPECT_EQ(child.Take(), "Click");
    EXPECT_EQ(child.GetLPressedButton(), nullptr);
    EXPECT_EQ(inner->GetState(), OnButton::Focus);
    EXPECT_EQ(button->GetState(), OnButton::Focus);
}

TEST_F(InMothersWindow, APressTheChildTakesForItselfDoesNotPressItsButton) {
    using CB = OnButton::PageCallback;
    inner->SetButtonCallbacks(static_cast<CB>(&ChildScreenPage::DownStartingADrag), nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    mother.SetActivePage(&mother);
    const OnButton::State before = child.Button()->GetState();
    mother.Press(At(130, 130));
    EXPECT_EQ(child.Take(), "Down");
    EXPECT_EQ(inner->GetState(), OnButton::Active);
    EXPECT_EQ(child.Button()->GetState(), before);
    EXPECT_EQ(mother.GetActivePage(), &mother) << "no Down of the child's button";
}

TEST_F(InMothersWindow, TheRightButtonReachesTheChildToo) {
    mother.OnRButtonDown(0, At(130, 130));
    EXPECT_EQ(child.GetRPressedButton(), inner);
    EXPECT_EQ(child.Button()->GetState(), OnButton::RActive);
    mother.OnRButtonUp(0, At(130, 130));
    EXPECT_EQ(child.Take(), "RDown RClick");
    EXPECT_EQ(child.GetRPressedButton(), nullptr);
    EXPECT_EQ(child.Button()->GetState(), OnButton::Focus);
}

TEST_F(InMothersWindow, TheChildIsDraggedFromItsBackgroundNotWhileItsButtonIsHeld) {
    ChildPageOnButton* button = child.Button();
    button->SetDragData(new OnButton::DragData(nullptr, -1000, -1000, 1000, 1000, OnButton::DragData::kNoScreenLimit));
    int x = 0;
    int y = 0;
    // On the child's button: the child's button is the one held.
    MouseAt(130, 130);
    mother.Press(At(130, 130));
    MouseAt(150, 140);
    button->SetActive();
    button->GetXY(&x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 100);
    mother.OnLButtonUp(0, At(150, 140));

    // On the background: the child moves by the mouse's way.
    mother.Cycle();
    MouseAt(250, 200);
    mother.Press(At(250, 200));
    EXPECT_EQ(child.GetLPressedButton(), nullptr);
    MouseAt(270, 210);
    button->SetActive();
    button->GetXY(&x, &y);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 10);
    mother.OnLButtonUp(0, At(270, 210));
}

TEST_F(InMothersWindow, MouseInAndOutReachTheChildsButtonsAtTheChildsPosition) {
    MouseAt(130, 130);
    mother.CheckInOut();
    EXPECT_EQ(child.Take(), "Into");
    EXPECT_EQ(inner->GetState(), OnButton::Focus);
    EXPECT_EQ(child.GetButtonsUnderMouse(), std::vector<OnButton*>{inner});
    EXPECT_EQ(child.Button()->GetState(), OnButton::Focus);

    MouseAt(110, 110);  // on the child, off its button
    mother.CheckInOut();
    EXPECT_EQ(child.Take(), "Outof");
    EXPECT_TRUE(child.GetButtonsUnderMouse().empty());
    EXPECT_EQ(child.Button()->GetState(), OnButton::Focus);

    // A hidden child lets go of everything under the mouse.
    MouseAt(130, 130);
    mother.CheckInOut();
    EXPECT_EQ(child.Take(), "Into");
    child.Button()->SetState(OnButton::Hidden);
    child.Button()->CheckOut(130, 130);
    EXPECT_EQ(child.Take(), "Outof");
    EXPECT_TRUE(child.GetButtonsUnderMouse().empty());
}

TEST_F(InMothersWindow, APressBringsTheChildToTheFrontOfItsEquals) {
    // A second child of the same z-order, added later, over the first one's
    // right part: the later one is hit first and drawn in front.
    ChildScreenPage later(mother, 250, 100, 200, 150, 3);
    mother.Cycle();
    mother.Cycle();
    mother.Press(At(260, 110));
    EXPECT_EQ(mother.GetLPressedButton(), later.Button());
    mother.OnLButtonUp(0, At(260, 110));
    mother.Cycle();

    mother.Press(At(110, 110));  // the first child alone
    mother.OnLButtonUp(0, At(110, 110));
    mother.Cycle();
    mother.Press(At(260, 110));
    EXPECT_EQ(mother.GetLPressedButton(), child.Button()) << "brought to the front of the button map";
    mother.OnLButtonUp(0, At(260, 110));
    EXPECT_EQ(mother.GetScreen()->GetObjects().rbegin()->second, child.Button()->GetActObj()) << "and drawn in front";

    // A child that keeps its place.
    later.Button()->IgnoreClickForPutToFront(true);
    mother.Press(At(440, 110));
    mother.OnLButtonUp(0, At(440, 110));
    mother.Press(At(260, 110));
    EXPECT_EQ(mother.GetLPressedButton(), child.Button());
    mother.OnLButtonUp(0, At(260, 110));
}

TEST_F(InMothersWindow, TheVisibleRectangleIsTheBoxOfTheChildsOpaquePixels) {
    TopMotherPage top;
    ChildScreenPage glass(top, 100, 100, 200, 150, 0, true);
    ChildPageOnButton* button = glass.Button();
    EXPECT_EQ(button->GetVisibleRect(), CRect2(0, 149, 199, 0)) << "the whole child until a press";
    top.Cycle();
    // A press that the child does not take updates the rectangle.
    top.MouseTo(120, 120);
    glass.ActualizeMousePosition();
    button->SetActive();
    const CRect2 shown = button->GetLastDisplayRect();
    EXPECT_TRUE(shown.right < shown.left && shown.top < shown.bottom) << "an all-transparent child shows nothing";
    button->SetInactive(false, true);

    glass.Add(20, 30, &picture);
    top.Cycle();
    top.Cycle();
    top.MouseTo(250, 220);  // off the child's button
    glass.ActualizeMousePosition();
    button->SetActive();
    EXPECT_EQ(button->GetVisibleRect(), CRect2(20, 69, 59, 30));
    EXPECT_EQ(button->GetLastDisplayRect(), CRect2(120, 169, 159, 130)) << "moved to the child's position";
    button->SetInactive(false, true);
}

TEST_F(InMothersWindow, DropsGoToTheChildsButtonUnderTheMouse) {
    // A button of the child that answers drags over it and drops with its
    // own numbers.
    struct DropButton : OnButton {
        using OnButton::OnButton;
        int ExecCheckDragDropFunc(IDataObject*, DWORD, POINTL point, DWORD*) override { return 100 + point.x; }
        int ExecDoDragDropFunc(IDataObject*, DWORD, POINTL point, DWORD*) override { return 200 + point.y; }
    };
    auto* target =
        new DropButton(&child, 120, 60, 0, nullptr, nullptr, nullptr, nullptr, &picture, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, false);
    child.SetOnButton(target);
    mother.Cycle();
    DWORD effect = 0;
    ChildPageOnButton* button = child.Button();
    EXPECT_EQ(button->ExecCheckDragDropFunc(nullptr, 0, POINTL{1, 2}, &effect), 0) << "nothing under the mouse";
    EXPECT_EQ(button->ExecDoDragDropFunc(nullptr, 0, POINTL{1, 2}, &effect), 0);
    MouseAt(230, 170);  // the child's (130, 70)
    mother.CheckInOut();
    ASSERT_EQ(child.GetButtonUnderMouse(), target);
    EXPECT_EQ(button->ExecCheckDragDropFunc(nullptr, 0, POINTL{1, 2}, &effect), 101);
    EXPECT_EQ(button->ExecDoDragDropFunc(nullptr, 0, POINTL{1, 2}, &effect), 202);
}

TEST_F(InMothersWindow, TheToolbarPageCountsItsRightPressesFromTheMothersTop) {
    DynaPage script("toolbarPage");
    ChildScreenPage toolbar(mother, 0, 380, 640, 100, 5, false, &script);
    // Window row 10 of the 100-row toolbar is row 89; the toolbar's rule
    // makes it 100 + 66 - 480 - 89.
    toolbar.OnRButtonDown(0, static_cast<LPARAM>(10) << 16 | 7);
    POINT mouse{};
    toolbar.GetMousePos(&mouse);
    EXPECT_EQ(mouse.x, 7);
    EXPECT_EQ(mouse.y, 100 + 66 - 480 - 89);
    toolbar.OnRButtonUp(0, static_cast<LPARAM>(10) << 16 | 7);
}

// ---- A child page with a window of its own ----------------------------------------

// A page class whose buttons report to it.
class ButtonRecordingPage : public Page {
public:
    using Page::Page;
    OnButton* AddButton(int x, int y, short z, Picture* picture) {
        using CB = OnButton::PageCallback;
        return SetOnButton(new OnButton(this, x, y, z, nullptr, nullptr, nullptr, nullptr, picture, nullptr, nullptr,
                                        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                        static_cast<CB>(&ButtonRecordingPage::OnDown), nullptr,
                                        static_cast<CB>(&ButtonRecordingPage::OnClick), nullptr, nullptr, nullptr, nullptr,
                                        nullptr, nullptr, nullptr, nullptr, false));
    }
    void OnDown(void*) { calls += "Down "; }
    void OnClick(void*) { calls += "Click "; }
    std::string calls;
};

Page* MakeRecordingPage(AniWindow* window, Project* project, Page* mother, int x, int y, short z, DynaPage* script,
                        const char* param, Page** slot, Page* opener, TransformMatrix* placement,
                        TransformMatrix* drag) {
    return new ButtonRecordingPage(window, project, mother, x, y, z, script, param, slot, opener, placement, drag);
}

// A 640 x 480 top page in the host's window at the screen's corner, and a
// 100 x 60 popup child page ("NewMedia": no margins) whose window covers
// the screen's columns 200..300 and rows 140..200: on the top page x 200 to
// 300, y 279 to 339.
class InAWindow : public testing::Test {
protected:
    InAWindow() {
        platform::SetHeadlessScreenSize(1024, 768);
        project_->SetColorMode(Project::kColor16M);
        project_->GetLibraries()->AddTail(doubles::MakeStandInLibrary({{"RecordingPage", &MakeRecordingPage}}));
        Script("Top", 640, 480);
        Script("NewMediaPage", 100, 60);
        top = static_cast<ButtonRecordingPage*>(Page::CreatePage(&host_, project_.get(), nullptr, 0, 0, 0, nullptr, nullptr,
                                                           "Top", nullptr, &slot_, nullptr));
        child =
            static_cast<ButtonRecordingPage*>(top->ChildPage("NewMediaPage", nullptr, 200, 568, 0, nullptr, project_.get()));
        ShowWindow(child->m_hWnd, SW_SHOW);
        child->AnimationCycle(1);
    }
    ~InAWindow() override { top->Kill(); }
    void Script(const char* name, int width, int height) {
        auto* script = new DynaPage(name);
        script->SetSize(static_cast<short>(width), static_cast<short>(height));
        script->SetColorMode(static_cast<DynaPage::ColorMode>(2));
        script->SetClassName("RecordingPage");
        script->SetProject(project_.get());
        project_->AddPage(script);
    }
    WinChildPageOnButton* Button() const { return static_cast<WinChildPageOnButton*>(child->GetMyOnButton()); }

    testing_projects::ProjectPtr project_ = testing_projects::MakeProject();
    RECT hostRect_{0, 0, 640, 480};
    AniWindow host_{nullptr, WS_POPUP, &hostRect_, nullptr, 0};
    platform::RecordingMessageBoxes boxes_;
    platform::ScopedMessageBoxBackend boxBackend_{&boxes_};
    Page* slot_ = nullptr;
    ButtonRecordingPage* top = nullptr;
    ButtonRecordingPage* child = nullptr;
    UniPicture picture{20, 20, 1, 2, 3, 0};
};

TEST_F(InAWindow, TheWindowsAreaOnTheMotherIsTheButtonsHit) {
    ASSERT_NE(child, nullptr);
    RECT window{};
    GetWindowRect(child->m_hWnd, &window);
    ASSERT_EQ(window.left, 200);
    ASSERT_EQ(window.top, 140);
    ASSERT_EQ(window.right, 300);
    ASSERT_EQ(window.bottom, 200);
    const struct {
        int x, y;
        bool hit;
    } cases[] = {{200, 279, true},  {300, 339, true},  {250, 300, true}, {199, 300, false},
                 {301, 300, false}, {250, 278, false}, {250, 340, false}};
    WinChildPageOnButton* button = Button();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        EXPECT_EQ(button->IsAt(c.x, c.y) != 0, c.hit);
        EXPECT_EQ(button->IsAtAndEnabled(c.x, c.y) != 0, c.hit);
    }
    button->SetState(OnButton::Disabled);
    EXPECT_TRUE(button->IsAtAndEnabled(250, 300)) << "the window's area counts in every state";
    button->SetState(OnButton::Inactive);
}

TEST_F(InAWindow, TheButtonShowsTheWindowScreensBackBufferWhateverBecomesOfIt) {
    LiveScreen* screen = child->GetScreen();
    EXPECT_EQ(Button()->GetPicture(OnButton::Normal, OnButton::Inactive), screen->GetCurrentBitmap());
    // A new size makes a new buffer; the old one is gone.
    screen->Resize(120, 70);
    EXPECT_EQ(Button()->GetPicture(OnButton::Normal, OnButton::Inactive), screen->GetCurrentBitmap());
    EXPECT_EQ(Button()->GetVisibleRect(), CRect2(0, 69, 119, 0));
    screen->ReleaseBuffers();
    EXPECT_EQ(Button()->GetPicture(OnButton::Normal, OnButton::Inactive), nullptr);
    top->AnimationCycle(2);
    screen->Reactivate(nullptr, nullptr);
    EXPECT_NE(screen->GetCurrentBitmap(), nullptr);
    EXPECT_EQ(Button()->GetPicture(OnButton::Normal, OnButton::Inactive), screen->GetCurrentBitmap());
    top->AnimationCycle(3);
}

TEST_F(InAWindow, TheWindowTakesAPressInItsAreaFirst) {
    // A button of the top page with a higher z-order under the window.
    UniPicture large(200, 200, 4, 5, 6, 0);
    top->AddButton(150, 200, 100, &large);
    child->AddButton(10, 10, 0, &picture);
    top->AnimationCycle(2);
    child->AnimationCycle(3);
    // The top page's (250, 300) is the screen's (250, 179): the window's
    // (50, 39), its page's (50, 20).
    const LPARAM at = static_cast<LPARAM>(479 - 300) << 16 | 250;
    SendMessageA(top->m_hWnd, WM_LBUTTONDOWN, 0, at);
    EXPECT_EQ(top->GetLPressedButton(), Button());
    EXPECT_EQ(child->GetNumberOfLDowns(), 1) << "the window's page gets the press once";
    POINT mouse{};
    child->GetMousePos(&mouse);
    EXPECT_EQ(mouse.x, 50);
    EXPECT_EQ(mouse.y, 20);
    EXPECT_EQ(child->GetLPressedButton(), nullptr) << "(50, 20) is off the window page's button";
    EXPECT_EQ(top->calls, "") << "the top page's button is not pressed";
    SendMessageA(top->m_hWnd, WM_LBUTTONUP, 0, at);

    // On the window page's button.
    // The screen's (215, 184): the window page's (15, 15).
    const LPARAM onButton = static_cast<LPARAM>(184) << 16 | 215;
    SendMessageA(top->m_hWnd, WM_LBUTTONDOWN, 0, onButton);
    EXPECT_EQ(child->calls, "Down ");
    SendMessageA(top->m_hWnd, WM_LBUTTONUP, 0, onButton);
    EXPECT_EQ(child->calls, "Down Click ") << "the release reaches the window page through its button";
}

TEST_F(InAWindow, TheMouseOverTheWindowGoesToTheWindowsPage) {
    OnButton* inner = child->AddButton(10, 10, 0, &picture);
    child->AnimationCycle(2);
    // Over the window's page's button: the screen's (215, 185).
    platform::SetHeadlessCursorPos(215, 185);
    top->ActualizeMousePosition();
    top->CheckInOut();
    EXPECT_EQ(Button()->GetState(), OnButton::Focus);
    EXPECT_EQ(inner->GetState(), OnButton::Focus);
    EXPECT_EQ(child->GetButtonsUnderMouse(), std::vector<OnButton*>{inner});

    // Off the window: its button and its page's buttons let go.
    platform::SetHeadlessCursorPos(400, 100);
    top->ActualizeMousePosition();
    top->CheckInOut();
    EXPECT_EQ(Button()->GetState(), OnButton::Inactive);
    EXPECT_EQ(inner->GetState(), OnButton::Inactive);
    EXPECT_TRUE(child->GetButtonsUnderMouse().empty());
}

TEST_F(InAWindow, OnlyTheFirstWindowUnderTheMouseTakesIt) {
    // A second window in the same place comes first among the children of
    // its z-order.
    auto* front =
        static_cast<ButtonRecordingPage*>(top->ChildPage("NewMediaPage", nullptr, 200, 568, 0, nullptr, project_.get()));
    ASSERT_EQ(top->GetChildPages().front(), front);
    ShowWindow(front->m_hWnd, SW_SHOW);
    OnButton* behind = child->AddButton(10, 10, 0, &picture);
    OnButton* before = front->AddButton(10, 10, 0, &picture);
    child->AnimationCycle(2);
    front->AnimationCycle(3);
    Button()->SetState(OnButton::Focus);

    platform::SetHeadlessCursorPos(215, 185);
    top->ActualizeMousePosition();
    top->CheckInOut();
    EXPECT_EQ(front->GetMyOnButton()->GetState(), OnButton::Focus);
    EXPECT_EQ(before->GetState(), OnButton::Focus);
    EXPECT_EQ(Button()->GetState(), OnButton::Inactive) << "the window behind lets go";
    EXPECT_EQ(behind->GetState(), OnButton::Inactive) << "and its page checks nothing in";
}

}  // namespace
