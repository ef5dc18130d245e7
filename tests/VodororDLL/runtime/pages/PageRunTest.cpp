// A page's turn on the headless window backend: the pump's idle wait, timers,
// event delivery, key forwarding, the close command, a destroyed window, the
// page lock during the wait and the placement of popup window pages.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Platform/time/Time.h"
#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/testing/TestTime.h"
#include "Platform/ui/MessageBox.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "Platform/ui/Window.h"
#include "Sources/TraceLog.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/widgets/base/CommonObjectBase.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"
#include "fixtures/runtime/PageRunStandIn.h"
#include "tests/VodororDLL/support/TestProjects.h"

namespace {

using testing_projects::MakeProject;

// A started page without script in the host's window, whose timers, idle
// state and answers the test sets, and which records the messages its
// dispatcher receives.
class TurnPage : public Page {
public:
    TurnPage(AniWindow* window, Project* project)
        : Page(window, project, nullptr, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) {
        m_nInitState = 2;
        m_pDummyWindow->SetOnMessage(WM_KEYDOWN, static_cast<DummyWindow::HandlervWLR>(&TurnPage::OnKey));
        m_pDummyWindow->SetOnMessage(WM_SYSCOMMAND, static_cast<DummyWindow::HandlervWLR>(&TurnPage::OnCommand));
        m_pDummyWindow->SetOnMessage(0x404, static_cast<DummyWindow::HandlervWL>(&Page::OnEnable));
    }

    static void Fired(DWORD data) { FiredData().push_back(data); }
    static std::vector<DWORD>& FiredData() {
        static std::vector<DWORD> fired;
        return fired;
    }
    // A timer calling Fired with the data, due in `ms` from now.
    void AddTimer(DWORD ms, DWORD data) {
        if (m_timers.m_Timers.empty()) m_timers.m_dwLastTimerCheck = animTimeGetTime();
        auto* timer = new TimerCallback;
        timer->m_dwRemaining = ms;
        timer->m_pDirectCallback = &TurnPage::Fired;
        timer->m_dwData = data;
        m_timers.m_Timers.push_back(timer);
    }
    static void SetIdle(bool idle) { sm_bIdle = idle; }
    void SetMaxWaitTo(DWORD ms) { m_dwMaxWait = ms; }
    int AnswerCloseRequest() override { return closeAnswer; }

    void OnKey(WPARAM key, LPARAM, bool& handled) {
        keys.push_back(static_cast<int>(key));
        handled = true;
    }
    void OnCommand(WPARAM command, LPARAM, bool& handled) {
        commands.push_back(static_cast<int>(command));
        handled = true;
    }

    int closeAnswer = 0;
    std::vector<int> keys;
    std::vector<int> commands;
};

class PageRun : public testing::Test {
protected:
    PageRun() {
        platform::SetHeadlessScreenSize(1024, 768);
        animSetTime(100000);
        TurnPage::FiredData().clear();
        platform::TakeMessageWaits();
        SetFocus(host_.GetHWnd());
    }
    ~PageRun() override {
        if (page_ != nullptr) page_->Kill();
        TurnPage::SetIdle(false);
        // Nothing the test posted stays for the next.
        MSG left;
        while (PeekMessageA(&left, nullptr, 0, 0, PM_REMOVE)) {}
    }

    testing_projects::ProjectPtr project_ = MakeProject();
    RECT hostRect_{0, 0, 640, 480};
    AniWindow host_{nullptr, WS_POPUP, &hostRect_, nullptr, 0};
    TurnPage* page_ = new TurnPage(&host_, project_.get());
    // Waits are recorded but not taken.
    platform::ScopedMessageWaitLimit noWaiting_{0};
};

TEST_F(PageRun, AnIdleTurnWaitsUntilTheNextTimerAndABusyOneNotAtAll) {
    TurnPage::SetIdle(true);
    page_->AddTimer(30, 1);
    page_->Run();  // waits as the turn before computed (1000), then counts the timer down
    page_->Run();  // waits for the timer
    animSetTime(100030);
    page_->Run();  // waits for the timer, which then fires
    page_->Run();  // nothing is due: the longest wait
    EXPECT_EQ(platform::TakeMessageWaits(), (std::vector<DWORD>{1000, 30, 30, 1000}));
    EXPECT_EQ(TurnPage::FiredData(), std::vector<DWORD>{1});

    // A message makes the turn busy: the next turn does not wait, nor the one
    // after (it was computed by a busy turn); then two idle cycles passed.
    PostMessageA(host_.GetHWnd(), WM_USER, 0, 0);
    for (int turn = 0; turn < 4; ++turn) page_->Run();
    EXPECT_EQ(platform::TakeMessageWaits(), (std::vector<DWORD>{1000, 1000}));
}

TEST_F(PageRun, ThePumpTimesThePagesOwnLeftPresses) {
    platform::ScopedTestTime clock(70000);
    dwLastTimeLButtonDown = 0;
    PostMessageA(host_.GetHWnd(), WM_LBUTTONDOWN, 0, 0);
    page_->Run();
    EXPECT_EQ(dwLastTimeLButtonDown, 70000u) << "a held press repeats from its press message";
}

TEST_F(PageRun, TimersDueTogetherFireInConsecutiveTurnsInListOrder) {
    page_->AddTimer(10, 1);
    page_->AddTimer(20, 2);
    page_->AddTimer(50, 3);
    animSetTime(100020);
    page_->Run();
    EXPECT_EQ(TurnPage::FiredData(), std::vector<DWORD>{1});
    page_->Run();
    EXPECT_EQ(TurnPage::FiredData(), (std::vector<DWORD>{1, 2}));
    page_->Run();
    EXPECT_EQ(TurnPage::FiredData(), (std::vector<DWORD>{1, 2})) << "the third has 30 ms left";
    animSetTime(100050);
    page_->Run();
    EXPECT_EQ(TurnPage::FiredData(), (std::vector<DWORD>{1, 2, 3}));
}

// Counts the events it receives.
class PageReceiver : public CommonObjectBase {
public:
    bool HandleEvent(COEvent*) override {
        ++count;
        return true;
    }
    int count = 0;
};

TEST_F(PageRun, TheTurnWithoutEventsLeavesPostedEventsQueued) {
    PageReceiver receiver;
    CommonObjectEventManager::staticPostEvent(0, receiver.GetID(), 0x4100, nullptr, 0, 0);
    page_->DuringRunLoop(0xFFFFFFFFu);
    EXPECT_EQ(receiver.count, 0);
    page_->DuringRunLoop(0);
    EXPECT_EQ(receiver.count, 1);
}

// A window that records the keys it receives.
std::vector<int>& OtherWindowKeys() {
    static std::vector<int> keys;
    return keys;
}

LRESULT OtherWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN || message == WM_CHAR) OtherWindowKeys().push_back(static_cast<int>(wParam));
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(PageRun, KeysGoToAnotherFocusWindowButNotToAnInlineEditors) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = OtherWindowProc;
    windowClass.cbWndExtra = 16;
    windowClass.lpszClassName = "PageRunOtherWindow";
    RegisterClassA(&windowClass);
    HWND other = CreateWindowExA(0, "PageRunOtherWindow", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HWND editor = CreateWindowExA(0, "PageRunOtherWindow", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongA(editor, GWL_USERDATA, static_cast<LONG>(0xCAFEBABEu));
    SetWindowLongA(editor, 12, static_cast<LONG>(1u << 24 | 1u << 16));
    OtherWindowKeys().clear();

    const struct {
        const char* label;
        HWND focus;
        std::vector<int> pageKeys;
        std::vector<int> otherKeys;
    } cases[] = {
        {"the page window", host_.GetHWnd(), {'A'}, {}},
        {"another window", other, {}, {'A', 'a'}},  // the key and its character
        {"an inline editor's window", editor, {'A'}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        page_->keys.clear();
        OtherWindowKeys().clear();
        SetFocus(c.focus);
        PostMessageA(c.focus, WM_KEYDOWN, 'A', 0);
        page_->Run();
        EXPECT_EQ(page_->keys, c.pageKeys);
        EXPECT_EQ(OtherWindowKeys(), c.otherKeys);
    }
    DestroyWindow(other);
    DestroyWindow(editor);
    UnregisterClassA("PageRunOtherWindow", nullptr);
}

TEST_F(PageRun, TheCloseCommandPassesOnlyWhenThePageAnswersTheRequest) {
    for (int answer : {0, 1}) {
        SCOPED_TRACE(answer);
        page_->closeAnswer = answer;
        page_->commands.clear();
        PostMessageA(host_.GetHWnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
        PostMessageA(host_.GetHWnd(), WM_SYSCOMMAND, 0xF020, 0);  // minimise: always passes
        page_->Run();
        EXPECT_EQ(page_->commands, answer != 0 ? (std::vector<int>{SC_CLOSE, 0xF020}) : std::vector<int>{0xF020});
    }
}

TEST_F(PageRun, TheIdleWaitLetsAnotherThreadTakeThePageLock) {
    platform::ScopedMessageWaitLimit waiting{INFINITE};
    TurnPage::SetIdle(true);
    // A long wait, which the job's message ends once it has had the lock:
    // a job thread that starts late still meets the turn waiting.
    page_->SetMaxWaitTo(30000);
    std::atomic<bool> announced{false};
    std::thread job([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Page::Lock();
        announced = true;
        Page::Unlock();
        PostMessageA(host_.GetHWnd(), WM_USER, 0, 0);
    });
    page_->Run();
    EXPECT_TRUE(announced.load()) << "the job thread had the lock while the turn waited";
    job.join();
}

TEST(PageRunExit, ADestroyedPageWindowEndsTheProjectsRunWithTheExitCode) {
    auto project = MakeProject();
    doubles::PageRunServices services;
    services.pages["Main"] = [](doubles::ScriptedPage& page, int turn) {
        if (turn == 1) {
            page.SetOwnWindow(0, 0, 0, 0);
            page.SetExitCode(23);
            PostMessageA(page.m_hWnd, WM_DESTROY, 0, 0);
        }
        return 0;
    };
    doubles::ScopedPageRuns runs(std::move(services));
    doubles::PreparePages(*project);

    EXPECT_EQ(project->Run(nullptr, "Main", nullptr), 23);
    ASSERT_NE(project->GetMainPage(), nullptr);
    project->GetMainPage()->Kill();
}

// ---- Window pages on the screen ----------------------------------------------

class WindowPagePlacement : public testing::Test {
protected:
    WindowPagePlacement() {
        platform::SetHeadlessScreenSize(1024, 768);
        platform::SetHeadlessVirtualScreen(RECT{0, 0, 0, 0});
        project_->SetColorMode(Project::kColor16M);
        for (const char* name : {"Top", "BackgroundPage"}) {
            auto* script = new DynaPage(name);
            script->SetSize(static_cast<short>(100), static_cast<short>(60));
            script->SetColorMode(static_cast<DynaPage::ColorMode>(2));
            script->SetProject(project_.get());
            project_->AddPage(script);
        }
    }

    testing_projects::ProjectPtr project_ = MakeProject();
    RECT hostRect_{0, 0, 640, 480};
    AniWindow host_{nullptr, WS_POPUP, &hostRect_, nullptr, 0};
    platform::RecordingMessageBoxes boxes_;
    platform::ScopedMessageBoxBackend boxBackend_{&boxes_};
};

TEST_F(WindowPagePlacement, APopupKeepsSeventyPixelsOnTheVirtualScreen) {
    // "BackgroundPage": a popup of 90 x 53 (the page less its margins).
    const struct {
        int x, y;
        LONG left, top;
    } cases[] = {
        {5000, -3000, 1024 - 70, 768 - 53},  // right: 70 pixels stay; bottom: all its 53
        {-5000, 5000, 70 - 90, 0},           // left: 70 pixels stay; top: all its 53
        {100, 200, 100, 768 - 200 - 53},     // inside: as asked
    };
    Page* slot = nullptr;
    Page* top =
        Page::CreatePage(&host_, project_.get(), nullptr, 0, 0, 0, nullptr, nullptr, "Top", nullptr, &slot, nullptr);
    ASSERT_NE(top, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        Page* popup = top->ChildPage("BackgroundPage", nullptr, c.x, c.y, 0, nullptr, project_.get());
        ASSERT_NE(popup, nullptr);
        ShowWindow(popup->m_hWnd, SW_SHOW);
        popup->AnimationCycle(0);
        RECT bounds{};
        GetWindowRect(popup->m_hWnd, &bounds);
        EXPECT_EQ(bounds.left, c.left);
        EXPECT_EQ(bounds.top, c.top);
        EXPECT_EQ(bounds.right - bounds.left, 90);
        popup->Kill();
    }
    top->Kill();
}

}  // namespace
