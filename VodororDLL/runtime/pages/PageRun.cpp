// One turn of a page: the message pump, which waits for input only when
// nothing moved, then events, timers, matrices, drawing and callbacks, and
// after the turn's work the buttons retired, the active objects freed and
// the queued navigation.  The turn's work runs under the page lock.
#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "Platform/time/Time.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/ui/Cursor.h"
#include "Platform/ui/Messages.h"
#include "Platform/ui/Window.h"
#include "Sources/TraceLog.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/conditions/CallBackSerializers.h"
#include "VodororDLL/runtime/matrices/TransformMatrix.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/pages/PageWindowLongs.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"

DWORD dwLastTimeLButtonDown = 0;

namespace {

// The longest idle wait, and the wake mask of every kind of input (keys,
// mouse, posted, timer, paint, hot-key and sent messages).
constexpr DWORD kLongestWait = 1000;
constexpr DWORD kAllInput = 0xFF;

// A turn's time that asks for the work without event delivery.
constexpr DWORD kWithoutEvents = 0xFFFFFFFFu;

DWORD FlagsOf(HWND window) {
    return IsPageWindow(window) ? static_cast<DWORD>(GetWindowLongA(window, kPageWindowFlagsLong)) : 0;
}

// Holds the page lock while it lives.
class TurnLock {
public:
    TurnLock() { Page::Lock(); }
    ~TurnLock() { Page::Unlock(); }
    TurnLock(const TurnLock&) = delete;
    TurnLock& operator=(const TurnLock&) = delete;
};

}  // namespace

// ---- The turn -------------------------------------------------------------------

int Page::Run() {
    DuringRunLoop(0);
    CommonObjectEventManager::staticDispatchDelayedEvents(0);
    m_buttons.DeleteRetired();
    ActiveObject::ClearFree();
    return HandleNavigateRequests();
}

void Page::DuringRunLoop(DWORD time) {
    TurnLock hold;
    ActualizeMousePosition();
    const bool windowPage = IsWinWinPage(nullptr, nullptr, nullptr, nullptr);
    if (!windowPage) CheckMessages(sm_bIdle);

    if (time == kWithoutEvents) {
        time = animTimeGetTime();
    } else {
        if (time == 0) time = animTimeGetTime();
        CommonObjectEventManager::staticDispatchEvents(time);
    }
    COMDuringRunLoopBefore(time);
    DuringRunLoopHookBefore(time);
    CheckTimers(time);
    CheckTransformMatrices();

    // The page is idle when the last two cycles drew nothing (the pump
    // clears both flags when a message comes).
    if (LiveScreen::sm_bIdle) sm_bIdle = true;
    LiveScreen::sm_bIdle = true;
    AnimationCycle(time);
    if (!LiveScreen::sm_bIdle) sm_bIdle = false;

    // Child pages in windows of their own, lowest z-order first.  A child
    // that went meanwhile is skipped.
    std::vector<Page*> ownWindows;
    for (auto child = m_ChildPages.rbegin(); child != m_ChildPages.rend(); ++child) {
        if (*child != nullptr && (*child)->m_hWnd != m_hWnd) ownWindows.push_back(*child);
    }
    for (Page* child : ownWindows) {
        if (std::find(m_ChildPages.begin(), m_ChildPages.end(), child) != m_ChildPages.end()) {
            child->DuringRunLoop(time);
        }
    }

    if (!windowPage) CheckInOut();
    CheckCallbacks();
    DuringRunLoopHookAfter(time);
    COMDuringRunLoopAfter(time);
}

void Page::DuringRunLoopHookBefore(DWORD time) {
    for (Page* child : m_ChildPages) {
        if (child != nullptr) child->DuringRunLoopHookBefore(time);
    }
}

void Page::DuringRunLoopHookAfter(DWORD time) {
    for (Page* child : m_ChildPages) {
        if (child != nullptr) child->DuringRunLoopHookAfter(time);
    }
}

// ---- The mouse ------------------------------------------------------------------

void Page::ActualizeMousePosition() {
    int x = 0;
    int y = 0;
    if (!m_input.PositionFromMother(&x, &y)) {
        POINT point{0, 0};
        GetCursorPos(&point);
        ScreenToClient(m_hWnd, &point);
        x = point.x;
        y = m_input.RowsHeight() - point.y - 1;
    }
    m_input.m_nMouseX = static_cast<short>(x);
    m_input.m_nMouseY = static_cast<short>(y);
    for (Page* child : m_ChildPages) {
        if (child != nullptr) child->ActualizeMousePosition();
    }
}

// ---- The message pump -----------------------------------------------------------

void Page::SetMaxWait(DWORD ms) {
    Page* top = GetTopPage();
    if (ms < top->m_dwMaxWait) top->m_dwMaxWait = ms;
}

void Page::CheckMessages(bool idle) {
    // The wait this turn may take is the one the previous turn computed;
    // this turn's timers and moving things lower the new one.
    // A page that is still starting (the turn CreatePage gives it) never
    // waits: it is shown at once, however long the pages before were idle.
    const DWORD wait = m_nInitState == 2 ? m_dwMaxWait : 0;
    m_dwMaxWait = kLongestWait;
    if (!idle) {
        m_dwMaxWait = 0;
    } else if (wait > 0) {
        // The wait steps out of the turn's hold on the page lock, so that the
        // job thread can announce its results meanwhile.  A holder further
        // out keeps the lock held.
        Unlock();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, wait, kAllInput);
        Lock();
    }

    MSG message{};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
        GetMessageA(&message, nullptr, 0, 0);
        CWinApp* application = AfxGetApp();
        if (application != nullptr && application->PreTranslateMessage(&message)) continue;
        TranslateMessage(&message);
        LiveScreen::sm_bIdle = false;
        sm_bIdle = false;

        // Keys go to another window that has the focus (an edit field, a page
        // in a window of its own), but not to an inline editor's, which its
        // page handles through the pumping page.
        if (message.message == WM_KEYDOWN || message.message == WM_CHAR) {
            HWND focus = GetFocus();
            if (focus != nullptr && focus != m_hWnd) {
                const DWORD flags = static_cast<DWORD>(GetWindowLongA(focus, kPageWindowFlagsLong));
                if (!IsPageWindow(focus) || (flags >> 24) == 0) {
                    SendMessageA(focus, message.message, message.wParam, message.lParam);
                    continue;
                }
            }
            message.hwnd = m_hWnd;
        }

        if (message.hwnd != nullptr && message.hwnd == m_hWnd) {
            HandleWindowMessage(this, message);
            continue;
        }
        Page* owner = nullptr;
        for (Page* child : m_ChildPages) {
            if (child != nullptr && child->m_hWnd == message.hwnd) {
                owner = child;
                break;
            }
        }
        if (owner != nullptr) {
            HandleWindowMessage(owner, message);
        } else {
            DispatchMessageA(&message);
        }
    }
}

void Page::HandleWindowMessage(Page* owner, MSG& message) {
    const auto engineWindowProc = [&] {
        if (owner->m_pWindow != nullptr) {
            bool handled = false;
            owner->m_pWindow->WindowProc(message.message, message.wParam, message.lParam, handled);
        } else {
            DispatchMessageA(&message);
        }
    };
    switch (message.message) {
        case WM_DESTROY: {
            // The page's own WM_DESTROY handler may end the page while the
            // message is dispatched: nothing of the page is used after it.
            const int code = m_nExitCode;
            if (message.hwnd != m_hWnd) PostMessageA(m_hWnd, WM_DESTROY, 0, 0);
            try {
                DispatchMessageA(&message);
            } catch (const Exception& exception) {
                if (exception.kind != 0) throw;
            }
            QVDebugMonitor("VodororDLL_Page", "Page::CheckMessages - throwing exception due to window destroyed");
            throw Exception{0, code};
        }
        case WM_ACTIVATE: SetFocus(owner->m_hWnd); break;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            m_bHasFocus = message.message == WM_SETFOCUS ? 1 : 0;
            engineWindowProc();
            break;
        case WM_PAINT: {
            PAINTSTRUCT paint{};
            BeginPaint(owner->m_hWnd, &paint);
            if (owner->m_pScreen != nullptr) owner->m_pScreen->Redraw(&paint);
            EndPaint(owner->m_hWnd, &paint);
            break;
        }
        case WM_ERASEBKGND: owner->Redraw(); break;
        case WM_SYSCOMMAND:
            if ((message.wParam & 0xFFF0) == SC_CLOSE && owner->AnswerCloseRequest() == 0) break;
            engineWindowProc();
            break;
        case WM_PALETTECHANGED:
            if (reinterpret_cast<HWND>(message.wParam) != owner->m_hWnd) owner->Redraw();
            break;
        default:
            // A held press repeats from its press message on: the page's own
            // presses count as well as its child windows' presses and releases.
            if (message.message == WM_LBUTTONDOWN || (owner != this && message.message == WM_LBUTTONUP)) {
                dwLastTimeLButtonDown = timeGetTime();
            }
            DispatchMessageA(&message);
            break;
    }
}

// ---- Timers, matrices, callbacks --------------------------------------------------

// CheckTimers is with the timers (PageFront.cpp, the service PageTimers.h).

void Page::CheckTransformMatrices() {
    for (Page* child : m_ChildPages) {
        if (child != nullptr) child->CheckTransformMatrices();
    }
    // Every change is reported before any flag is cleared: a product of two
    // matrices sees the change of either.
    const std::vector<TransformMatrix*> matrices(GetTransformMatrices().begin(), GetTransformMatrices().end());
    for (TransformMatrix* matrix : matrices) matrix->CheckChanged();
    for (TransformMatrix* matrix : matrices) matrix->ResetChanged();
}

// CallBackSerializerTriggered is with the callbacks (the timer service,
// PageTimers.h): it raises the page's flag and its list's.
void Page::CheckCallbacks() {
    for (Page* child : m_ChildPages) {
        if (child != nullptr) child->CheckCallbacks();
    }
    m_timers.DeliverTriggered();
}

// ---- Drawing ----------------------------------------------------------------------

void Page::AnimationCycle(DWORD time) {
    Page* page = this;
    while (page->m_pMotherPage != nullptr && page->m_pMotherPage->m_hWnd == page->m_hWnd) page = page->m_pMotherPage;
    if (page->m_pMotherPage == nullptr) {
        if (m_pProject != nullptr) m_pProject->AnimationCycle(page->m_hWnd, time);
        TransformMatrix::GlobalResetChanged();
        return;
    }
    page->PlaceOwnWindow(page->m_hWnd);
    if (page->m_pScreen != nullptr) page->m_pScreen->AnimationCycle(page->m_hWnd, time);
    TransformMatrix::GlobalResetChanged();
}

void Page::PlaceOwnWindow(HWND window) {
    int width = m_pWindow != nullptr ? m_pWindow->GetWidth() : 0;
    int height = m_pWindow != nullptr ? m_pWindow->GetHeight() : 0;
    if (width <= 1 && height <= 1) {
        width = m_nStoredWidth;
        height = m_nStoredHeight;
    }

    // (x, y) is the lower left corner, y counted up from the bottom of the
    // screen, or of the mother's screen for a child window.
    const bool childWindow = (FlagsOf(window) & 0xFF) != 0;
    int x = m_nX;
    int y = m_nY;
    int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    if (childWindow && m_pMotherPage->m_pScreen != nullptr) screenHeight = m_pMotherPage->m_pScreen->GetSizeY();
    if (!childWindow && m_pMotherPage->IsWinWinPage(nullptr, nullptr, nullptr, nullptr)) {
        RECT mother{};
        GetWindowRect(m_pMotherPage->m_hWnd, &mother);
        x += mother.left;
        y += screenHeight - mother.bottom;
    }
    if (m_pTransformMatrix != nullptr) m_pTransformMatrix->Apply(x, y);

    // A popup keeps at least 70 pixels (or all of a smaller window) on the
    // virtual screen, on each side.
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int virtualWidth = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int belowCaption = GetSystemMetrics(SM_CYSCREEN) - 19 - GetSystemMetrics(SM_CYCAPTION);
    const int keepX = std::min(width, 70);
    const int keepY = std::min(height, 70);
    if (!childWindow && x > -8000 && x < 8000 && y > -8000 && y < 8000) {
        x = std::max(x, keepX - width + left);
        x = std::min(x, virtualWidth - keepX + left);
        y = std::max(y, keepY - height);
        y = std::min(y, screenHeight - keepY);
    }
    if (x == -1 && y <= 0) width = height = 1;

    const char* name = PageName();
    if (std::strcmp(name, "ProgressBarKleinPage") == 0) y = std::max(y, belowCaption + 7);
    if (std::strcmp(name, "InfoScrollPage") == 0) y = std::max(y, belowCaption);
    if (std::strcmp(name, "SlideShowScreenPage") == 0 || std::strcmp(name, "PrintPreviewScreenPage") == 0) x = y = 0;

    RECT wanted{x, screenHeight - y - height, x + width, screenHeight - y};
    // A hidden button parks the window off the screen.
    if (m_pMyOnButton != nullptr && m_pMyOnButton->GetState() == 0)
        wanted = RECT{9000, 9000, 9000 + width, 9000 + height};

    if (!m_bTrackWindowRect || !IsWindowVisible(window) || IsZoomed(window)) return;
    if (m_rcWindow.left == wanted.left && m_rcWindow.top == wanted.top && m_rcWindow.right == wanted.right &&
        m_rcWindow.bottom == wanted.bottom) {
        return;
    }
    MoveWindow(window, wanted.left, wanted.top, wanted.right - wanted.left, wanted.bottom - wanted.top, TRUE);
    GetWindowRect(window, &m_rcWindow);
    if (childWindow) {
        HWND parent = GetParent(window);
        POINT corners[2] = {{m_rcWindow.left, m_rcWindow.top}, {m_rcWindow.right, m_rcWindow.bottom}};
        ScreenToClient(parent, &corners[0]);
        ScreenToClient(parent, &corners[1]);
        m_rcWindow = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    }
}

// ---- Window handlers ------------------------------------------------------------

void Page::Destroy(WPARAM, LPARAM) {
    Deactivate(nullptr);
    // The page's end takes its return chain with it.
    Kill();
    QVDebugMonitor("VodororDLL_Page", "Page::Destroy - throwing exception due to window destroyed");
    throw Exception{0, 0};
}

// The page ends with the pages waiting for it (its end takes its return
// chain), after the turn, as a script's abort would: a close request ends
// the show, not only the page gone to last.
void Page::Close(WPARAM, LPARAM) { Abort(0); }

LRESULT Page::OnSetCursor(WPARAM, LPARAM, bool& handled) {
    // Without a cursor of the page's own the window's stays.
    HCURSOR cursor = hStaticWindowsCursor != nullptr ? hStaticWindowsCursor : m_cursor.m_hDefaultCursor;
    if (cursor != nullptr) ::SetCursor(cursor);
    handled = true;
    return 0;
}

LRESULT Page::OnQueryNewPalette(bool& handled) {
    handled = true;
    Redraw();
    return 1;
}

void Page::OnPaint(bool& handled) {
    PAINTSTRUCT paint{};
    BeginPaint(m_hWnd, &paint);
    if (m_pScreen != nullptr) m_pScreen->Redraw(&paint);
    EndPaint(m_hWnd, &paint);
    handled = true;
}
