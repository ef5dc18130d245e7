// Input: backend events routed to windows, the key state table, the
// pointer and the double-click time.
#include "Platform/ui/WindowState.h"

#include <atomic>

#include "Platform/process/Process.h"
#include "Platform/time/Time.h"
#include "Platform/ui/KeyboardState.h"

namespace {

// Windows under the pointer that backend mouse input found on this thread,
// with the mouse message: they are asked for their cursor (WM_SETCURSOR)
// before the next message is handed out by PeekMessage or GetMessage (not
// inside MsgWaitForMultipleObjects, which only looks).
thread_local std::vector<std::pair<HWND, UINT>> t_cursorQueries;

// Relaxed access is enough, as no other data is published along with this number.
std::atomic<UINT> g_doubleClickTime{500};

}  // namespace

namespace platform::ui::detail {

// TakeMessage calls this for a message it removes, with the state's lock held. The table therefore
// follows the messages a program has read, not the keyboard at this moment.
void UpdateKeyState(Windows& state, const MSG& msg) {
    auto press = [&](int key, bool down) {
        BYTE& entry = state.keys[key & 0xFF];
        // Bit 0x80 says the key is down, bit 0x01 flips at each new press. From 0x00 a press gives
        // 0x81, a repeated key-down leaves 0x81, the release gives 0x01, and the next press gives
        // 0x80. Without the test, auto-repeat would keep flipping Caps Lock.
        if (down && (entry & 0x80) == 0) entry ^= 0x01;
        entry = static_cast<BYTE>(down ? (entry | 0x80) : (entry & ~0x80));
    };
    // Shift, Ctrl and Alt also move their side's key: right Shift by its
    // scan code, right Ctrl and Alt by the extended flag.
    auto side = [&](int key) {
        // The shift brings the scan code to the low byte and the extended flag to bit 0x100. Key
        // data 0x00360001 becomes 0x36, the right Shift; 0x011D0001 becomes 0x11D, whose flag
        // makes it the right Ctrl.
        const auto data = static_cast<DWORD>(msg.lParam >> 16);
        switch (key) {
            case VK_SHIFT: return (data & 0xFF) == 0x36 ? VK_RSHIFT : VK_LSHIFT;
            case VK_CONTROL: return (data & 0x100) != 0 ? VK_RCONTROL : VK_LCONTROL;
            case VK_MENU: return (data & 0x100) != 0 ? VK_RMENU : VK_LMENU;
            default: return 0;
        }
    };
    auto pressKey = [&](bool down) {
        const int key = static_cast<int>(msg.wParam);
        press(key, down);
        if (const int sided = side(key); sided != 0) press(sided, down);
    };
    switch (msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: pressKey(true); break;
        case WM_KEYUP:
        case WM_SYSKEYUP: pressKey(false); break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: press(VK_LBUTTON, true); break;
        case WM_LBUTTONUP: press(VK_LBUTTON, false); break;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK: press(VK_RBUTTON, true); break;
        case WM_RBUTTONUP: press(VK_RBUTTON, false); break;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK: press(VK_MBUTTON, true); break;
        case WM_MBUTTONUP: press(VK_MBUTTON, false); break;
        default: break;
    }
}

// Must be called without the state's lock, because the window procedures it runs take that lock
// themselves.
void AskForCursors() {
    if (t_cursorQueries.empty()) return;
    std::vector<std::pair<HWND, UINT>> queries;
    // The list is emptied before anything is sent. A procedure may fetch messages of its own and
    // come back here; it then finds only new queries, and the list walked below does not change
    // under the loop.
    queries.swap(t_cursorQueries);
    for (const auto& [window, message] : queries) {
        SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, message));
    }
}

// The caller holds the state's lock. Null means the serial's window is gone, and RouteInput then
// drops the event.
HWND WindowOfNative(Windows& state, uint64_t serial) {
    for (HWND window : state.order) {
        WindowRecord* record = Find(state, window);
        if (record->surface && record->surface->native && record->surface->native->Serial() == serial) return window;
    }
    return nullptr;
}

// The deepest visible window under a point of a top-level client area;
// point becomes relative to it.
HWND WindowAt(Windows& state, HWND top, POINT& point) {
    HWND found = top;
    for (bool deeper = true; deeper;) {
        deeper = false;
        // Walked from the end, so where siblings overlap the one later in the order gets the
        // point.
        for (auto it = state.order.rbegin(); it != state.order.rend(); ++it) {
            WindowRecord* record = Find(state, *it);
            // Hidden and disabled children are passed over, so the point falls to a sibling behind
            // them or stays with the parent.
            if (record->parent != found || !record->visible || (record->style & WS_DISABLED) != 0) continue;
            if (point.x >= record->rect.left && point.x < record->rect.right && point.y >= record->rect.top &&
                point.y < record->rect.bottom) {
                // Child rectangles are relative to their parent, so the point must move along
                // before the next level is searched. Point (50, 40) in a child at (10, 30) becomes
                // (40, 10), and its children are tested against that.
                point.x -= record->rect.left;
                point.y -= record->rect.top;
                found = *it;
                deeper = true;
                break;
            }
        }
    }
    return found;
}

// The sink of every backend's PumpEvents. It takes the state's lock itself, so the pumping thread
// must not hold it.
void RouteInput(const platform::ui::WindowInput& input) {
    HWND top = nullptr;
    {
        Windows& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        top = WindowOfNative(state, input.target);
        if (top == nullptr) return;
        WindowRecord* record = Find(state, top);
        if (input.expose) {
            std::shared_ptr<Surface> surface = record->surface;
            std::lock_guard<std::recursive_mutex> surfaceLock(surface->mutex);
            // The kept pixels are shown again as a whole; the program gets no WM_PAINT for it.
            surface->AddDirty(RECT{0, 0, surface->width, surface->height});
            surface->Present();
            return;
        }
        // A new size skips this block and is handled after the lock is released. A disabled window
        // is therefore still resized.
        if (input.message != WM_SIZE) {
            // A disabled top-level window takes no input.
            if ((record->style & WS_DISABLED) != 0) return;
            MSG msg{top, input.message, input.wParam, input.lParam, GetTickCount(), {input.x, input.y}};
            const POINT screen = OriginOnScreen(state, top);
            // Events come with client coordinates, while a message's point is on the screen. With
            // the client area at (100, 80), an event at (5, 6) gives (105, 86).
            msg.pt = POINT{screen.x + input.x, screen.y + input.y};
            if (input.message >= WM_MOUSEFIRST && input.message <= WM_MOUSELAST) {
                POINT point{input.x, input.y};
                HWND target = WindowAt(state, top, point);
                // Capture overrides the window under the pointer. The position is worked out again
                // from the screen point, so it can be negative or lie beyond the window's edges. A
                // captured window that no longer exists is ignored.
                if (state.capture != nullptr && Find(state, state.capture) != nullptr) {
                    target = state.capture;
                    const POINT origin = OriginOnScreen(state, target);
                    point = POINT{msg.pt.x - origin.x, msg.pt.y - origin.y};
                } else if (Find(state, target)->queue == QueueOf(state, GetCurrentThreadId())) {
                    // The query list belongs to this thread, so only windows served by this
                    // thread's queue are noted. During capture none is noted, and the pointer
                    // keeps its shape.
                    t_cursorQueries.emplace_back(target, input.message);
                }
                msg.hwnd = target;
                WindowRecord* targetRecord = Find(state, target);
                // A class without CS_DBLCLKS gets the second press as an ordinary button-down.
                if (input.doubleClick && targetRecord->windowClass &&
                    (targetRecord->windowClass->style & CS_DBLCLKS) != 0) {
                    // The distance is 2 for each of the three buttons: 0x201 becomes 0x203 for the
                    // left, 0x204 becomes 0x206 for the right.
                    msg.message += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
                }
                // The wheel carries screen coordinates, the others client ones.
                msg.lParam =
                    input.message == WM_MOUSEWHEEL ? MAKELPARAM(msg.pt.x, msg.pt.y) : MAKELPARAM(point.x, point.y);
            } else if (input.message >= WM_KEYFIRST && input.message <= WM_KEYLAST && state.focus != nullptr &&
                       TopLevel(state, state.focus) == top) {
                // Keys go to the focus only when it lies in the top-level window that got the
                // event; otherwise they stay with that top-level window.
                msg.hwnd = state.focus;
            }
            Post(state, msg);
            return;
        }
    }
    // Only WM_SIZE gets here, with the new width and height in x and y, and with the state's lock
    // released.
    ResizeTopLevel(top, input.x, input.y);
}

}  // namespace platform::ui::detail

using namespace platform::ui::detail;

BOOL GetCursorPos(POINT* point) {
    if (point == nullptr) return FALSE;
    *point = platform::ui::CurrentWindowBackend().CursorPosition();
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    platform::ui::CurrentWindowBackend().MovePointer(POINT{x, y});
    return TRUE;
}

// Sign extension puts the down bit where callers test for a negative value: 0x81 becomes 0xFF81,
// down and toggled, while 0x01 stays 1, up and toggled.
SHORT GetKeyState(int virtualKey) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // The state byte widened with its sign, as Windows answers it.
    return static_cast<SHORT>(static_cast<signed char>(state.keys[virtualKey & 0xFF]));
}

// Asks the backend instead of the table, so a key counts as down before its message is read. The
// low bit is never set.
SHORT GetAsyncKeyState(int virtualKey) {
    return platform::ui::CurrentWindowBackend().KeyIsDown(virtualKey) ? static_cast<SHORT>(0x8000) : SHORT{0};
}

BOOL SetKeyboardState(const BYTE* keyState) {
    if (keyState == nullptr) return FALSE;
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Replaces the whole table, so the caller's array must hold as many bytes as the table has.
    std::copy(keyState, keyState + std::size(state.keys), std::begin(state.keys));
    return TRUE;
}

UINT GetDoubleClickTime() { return g_doubleClickTime.load(std::memory_order_relaxed); }

BOOL SetDoubleClickTime(UINT milliseconds) {
    // Zero stands for the default of 500 milliseconds, as in Windows.
    g_doubleClickTime.store(milliseconds != 0 ? milliseconds : 500, std::memory_order_relaxed);
    return TRUE;
}

namespace platform {

HWND WindowAtScreenPoint(POINT point) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    for (auto it = state.order.rbegin(); it != state.order.rend(); ++it) {
        WindowRecord* record = Find(state, *it);
        if (record->parent != nullptr || !record->surface || !record->visible) continue;
        if (point.x < record->rect.left || point.x >= record->rect.right || point.y < record->rect.top ||
            point.y >= record->rect.bottom) {
            continue;
        }
        // A disabled window still covers what lies behind it, so the search ends here instead of
        // going on to a lower window.
        if ((record->style & WS_DISABLED) != 0) return nullptr;
        POINT local{point.x - record->rect.left, point.y - record->rect.top};
        return WindowAt(state, *it, local);
    }
    return nullptr;
}

}  // namespace platform
