// Where the pop-up menu shows: on its page, kept inside the page's screen,
// or in a menu window page whose window is placed on the screen.
#include <algorithm>
#include <cstring>

#include "Platform/ui/Window.h"
#include "VodororDLL/runtime/matrices/TransformMatrix.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "VodororDLL/widgets/menus/CommonObjectContext.h"

namespace {

// A closed menu stands more than this far right.
constexpr int kHiddenBeyond = 5000;

bool Named(const char* name, const char* wanted) { return std::strcmp(name, wanted) == 0; }

// A window inside another window (not a pop-up of the screen).
bool IsChildWindow(HWND window) {
    // A null window counts as not being a child, so PlaceMenuWindow would apply the screen limits
    // to it.
    return window != nullptr && (static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & WS_CHILD) != 0;
}

}  // namespace

// In a menu window the collection itself stays at 0, 0 and the window moves instead, so the
// position asked for has to come from the stored values.
tagPOINT32 CommonObjectContext::PlacedPos() {
    if (m_pMenuPage != nullptr) return tagPOINT32{m_nPlacedX, m_nPlacedY};
    return GetPos();
}

bool CommonObjectContext::IsHidden() { return PlacedPos().x > kHiddenBeyond; }

// m_nPosY is the top edge and y counts upwards, so the height is subtracted: with a top of 300 and
// a height of 120 the menu goes to 180, and after a line of 20 is added to 160, with the top
// unmoved. A closed menu gets the same place plus the hidden offset.
void CommonObjectContext::PlaceAtOpeningPoint() {
    int x = m_nPosX;
    int y = m_nPosY - GetHeight();
    if (!m_bOpen) {
        x += kHiddenOffset;
        y += kHiddenOffset;
    }
    SetPos(x, y);
}

void CommonObjectContext::AdjustToPageSize() {
    Page* page = GetCurrentPage();
    // Menu windows are limited in PlaceMenuWindow instead.
    if (m_pMenuPage != nullptr || page == nullptr) return;
    Recalc();
    LiveScreen* screen = page->GetScreen();
    if (screen == nullptr) return;
    const int screenWidth = static_cast<int>(screen->GetSizeX());
    const int screenHeight = static_cast<int>(screen->GetSizeY());
    tagPOINT32 at = GetPos();
    const bool hidden = at.x > kHiddenBeyond;
    // The offset is taken off for the checks and put back at the end, so a closed menu is already
    // fitted to the place where it will open.
    if (hidden) {
        at.x -= kHiddenOffset;
        at.y -= kHiddenOffset;
    }
    const int width = GetWidth();
    const int height = GetHeight();
    if (at.x + width > screenWidth) at.x = screenWidth - width;
    if (at.y + height > screenHeight) at.y = screenHeight - height;
    // Comes after the right and top limits, so a menu larger than the screen starts at 0. On a
    // screen 800 wide, x 750 with width 100 becomes 700, while width 900 gives -100 and then 0.
    at.x = std::max(at.x, 0);
    at.y = std::max(at.y, 0);
    if (m_pParentContext != nullptr) {
        tagPOINT32 parent = m_pParentContext->PlacedPos();
        if (parent.x > kHiddenBeyond) {
            parent.x -= kHiddenOffset;
            parent.y -= kHiddenOffset;
        }
        // True when the limits pushed the submenu back over its parent. With the parent at 600,
        // 150 wide, and a submenu of 120 moved to 680, 695 is less than 750, so it goes to the
        // left side at 495, overlapping by 15. If there is no room on the left, it stays.
        if (at.x + 15 < parent.x + m_pParentContext->GetWidth()) {
            const int beside = parent.x - width + 15;
            if (beside > 0) at.x = beside;
        }
    }
    if (hidden) {
        at.x += kHiddenOffset;
        at.y += kHiddenOffset;
    }
    SetPos(at.x, at.y);
}

void CommonObjectContext::SetPos(int x, int y) {
    if (m_pMenuPage == nullptr) {
        CommonObjectCollection::SetPos(x, y);
        return;
    }
    m_nPlacedX = x;
    m_nPlacedY = y;
    // The window carries the position, so the contents must sit at its origin.
    CommonObjectCollection::SetPos(0, 0);
    PlaceMenuWindow(x, y);
}

// Turns the menu's position into the window's, by rules that depend on the menu page's name. Menu
// positions count y upwards and Windows counts it downwards, hence the repeated subtractions from
// a height. Without a mother page x and y are used unchanged.
void CommonObjectContext::PlaceMenuWindow(int x, int y) {
    Page* menuPage = m_pMenuPage;
    Page* top = menuPage->GetTopPage();
    Page* mother = menuPage->GetMotherPage();
    const int width = GetWidth();
    const int height = GetHeight();
    int X = x;
    int Y = y;
    if (mother != nullptr) {
        const int topHeight = top->GetScreen() != nullptr ? static_cast<int>(top->GetScreen()->GetSizeY()) : 0;
        const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
        RECT motherRect{};
        GetWindowRect(mother->m_hWnd, &motherRect);
        const int motherHeight = motherRect.bottom - motherRect.top;
        // The scroll offsets of the mother's window: the low word at byte 4,
        // the high word at byte 8.
        const int offsetX = static_cast<short>(GetWindowLongA(mother->m_hWnd, 4) & 0xFFFF);
        // The cast to short keeps the sign: a word of 0xFFF6 becomes -10, not 65526.
        const int offsetY = static_cast<short>((static_cast<DWORD>(GetWindowLongA(mother->m_hWnd, 8)) >> 16) & 0xFFFF);
        const char* name = ScriptName(menuPage);
        const bool filter = Named(name, "WinFilterMenuPage");
        const bool toolbarSub = Named(name, "WinToolbarSubMenuPage");

        if (Named(name, "WinDynaMenuPage")) {
            // Goes from the top page's client area over the screen to the mother's client area,
            // then flips y back with the mother's height.
            POINT point{x, topHeight - y};
            ClientToScreen(top->m_hWnd, &point);
            ScreenToClient(mother->m_hWnd, &point);
            X = point.x - offsetX;
            Y = motherHeight - point.y - offsetY + 9;
        } else if (filter) {
            int motherX = mother->GetX();
            int motherY = mother->GetY();
            if (TransformMatrix* matrix = mother->GetPlacementMatrix()) matrix->Apply(motherX, motherY);
            X = x + 5 - motherX;
            Y = y + 68 - height - motherY;
        } else if (Named(name, "WinMenuPage") || Named(name, "WinIconMenuPage")) {
            POINT point{x, topHeight - y};
            ClientToScreen(top->m_hWnd, &point);
            X = point.x;
            Y = screenHeight - point.y + 1;
        } else if (Named(name, "WinToolbarMenuPage")) {
            if (mother->IsWinWinPage(nullptr, nullptr, nullptr, nullptr)) {
                POINT point{X, -Y};
                ScreenToClient(mother->m_hWnd, &point);
                X = point.x;
                Y = motherHeight - point.y + 20;
            } else {
                // Y arrives here as a negated distance from the top of the screen: -300 on a
                // screen 1080 high gives 800.
                Y = screenHeight + Y + 20;
            }
        } else if (Named(name, "WinRecentMenuPage")) {
            RECT topRect{};
            GetWindowRect(top->m_hWnd, &topRect);
            X += topRect.left;
            Y += topRect.top;
        } else if (Named(name, "WinZeroMenuPage")) {
            POINT point{0, topHeight - 218};
            ClientToScreen(top->m_hWnd, &point);
            X += point.x;
            Y += screenHeight - point.y - 209;
        } else if (toolbarSub && m_pParentContext != nullptr && m_pParentContext->m_pMenuPage != nullptr) {
            X += m_pParentContext->m_pMenuPage->GetX() - 2;
            Y += m_pParentContext->m_pMenuPage->GetY() - 24;
        }

        // A window on the screen stays on it.
        if (!IsChildWindow(mother->m_hWnd)) {
            const int virtualLeft = GetSystemMetrics(SM_XVIRTUALSCREEN);
            const int virtualWidth = GetSystemMetrics(SM_CXVIRTUALSCREEN);
            // Positions far outside are left alone; otherwise these limits would pull a closed
            // menu back into view.
            if (X > -3000 && X < 3000) {
                X = std::max(X, virtualLeft);
                // With a virtual screen starting at -1920 and 3840 wide, a menu of 200 may start
                // at 1720 at most.
                if (X > virtualWidth - width + virtualLeft) {
                    if (toolbarSub) {
                        const int parentWidth = m_pParentContext != nullptr ? m_pParentContext->GetWidth() : 0;
                        // Moves to the other side of the parent instead of sliding over it: X 1850
                        // with a parent of 150 and a width of 120 becomes 1612.
                        X += 32 - parentWidth - width;
                    } else {
                        X = virtualWidth - width + virtualLeft;
                    }
                }
            }
            if (Y > -3000 && Y < 3000) {
                Y = std::max(Y, filter ? 0 : 25);
                // Applied last, so the upper limit wins: a menu taller than the screen gets a
                // negative Y.
                Y = std::min(Y, screenHeight - height);
            }
        }
    }
    menuPage->SetWindowPagePosition(X, Y);
    menuPage->SetSize(width + 1, height + 1);
}
