#pragma once
// A page of a project shown in a host window on the headless backend, for
// widget tests that post window messages to the page and look at the
// window's pixels.  The test declares the page script's fields, then makes
// the page; its widgets take the page's event manager.
#include <gtest/gtest.h>

#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/ui/MessageBox.h"
#include "Platform/ui/Messages.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "Platform/ui/Window.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/pages/PageCommonObjectCollection.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "fixtures/runtime/PageClassLibraryStandIn.h"
#include "tests/VodororDLL/support/TestProjects.h"

namespace widgettest {

class WindowPage : public Page {
public:
    using Page::Page;
    CommonObjectEventManager* Manager() const { return m_pEventManager; }
    CommonObjectCollection* Top() const { return m_pCommonObjects; }
    TextEdit* Focused() const { return m_edits.m_pCurTextEdit; }
    HWND Window() const { return m_hWnd; }
};

inline Page* MakeWindowPage(AniWindow* window, Project* project, Page* mother, int x, int y, short z, DynaPage* script,
                            const char* param, Page** slot, Page* opener, TransformMatrix* placement,
                            TransformMatrix* drag) {
    return new WindowPage(window, project, mother, x, y, z, script, param, slot, opener, placement, drag);
}

// The page "Start" of 200 x 100 pixels (page y grows upward from the
// window's bottom row).
class WindowPageTest : public testing::Test {
protected:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 100;

    WindowPageTest() {
        platform::SetHeadlessScreenSize(1024, 768);
        project_->SetColorMode(Project::kColor16M);
        project_->GetLibraries()->AddTail(doubles::MakeStandInLibrary({{"WindowPage", &MakeWindowPage}}));
        script_ = new DynaPage("Start");
        script_->SetSize(kWidth, kHeight);
        script_->SetColorMode(static_cast<DynaPage::ColorMode>(2));
        script_->SetClassName("WindowPage");
        script_->SetProject(project_.get());
        project_->AddPage(script_);
    }
    ~WindowPageTest() override {
        if (slot_ != nullptr) slot_->Kill();
        platform::ResetKeyState();
    }

    void MakePage() {
        Page::CreatePage(&host_, project_.get(), nullptr, 0, 0, 0, nullptr, nullptr, "Start", "", &slot_, nullptr);
        page_ = static_cast<WindowPage*>(slot_);
        ASSERT_NE(page_, nullptr);
    }
    // Posts the message to the page window and lets the page take it in a
    // turn.
    void Post(UINT message, WPARAM wParam, LPARAM lParam = 0) {
        PostMessageA(host_.GetHWnd(), message, wParam, lParam);
        slot_->Run();
    }
    // Draws a frame of the page's screen into the page window.
    void Draw() { page_->GetScreen()->AnimationCycle(page_->Window(), ++time_); }
    // The colour (0xRRGGBB) the window shows at page point (x, y).
    unsigned Pixel(int x, int y) {
        const platform::WindowPixels pixels = platform::HeadlessWindowPixels(page_->Window());
        const BYTE* bgr = pixels.At(x, kHeight - 1 - y);
        return static_cast<unsigned>(bgr[2]) << 16 | static_cast<unsigned>(bgr[1]) << 8 | bgr[0];
    }

    testing_projects::ProjectPtr project_ = testing_projects::MakeProject();
    RECT hostRect_{0, 0, 640, 480};
    AniWindow host_{nullptr, WS_POPUP, &hostRect_, nullptr, 0};
    platform::RecordingMessageBoxes boxes_;
    platform::ScopedMessageBoxBackend boxBackend_{&boxes_};
    DynaPage* script_ = nullptr;
    Page* slot_ = nullptr;
    WindowPage* page_ = nullptr;
    DWORD time_ = 1000;
};

}  // namespace widgettest
