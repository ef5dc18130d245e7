// The active window, keyboard focus, mouse capture and enabled windows.
#include "Platform/ui/WindowState.h"

#include <utility>

#include "Platform/kernel/Error.h"

using namespace platform::ui::detail;

HWND GetActiveWindow() {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.active;
}

// Only records the active window and sends no messages. An unknown handle leaves the present one
// in place and answers null.
HWND SetActiveWindow(HWND window) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (Find(state, window) == nullptr) return nullptr;
    return std::exchange(state.active, window);
}

BOOL SetForegroundWindow(HWND window) {
    // A child handle activates the top-level window it sits in. No lock is held here, because
    // SetActiveWindow takes the state's lock itself.
    HWND root = GetAncestor(window, GA_ROOT);
    if (root == nullptr) return FALSE;
    SetActiveWindow(root);
    return TRUE;
}

HWND GetFocus() {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.focus;
}

HWND SetFocus(HWND window) {
    HWND previous = nullptr;
    {
        // The lock covers only the change of state. The messages below run window procedures,
        // which may call back into these functions, and the mutex is not recursive.
        Windows& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        if (window != nullptr && Find(state, window) == nullptr) return nullptr;
        previous = state.focus;
        if (previous == window) return previous;
        // Set before either message is sent, so a procedure that asks GetFocus during WM_KILLFOCUS
        // already gets the new window.
        state.focus = window;
    }
    if (previous != nullptr) SendMessageA(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    if (window != nullptr) SendMessageA(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}

HWND SetCapture(HWND window) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (Find(state, window) == nullptr) return nullptr;
    return std::exchange(state.capture, window);
}

BOOL ReleaseCapture() {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.capture = nullptr;
    return TRUE;
}

BOOL EnableWindow(HWND window, BOOL enable) {
    bool wasDisabled = false;
    bool loseFocus = false;
    {
        Windows& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        WindowRecord* record = Find(state, window);
        if (record == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        wasDisabled = (record->style & WS_DISABLED) != 0;
        // Nothing changes when the window is already as asked. For an enabled window and enable
        // TRUE both sides are false, so FALSE is answered and no WM_ENABLE is sent.
        if (wasDisabled == !enable) return wasDisabled ? TRUE : FALSE;
        record->style = enable ? (record->style & ~WS_DISABLED) : (record->style | WS_DISABLED);
        // Decided under the lock but acted on after it, since SetFocus locks the state again and
        // sends messages.
        loseFocus = !enable && state.focus != nullptr && WindowMatches(state, window, state.focus);
    }
    // The focus goes first, so WM_KILLFOCUS arrives before WM_ENABLE, when the window is already
    // marked disabled.
    if (loseFocus) SetFocus(nullptr);
    SendMessageA(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND window) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    WindowRecord* record = Find(state, window);
    return record != nullptr && (record->style & WS_DISABLED) == 0 ? TRUE : FALSE;
}

HWND GetCapture() {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.capture;
}
