// Page navigation on the headless window backend: requests carried out after
// the turn, return codes, child pages by z-order, refused and failed go-subs
// and the return from a go-sub.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "Platform/testing/RecordingDesktopOpener.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "Platform/ui/MessageBox.h"
#include "Platform/ui/Window.h"
#include "Platform/testing/HeadlessWindowTesting.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "fixtures/runtime/PageClassLibraryStandIn.h"
#include "tests/VodororDLL/support/HeadlessPageHost.h"
#include "tests/VodororDLL/support/PageConstructors.h"
#include "tests/VodororDLL/support/RecordingSeq.h"
#include "tests/VodororDLL/support/TestProjects.h"

namespace {

using testing_pages::ConstructPage;
// A window page that refuses every move.
class RefusingPage : public Page {
public:
    using Page::Page;
    // A non-zero answer refuses the move, whatever the target.
    int GotoGosubFilter(const char*, const char*) override { return 1; }
};

// A top page whose active page the test sets.
class TopPage : public Page {
public:
    using Page::Page;
    // Writes the field directly, so the test can choose the active page without a focus change of
    // its own in the log.
    void MakeActive(Page* page) { m_input.m_pActivePage = page; }
    Page* ActivePage() const { return m_input.m_pActivePage; }
};

// The host window, the project, the slot and the message box recorder come from HeadlessPageHost.
// As a base it is complete before the constructor below adds libraries and scripts to the project.
class PageNavigation : public testing::Test, protected testing_pages::HeadlessPageHost {
protected:
    PageNavigation() {
        project_->GetLibraries()->AddTail(doubles::MakeStandInLibrary(
            {{"RefusingPage", &ConstructPage<RefusingPage>}, {"TopPage", &ConstructPage<TopPage>}}));
        Script("A");
        Script("B");
        Script("Sub");
        Script("Top", "TopPage");
        // Window pages (listed in the window-page table), one of them refusing.
        Script("BackgroundPage");
        Script("WinMenuPage", "RefusingPage");
    }
    ~PageNavigation() override {
    }

    void Script(const char* name, const char* className = "") {
        // Every script gets its own name as help topic. Attached depends on this, because a page
        // without a topic would give F1 nothing to show.
        AddPageScript(name, 100, 60, className)->SetContexthelp(new SimpString(name));
    }

    Page* Create(const char* name) {
        // The slot follows the chain of pages: after a goto it holds the new page, and after the
        // last page ends it is null.
        return Page::CreatePage(&host_, project_.get(), nullptr, 0, 0, 0, nullptr, nullptr, name, nullptr, &slot_,
                                nullptr);
    }

    // Whether the page's dispatcher receives its window's messages: a key
    // reaches its key handler.
    static bool Attached(Page* page) {
        // F1 shows the script's help topic when it reaches the page with the
        // input focus.
        Page* was = page->GetActivePage();
        // The key goes to the active page, so the page under test is made active for the moment
        // and the earlier one is put back before returning.
        page->GetTopPage()->SetActivePage(page);
        platform::RecordingDesktopOpener help;
        // Catches the help request, so the key press is seen as an entry and no help opens on the
        // desktop.
        platform::ScopedDesktopOpener helpOpener(&help);
        SendMessageA(page->m_hWnd, WM_KEYDOWN, 112, 0);
        const bool reached = !help.Requests().empty();
        page->GetTopPage()->SetActivePage(was);
        return reached;
    }
    static int ButtonState(Page* page) { return page->GetMyOnButton()->GetState(); }

};

TEST_F(PageNavigation, AGotoEndsTheTurnsRequestsAndReplacesThePage) {
    Page* a = Create("A");
    ASSERT_NE(a, nullptr);
    a->Goto("B", "p");
    a->Abort(5);
    EXPECT_EQ(slot_, a) << "requests wait for the end of the turn";
    // The goto is carried out first and replaces the page, so the code 5 of the abort is lost. The
    // pointer a must not be used after this; the new page is reached through slot_.
    EXPECT_EQ(a->Run(), 0) << "the abort went with the page";
    ASSERT_NE(slot_, nullptr);
    EXPECT_EQ(slot_->GetDynaPage(), project_->GetPage("B"));
    EXPECT_EQ(slot_->GetParam(), "p");
    EXPECT_EQ(slot_->Run(), 0) << "the new page has no request";
    slot_->Kill();
}

TEST_F(PageNavigation, ReturnAndAbortGiveTheirCodeAsSixteenBits) {
    const struct {
        bool abort;
        int code;
        // The code is cut to a signed 16-bit number: 70000 - 65536 = 4464, and 32768 becomes
        // -32768. Values such as -3 and 12 fit and stay as they are.
        int result;
    } cases[] = {{false, 70000, 4464}, {false, -3, -3}, {true, 32768, -32768}, {true, 12, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        Page* a = Create("A");
        ASSERT_NE(a, nullptr);
        if (c.abort) {
            a->Abort(c.code);
        } else {
            a->Return(c.code);
        }
        // Run ends the page itself, so the loop has no Kill.
        EXPECT_EQ(a->Run(), c.result);
        EXPECT_EQ(slot_, nullptr) << "no return page: the chain ends";
    }
}

TEST_F(PageNavigation, AChildGoesBeforeTheChildrenOfItsOwnZOrder) {
    Page* mother = Create("A");
    ASSERT_NE(mother, nullptr);
    Page* seven = mother->ChildPage("B", nullptr, 0, 0, 7, nullptr, project_.get());
    Page* oldFive = mother->ChildPage("B", nullptr, 0, 0, 5, nullptr, project_.get());
    Page* three = mother->ChildPage("B", nullptr, 0, 0, 3, nullptr, project_.get());
    Page* newFive = mother->ChildPage("B", nullptr, 0, 0, 5, nullptr, project_.get());
    const std::vector<Page*> order(mother->GetChildPages().begin(), mother->GetChildPages().end());
    // The list runs from high to low z-order, and a new child goes in front of its equals: 7, then
    // 7 5, then 7 5 3, and the second 5 lands before the first.
    EXPECT_EQ(order, (std::vector<Page*>{seven, newFive, oldFive, three}));
    EXPECT_EQ(newFive->GetMotherPage(), mother);

    // A missing page leaves an empty entry, which the next turn removes.
    EXPECT_EQ(mother->ChildPage("Nowhere", nullptr, 0, 0, 4, nullptr, project_.get()), nullptr);
    // Four children and the empty entry make 5, so code that walks this list between turns has to
    // expect null.
    EXPECT_EQ(mother->GetChildPages().size(), 5u);
    mother->Run();
    EXPECT_EQ(mother->GetChildPages().size(), 4u);
    mother->Kill();
}

TEST_F(PageNavigation, AGosubThatCannotBeMadeLeavesThePageAsItWas) {
    Page* top = Create("A");
    ASSERT_NE(top, nullptr);
    const struct {
        const char* label;
        const char* page;  // the window page
        const char* target;
    } cases[] = {
        {"refused", "WinMenuPage", "Sub"},
        {"to a missing page", "BackgroundPage", "Nowhere"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Page* page = top->ChildPage(c.page, nullptr, 10, 10, 0, nullptr, project_.get());
        ASSERT_NE(page, nullptr);
        // Shown beforehand, so that finding it visible after the failed go-sub means something.
        ShowWindow(page->m_hWnd, SW_SHOW);
        page->Gosub(c.target, nullptr);
        // The request was made on the child, but the mother's turn carries it out, because a turn
        // includes the children.
        top->Run();
        ASSERT_EQ(top->GetChildPages().size(), 1u);
        EXPECT_EQ(top->GetChildPages().front(), page);
        EXPECT_EQ(page->GetReturnPage(), nullptr);
        EXPECT_TRUE(IsWindowVisible(page->m_hWnd));
        RECT bounds{};
        GetWindowRect(page->m_hWnd, &bounds);
        EXPECT_EQ(bounds.left, 10) << "placed where the page wants it";
        EXPECT_TRUE(Attached(page));
        EXPECT_EQ(ButtonState(page), 4);
        // Clears the way for the next case; the entry of the killed child must be gone after the
        // next turn, where one child is expected again.
        page->Kill();
    }
    // The refused go-sub shows no box, so the single one comes from the missing page.
    EXPECT_EQ(boxes_.Shown().size(), 1u) << "the missing page is reported";
    top->Kill();
}

TEST_F(PageNavigation, AReturnFromAGosubBringsBackTheWaitingPage) {
    Page* top = Create("Top");
    ASSERT_NE(top, nullptr);
    Page* page = top->ChildPage("A", nullptr, 0, 0, 0, nullptr, project_.get());
    ASSERT_NE(page, nullptr);
    // Checked before the go-sub, so that the later negative answer is known to come from the
    // waiting and not from the setup.
    ASSERT_TRUE(Attached(page));

    page->Gosub("Sub", nullptr);
    top->Run();
    ASSERT_EQ(top->GetChildPages().size(), 1u);
    // The sub page has taken the place of its caller in the mother's child list; the caller now
    // hangs on the sub page as its return page.
    Page* sub = top->GetChildPages().front();
    ASSERT_NE(sub, page);
    EXPECT_EQ(sub->GetDynaPage(), project_->GetPage("Sub"));
    EXPECT_EQ(sub->GetReturnPage(), page);
    EXPECT_EQ(sub->GetMotherPage(), top);
    EXPECT_FALSE(Attached(page)) << "a waiting page receives no window messages";

    testing_sequences::SeqLog log;
    // The sequences sit on different scripts, so the order in the log tells that the sub page
    // loses the focus before the waiting page gains it.
    project_->GetPage("Sub")->SetNoFocusSequence(new testing_sequences::RecordingSeq("noFocus", log));
    project_->GetPage("A")->SetFocusSequence(new testing_sequences::RecordingSeq("focus", log));
    static_cast<TopPage*>(top)->MakeActive(sub);
    // Set to 0 so that the state 4 found at the end must have been restored by the return.
    page->GetMyOnButton()->SetState(0);
    sub->Return(0);
    EXPECT_EQ(top->Run(), 0);
    ASSERT_EQ(top->GetChildPages().size(), 1u);
    EXPECT_EQ(top->GetChildPages().front(), page);
    EXPECT_EQ(page->GetReturnPage(), nullptr);
    EXPECT_EQ(log.Take(), "noFocus focus") << "the focus moves to the page returned to";
    EXPECT_EQ(static_cast<TopPage*>(top)->ActivePage(), page);
    EXPECT_TRUE(Attached(page));
    EXPECT_EQ(ButtonState(page), 4);
    top->Kill();
}

TEST_F(PageNavigation, AWindowPageWaitsInItsOwnWindowWhileItsSubPageRuns) {
    Page* top = Create("Top");
    ASSERT_NE(top, nullptr);
    Page* page = top->ChildPage("BackgroundPage", nullptr, 10, 10, 0, nullptr, project_.get());
    ASSERT_NE(page, nullptr);
    ShowWindow(page->m_hWnd, SW_SHOW);
    // Remembered here because the last check asks about the window after its page is gone.
    HWND own = page->m_hWnd;

    page->Gosub("Sub", nullptr);
    top->Run();
    Page* sub = top->GetChildPages().front();
    ASSERT_NE(sub, page);
    EXPECT_NE(sub->m_hWnd, own) << "the window page's window is not the sub page's";
    EXPECT_FALSE(IsWindowVisible(own));

    sub->Return(0);
    top->Run();
    EXPECT_EQ(top->GetChildPages().front(), page);
    ASSERT_TRUE(IsWindow(own));
    EXPECT_TRUE(IsWindowVisible(own));
    EXPECT_TRUE(Attached(page));
    // ChildPage entered the page in the mother's list, so the mother's Kill ends it too, and its
    // own window with it.
    top->Kill();
    EXPECT_FALSE(IsWindow(own));
}

}  // namespace
