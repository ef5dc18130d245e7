// The scroll rail: held, it asks its thumb to page toward the mouse at once,
// after the first delay and then every interval, by the engine clock's
// turns, until the thumb covers the mouse; a page window's offsets move the
// point.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Platform/ui/Window.h"
#include "VodororDLL/widgets/scroll/CommonObjectScrollSchiene.h"
#include "VodororDLL/widgets/scroll/CommonObjectScroller.h"
#include "tests/VodororDLL/widgets/scroll/ScrollBarTestPage.h"

namespace {

using scrollbartest::CollectionSide;

// Records the paging requests it receives as a thumb would get them.
class RequestRecorder : public CommonObjectBase {
public:
    explicit RequestRecorder(CommonObjectEventManager* manager) { m_pManager = manager; }
    bool HandleEvent(COEvent* event) override {
        if (event->message == 0x3104 && event->GetData() != nullptr)
            requests.push_back(*static_cast<CommonObjectScroller::PageRequest*>(event->GetData()));
        return true;
    }
    std::vector<CommonObjectScroller::PageRequest> requests;
};

class ScrollRailWidget : public scrollbartest::ScrollBarPage {
protected:
    ScrollRailWidget() {
        AddPiece("vFirst", 5, 2);
        AddPiece("vTile", 5, 1);
        AddPiece("vLast", 5, 2);
        AddPiece("rFirst", 7, 3);
        AddPiece("rTile", 7, 1);
        AddPiece("rLast", 7, 3);
        DeclareButton("vthumb", 300, 400);
        DeclareButton("rail", 299, 220);
        DeclareButton("hrail", 100, 40);
    }
    std::unique_ptr<CommonObjectScrollSchiene> Rail(const char* name, bool horizontal, LONG thumb) {
        return std::make_unique<CommonObjectScrollSchiene>(&manager, horizontal, WyString(name), thumb, "rFirst",
                                                           "rTile", "rLast", "rFirst", "rTile", "rLast", "rFirst",
                                                           "rTile", "rLast", 500, 100);
    }
    // A window of the page's own, as window pages have: the mark and the
    // page's offsets inside the window (left 3, top 29).
    void LendPageWindow() {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.cbWndExtra = 16;
        windowClass.lpszClassName = "ScrollRailTestWindow";
        RegisterClassA(&windowClass);
        pageWindow = CreateWindowExA(0, "ScrollRailTestWindow", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                                     nullptr);
        ASSERT_NE(pageWindow, nullptr);
        SetWindowLongA(pageWindow, GWL_USERDATA, static_cast<LONG>(0xCAFEBABEu));
        const int left = 3, bottom = 11, right = 13, top = 29;
        SetWindowLongA(pageWindow, 4, static_cast<LONG>(static_cast<DWORD>(bottom) << 16 | left));
        SetWindowLongA(pageWindow, 8, static_cast<LONG>(static_cast<DWORD>(top) << 16 | right));
        page.m_hWnd = pageWindow;
    }
    ~ScrollRailWidget() override {
        page.m_hWnd = nullptr;
        if (pageWindow != nullptr) DestroyWindow(pageWindow);
    }

    HWND pageWindow = nullptr;
};

TEST_F(ScrollRailWidget, HeldBelowTheThumbItPagesForwardAtOnceAfterTheDelayThenEveryIntervalUntilCovered) {
    LendPageWindow();
    CollectionSide collection(&manager);
    CommonObjectScroller thumb(&manager, false, true, WyString("vthumb"), collection.GetID(), "vFirst", "vTile",
                               "vLast", 0);
    thumb.SetHeight(200);
    collection.SendInfo();  // 100 of 1000: a 20-pixel thumb from y 400 up
    auto rail = Rail("rail", false, thumb.GetID());
    rail->SetHeight(200);
    // 270 on the page is 300 in the window: the thumb reaches it after six
    // pages of 90 (18 pixels of the thumb each), at [292, 312).
    page.SetMouse(302, 270);
    collection.Take();

    OnButton* button = rail->GetOnButton();
    ASSERT_NE(button, nullptr);
    button->SetState(OnButton::Active);
    std::vector<DWORD> paged;
    for (DWORD t : {0u, 200u, 499u, 500u, 550u, 600u, 700u, 800u, 900u, 1000u, 1100u}) {
        CommonObjectEventManager::staticDispatchEvents(1000 + t);
        for (const auto& received : collection.Take()) {
            if (received.message != 0x3105) continue;
            EXPECT_EQ(received.data, COEvent::PackXY(-1, -1)) << t;
            paged.push_back(t);
        }
    }
    EXPECT_EQ(paged, (std::vector<DWORD>{0, 500, 600, 700, 800, 900}));
    EXPECT_EQ(collection.scroll, 540);
    CPoint32 offset(0, 0);
    thumb.GetOnButton()->GetDragData()->m_pMatrix->Apply(offset);
    EXPECT_EQ(offset.y, -108);

    button->SetState(OnButton::Inactive);
    CommonObjectEventManager::staticDispatchEvents(3000);
    EXPECT_TRUE(collection.Take().empty());
}

TEST_F(ScrollRailWidget, TheRequestCarriesTheMouseWithTheWindowsOffsetsOnlyInAMarkedWindow) {
    RequestRecorder thumb(&manager);
    auto rail = Rail("rail", false, thumb.GetID());
    auto across = Rail("hrail", true, 0);
    page.SetMouse(50, 60);
    rail->GetOnButton()->SetState(OnButton::Active);
    CommonObjectEventManager::staticDispatchEvents(100);
    LendPageWindow();
    rail->GetOnButton()->SetState(OnButton::Inactive);
    CommonObjectEventManager::staticDispatchEvents(200);
    rail->GetOnButton()->SetState(OnButton::Active);
    CommonObjectEventManager::staticDispatchEvents(300);
    ASSERT_EQ(thumb.requests.size(), 2u);
    EXPECT_EQ(thumb.requests[0].horizontal, 0);
    EXPECT_EQ(thumb.requests[0].x, 50);
    EXPECT_EQ(thumb.requests[0].y, 60);
    EXPECT_EQ(thumb.requests[1].x, 54) << "the left offset plus 1";
    EXPECT_EQ(thumb.requests[1].y, 90) << "the top offset plus 1";

    // Without a thumb the held rail asks nobody; given one, it does.
    across->GetOnButton()->SetState(OnButton::Active);
    CommonObjectEventManager::staticDispatchEvents(400);
    EXPECT_EQ(thumb.requests.size(), 2u);
    across->SetNotifyID(thumb.GetID());
    CommonObjectEventManager::staticDispatchEvents(500);
    ASSERT_EQ(thumb.requests.size(), 3u);
    EXPECT_EQ(thumb.requests[2].horizontal, 1);
}

}  // namespace
