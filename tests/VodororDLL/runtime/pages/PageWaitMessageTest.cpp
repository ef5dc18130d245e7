// A script sequence that waits for the page window's queued messages: the
// page posts the continuation to its window behind them, and its turn goes
// on with the sequence; a page whose window is gone gives it up.
#include <gtest/gtest.h>

#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/ui/MessageBox.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "Platform/ui/Window.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/scripts/commands/DynaWaitCommands.h"
#include "tests/VodororDLL/scripts/ScriptRunFixture.h"
#include "tests/VodororDLL/support/HeadlessPageHost.h"
#include "tests/VodororDLL/support/TestProjects.h"

namespace {

using script_tests::Mark;
using script_tests::Marked;
using script_tests::Seq;

class PageWaitMessage : public script_tests::ScriptRun, protected testing_pages::HeadlessPageHost {
protected:
    PageWaitMessage() { AddPageScript("Waiting", 100, 60); }
};

TEST_F(PageWaitMessage, TheContinuationGoesToThePageWindowBehindWhatIsQueued) {
    Page* page = Page::CreatePage(&host_, project_.get(), nullptr, 0, 0, 0, nullptr, nullptr, "Waiting", nullptr,
                                  &slot_, nullptr);
    ASSERT_NE(page, nullptr);
    PostMessageA(page->m_hWnd, WM_USER + 7, 0, 0);
    auto sequence = Seq({new Mark("A"), new DynaWait(-1), new Mark("B")});
    sequence->Execute(page, nullptr, DynaSeq::kPage);
    EXPECT_EQ(Marked(), "A");

    MSG message{};
    ASSERT_TRUE(PeekMessageA(&message, page->m_hWnd, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_USER + 7));
    ASSERT_TRUE(PeekMessageA(&message, page->m_hWnd, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(message.message, 0x404u);
    EXPECT_EQ(message.wParam, 0u);
    EXPECT_EQ(Marked(), "A") << "nothing goes on before the window's pump";

    page->Run();  // the page's pump hands the message to its handler
    EXPECT_EQ(Marked(), "A B");
    page->Kill();
}

TEST_F(PageWaitMessage, APageWhoseWindowIsGoneGivesTheContinuationUp) {
    HWND gone = nullptr;
    {
        RECT rect{0, 0, 10, 10};
        AniWindow window{nullptr, WS_POPUP, &rect, nullptr, 0};
        gone = window.GetHWnd();
    }
    ASSERT_FALSE(IsWindow(gone));
    script_tests::ScriptPage page;
    page.m_hWnd = gone;
    auto sequence = Seq({new DynaWait(-1), new Mark("B")});
    sequence->Execute(&page, nullptr, DynaSeq::kPage);
    EXPECT_EQ(DynaContinuations::Count(), 0u) << "the waiting run is freed";
    EXPECT_TRUE(script_tests::PumpWindowless().empty());
    EXPECT_EQ(Marked(), "");
    page.m_hWnd = nullptr;
}

}  // namespace
