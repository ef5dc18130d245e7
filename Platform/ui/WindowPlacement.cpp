// Window geometry and showing: rectangles, coordinates, moving, sizing,
// maximising, visibility and the screen metrics.
#include "Platform/ui/WindowState.h"

using namespace platform::ui::detail;

// Windows have no frame here: the client area is as large as the rectangle GetWindowRect gives,
// and only its origin differs, being (0, 0).
BOOL GetClientRect(HWND window, RECT* rect) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    const WindowRecord* record = Find(state, window);
    if (record == nullptr || rect == nullptr) return FALSE;
    *rect = RECT{0, 0, record->Width(), record->Height()};
    return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    const WindowRecord* record = Find(state, window);
    if (record == nullptr || rect == nullptr) return FALSE;
    // A child's own rect is relative to its parent, so the origin is summed up the parent chain. A
    // 30 by 40 child at (10, 20) in a top-level window at (100, 50) gives {110, 70, 140, 110}.
    const POINT origin = OriginOnScreen(state, window);
    *rect = RECT{origin.x, origin.y, origin.x + record->Width(), origin.y + record->Height()};
    return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (Find(state, window) == nullptr || point == nullptr) return FALSE;
    const POINT origin = OriginOnScreen(state, window);
    // Adds the client origin, which ScreenToClient subtracts again. With an origin of (110, 70),
    // the point (5, 5) becomes (115, 75).
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (Find(state, window) == nullptr || point == nullptr) return FALSE;
    const POINT origin = OriginOnScreen(state, window);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

namespace platform::ui::detail {

// SWP_NOMOVE makes the two zeros irrelevant, so the position stays. Going through SetWindowPos
// brings the surface resize, the invalidation and WM_SIZE with it; a size equal to the current one
// sends nothing. The caller must not hold the state mutex.
void ResizeTopLevel(HWND window, int width, int height) {
    SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace platform::ui::detail

// Works in two phases: the record, surface and native window change under the lock, then the
// messages go out without it, because handlers may call back into the window functions. The flags
// and the comparison with the old geometry decide which messages are sent.
BOOL SetWindowPos(HWND window, HWND /*insertAfter*/, int x, int y, int width, int height, UINT flags) {
    bool resized = false, moved = false;
    WPARAM sizeType = SIZE_RESTORED;
    RECT rect{};
    {
        Windows& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        WindowRecord* record = Find(state, window);
        if (record == nullptr) return FALSE;
        rect = record->rect;
        if ((flags & SWP_NOMOVE) == 0) {
            // Counts as a move only if the position differs, so repeating the same coordinates
            // sends no WM_MOVE. The size is carried over here and may be replaced below.
            moved = x != rect.left || y != rect.top;
            rect = RECT{x, y, x + record->Width(), y + record->Height()};
        }
        if ((flags & SWP_NOSIZE) == 0) {
            // Negative sizes become zero, so the stored rectangle is never inverted by this call.
            width = std::max(width, 0);
            height = std::max(height, 0);
            resized = width != record->Width() || height != record->Height();
            rect.right = rect.left + width;
            rect.bottom = rect.top + height;
        }
        record->rect = rect;
        // A child has no surface of its own, so for it only the record changes. The surface mutex
        // is taken inside the state mutex; keep that order.
        if (record->surface) {
            std::lock_guard<std::recursive_mutex> surfaceLock(record->surface->mutex);
            if (resized) record->surface->Resize(rect.right - rect.left, rect.bottom - rect.top);
            if (resized || moved) {
                record->surface->native->SetBounds(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
            }
        }
        // A new size marks the whole client area for painting and erasing. A move alone
        // invalidates nothing.
        if (resized && (flags & SWP_NOREDRAW) == 0) InvalidateLocked(state, window, nullptr, true);
        // Read under the lock for the WM_SIZE below. ChangeMaximised updates the style bit before
        // it calls here, so the message matches the new state.
        sizeType = (record->style & WS_MAXIMIZE) != 0 ? SIZE_MAXIMIZED : SIZE_RESTORED;
    }
    if (moved) SendMessageA(window, WM_MOVE, 0, MAKELPARAM(rect.left, rect.top));
    // The size is packed into 16-bit halves, width low and height high: 640 by 480 gives
    // 0x01E00280. It follows WM_MOVE when both changed.
    if (resized) SendMessageA(window, WM_SIZE, sizeType, MAKELPARAM(rect.right - rect.left, rect.bottom - rect.top));
    // ShowWindow takes the state mutex itself, so it can run only after the block above. By then
    // the handlers have seen the new geometry.
    if ((flags & SWP_SHOWWINDOW) != 0) ShowWindow(window, SW_SHOW);
    if ((flags & SWP_HIDEWINDOW) != 0) ShowWindow(window, SW_HIDE);
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
    // Without repaint, a change of size does not invalidate the window, but WM_MOVE and WM_SIZE
    // are still sent.
    return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | (repaint ? 0 : SWP_NOREDRAW));
}

namespace {

// Maximises a top-level window (maximise) or gives a maximised one its size
// from before (restore).  A native window that maximises itself reports its
// new size through its events; otherwise the window takes the screen, which
// has no task bar to leave out.  WM_SIZE says SIZE_MAXIMIZED while the
// window is maximised.
void ChangeMaximised(HWND window, bool maximise) {
    RECT target{};
    {
        Windows& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        WindowRecord* record = Find(state, window);
        // Only windows with a surface can be maximised, and asking for the state already held does
        // nothing. That keeps a second maximise from overwriting the saved rectangle with the
        // maximised one.
        if (record == nullptr || !record->surface || ((record->style & WS_MAXIMIZE) != 0) == maximise) return;
        bool nativeSizes = false;
        {
            std::lock_guard<std::recursive_mutex> surfaceLock(record->surface->mutex);
            nativeSizes = record->surface->native->SetMaximised(maximise);
        }
        if (maximise) {
            // Saves the rectangle for the later restore. A window at {100, 100, 740, 580} on a
            // 1920 by 1080 screen gets the target {0, 0, 1920, 1080}, and restoring returns it to
            // 640 by 480 at (100, 100).
            record->restored = record->rect;
            record->style |= WS_MAXIMIZE;
            if (nativeSizes) return;
            const SIZE screen = record->surface->native->Backend().ScreenSize();
            target = RECT{0, 0, screen.cx, screen.cy};
        } else {
            record->style &= ~WS_MAXIMIZE;
            // Restoring sets the saved rectangle itself whatever SetMaximised returned; only
            // maximising leaves the size to the native window.
            target = record->restored;
        }
    }
    SetWindowPos(window, nullptr, target.left, target.top, target.right - target.left, target.bottom - target.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

BOOL ShowWindow(HWND window, int command) {
    // Every command except SW_HIDE makes the window visible.
    const bool show = command != SW_HIDE;
    bool before = false;
    bool changed = false;
    {
        Windows& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        WindowRecord* record = Find(state, window);
        if (record == nullptr) return FALSE;
        before = record->visible;
        changed = before != show;
        // Showing a visible window or hiding a hidden one sends no WM_SHOWWINDOW and does not
        // repaint.
        if (changed) {
            record->visible = show;
            if (record->surface) {
                std::lock_guard<std::recursive_mutex> surfaceLock(record->surface->mutex);
                record->surface->native->Show(show);
            }
            if (show) InvalidateLocked(state, window, nullptr, true);
        }
    }
    if (changed) SendMessageA(window, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    // Runs even when visibility did not change, so a visible window can be maximised or restored.
    // SW_SHOW leaves the maximised state alone.
    if (command == SW_SHOWMAXIMIZED) ChangeMaximised(window, true);
    if (command == SW_SHOWNORMAL || command == SW_RESTORE) ChangeMaximised(window, false);
    return before ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // A window counts as visible only if it and each of its ancestors are. An unknown handle, or a
    // parent without a record, ends the walk with FALSE.
    for (WindowRecord* record = Find(state, window); record != nullptr; record = Find(state, record->parent)) {
        if (!record->visible) return FALSE;
        if (record->parent == nullptr) return TRUE;
    }
    return FALSE;
}

BOOL IsZoomed(HWND window) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    WindowRecord* record = Find(state, window);
    return record != nullptr && (record->style & WS_MAXIMIZE) != 0 ? TRUE : FALSE;
}

int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN: return platform::ui::CurrentWindowBackend().ScreenSize().cx;
        case SM_CYSCREEN: return platform::ui::CurrentWindowBackend().ScreenSize().cy;
        case SM_XVIRTUALSCREEN: return platform::ui::CurrentWindowBackend().VirtualScreen().left;
        case SM_CXVIRTUALSCREEN: {
            const RECT box = platform::ui::CurrentWindowBackend().VirtualScreen();
            // The left edge may be negative: a box from -1920 to 1920 is 3840 wide.
            return box.right - box.left;
        }
        default: return 0;
    }
}
