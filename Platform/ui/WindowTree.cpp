// Windows: creation and destruction, parents, owners and the window order.
#include "Platform/ui/WindowState.h"

#include "Platform/kernel/Error.h"
#include "Platform/process/Process.h"
#include "Platform/text/Cp1252.h"

using namespace platform::ui::detail;

// The checks run under the lock, the record is filled in without it, and CreateRecord takes the
// lock again to enter it. The messages are sent with no lock held, because the window procedure
// may call back into functions here that lock the same non-recursive mutex.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter) {
    WindowRecord record;
    {
        Windows& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        record.windowClass = FindClass(state, className);
        if (!record.windowClass) {
            SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
            return nullptr;
        }
        if ((parent != nullptr && Find(state, parent) == nullptr) || ((style & WS_CHILD) != 0 && parent == nullptr)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
    }
    const bool child = (style & WS_CHILD) != 0;
    // A default x also discards the y passed in, and a default width discards the height.
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) {
        width = 640;
        height = 480;
    }
    // A negative size would turn into a huge size_t when a surface of that size is allocated.
    width = std::max(width, 0);
    height = std::max(height, 0);
    // One handle serves two relations: with WS_CHILD it is the parent whose client area holds the
    // window, otherwise only the owner, and the window is top-level.
    record.parent = child ? parent : nullptr;
    record.owner = child ? nullptr : parent;
    record.procedure = record.windowClass->procedure;
    // The record starts out hidden, and ShowWindow at the end makes it visible, after the creation
    // messages. The creation structure still carries the style as passed.
    record.style = style & ~WS_VISIBLE;
    record.exStyle = exStyle;
    // Adding in 64 bits avoids signed overflow for a large x or y. With x 10 and width 640 the
    // right edge is 650, which lies just outside the window.
    record.rect = RECT{x, y, static_cast<LONG>(static_cast<long long>(x) + width),
                       static_cast<LONG>(static_cast<long long>(y) + height)};
    // One slot for each four bytes asked for, rounded down: 8 bytes give two slots, 6 give one.
    record.extra.assign(static_cast<size_t>(record.windowClass->windowExtra / 4), 0);
    record.id = child ? reinterpret_cast<LONG_PTR>(menu) : 0;
    record.instance = instance;
    record.caption = windowName != nullptr ? windowName : "";
    // The lock was free since the parent was checked, so the parent may be gone by now;
    // CreateRecord then returns null.
    HWND window = CreateRecord(std::move(record));
    if (window == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // The structure lists height before width and y before x, the reverse of this function's
    // parameters.
    CREATESTRUCTA create{parameter,  instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
                         windowName, className, exStyle};
    const auto createParam = reinterpret_cast<LPARAM>(&create);
    // The procedure can refuse the window with 0 from WM_NCCREATE, in which case WM_CREATE is not
    // sent, or with -1 from WM_CREATE.
    if (SendMessageA(window, WM_NCCREATE, 0, createParam) == 0 ||
        SendMessageA(window, WM_CREATE, 0, createParam) == -1) {
        DestroyWindow(window);
        return nullptr;
    }
    // The procedure may have destroyed its own window while handling the creation messages.
    if (!IsWindow(window)) return nullptr;
    SendMessageA(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
    SendMessageA(window, WM_MOVE, 0, MAKELPARAM(x, y));
    if ((style & WS_VISIBLE) != 0) ShowWindow(window, SW_SHOW);
    return window;
}

// Works in three steps: collect and mark the windows under the lock, send their messages without
// it, then take it again to remove the records. The records therefore still exist while the
// procedures run.
BOOL DestroyWindow(HWND window) {
    std::vector<HWND> doomed{window};
    {
        Windows& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        WindowRecord* record = Find(state, window);
        if (record == nullptr || record->destroying) return FALSE;
        // The window, then its descendants and the windows it owns.
        for (size_t i = 0; i < doomed.size(); ++i) {
            // The list grows while the outer loop walks it, so it ends up holding whole subtrees.
            // If A has child B and B has child C, it becomes A, B, C.
            for (HWND other : state.order) {
                WindowRecord* candidate = Find(state, other);
                if ((candidate->parent == doomed[i] || candidate->owner == doomed[i]) && !candidate->destroying) {
                    doomed.push_back(other);
                }
            }
            // The mark makes a nested DestroyWindow call from a procedure return FALSE, and keeps
            // a window already taken off later searches.
            Find(state, doomed[i])->destroying = true;
        }
    }
    // Parents hear WM_DESTROY before their descendants, and WM_NCDESTROY comes in the opposite
    // order: A, B, C and then C, B, A.
    for (HWND gone : doomed) CallProcedure(gone, WM_DESTROY, 0, 0);
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) CallProcedure(*it, WM_NCDESTROY, 0, 0);
    // Declared before the lock guard and so destroyed after it, which is what lets the last
    // references go once the mutex is free.
    std::vector<std::shared_ptr<Surface>> surfaces;  // released outside the lock
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    for (HWND gone : doomed) {
        WindowRecord* record = Find(state, gone);
        if (record->windowClass) --record->windowClass->windows;
        if (record->surface) surfaces.push_back(record->surface);
        {
            std::lock_guard<std::mutex> queueLock(record->queue->mutex);
            auto& timers = record->queue->timers;
            timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.window == gone; }),
                         timers.end());
        }
        state.records.erase(Key(gone));
        // Relies on every record being listed in the order, as erasing the end iterator is
        // undefined.
        state.order.erase(std::find(state.order.begin(), state.order.end(), gone));
        if (state.active == gone) state.active = nullptr;
        if (state.focus == gone) state.focus = nullptr;
        if (state.capture == gone) state.capture = nullptr;
    }
    return TRUE;
}

BOOL IsWindow(HWND window) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return Find(state, window) != nullptr ? TRUE : FALSE;
}

// An owner is reported only for WS_POPUP windows; another owned top-level window gives null.
HWND GetParent(HWND window) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    const WindowRecord* record = Find(state, window);
    if (record == nullptr) return nullptr;
    if (record->parent != nullptr) return record->parent;
    return (record->style & WS_POPUP) != 0 ? record->owner : nullptr;
}

HWND GetAncestor(HWND window, UINT flags) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    const WindowRecord* record = Find(state, window);
    if (record == nullptr) return nullptr;
    if (flags == GA_PARENT) return record->parent;
    return flags == GA_ROOT ? TopLevel(state, window) : nullptr;
}

// WindowMatches also accepts the filter window itself, so equal handles are turned away first.
BOOL IsChild(HWND parent, HWND window) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (parent == window || Find(state, parent) == nullptr) return FALSE;
    return WindowMatches(state, parent, window) && Find(state, window) != nullptr ? TRUE : FALSE;
}

// A null newParent makes the window top-level. The numbers in rect stay as they are, but are read
// as parent client coordinates for a child and as screen coordinates for a top-level window.
HWND SetParent(HWND window, HWND newParent) {
    HWND previous = nullptr;
    std::shared_ptr<Surface> released;  // the native window closes outside the lock
    {
        Windows& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        WindowRecord* record = Find(state, window);
        // The last test refuses the window itself or one of its descendants as the new parent,
        // which would close the parent chain into a loop.
        if (record == nullptr || (newParent != nullptr && Find(state, newParent) == nullptr) ||
            (newParent != nullptr && WindowMatches(state, window, newParent))) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        // Null for a window that was top-level, so a null result alone does not mean failure.
        previous = record->parent;
        if (newParent != nullptr) {
            record->parent = newParent;
            record->owner = nullptr;
            record->style |= WS_CHILD;
            // A child draws into its top-level window's surface, so its own is given up here.
            released = std::move(record->surface);
            InvalidateLocked(state, newParent, nullptr, true);
        } else {
            record->parent = nullptr;
            record->style &= ~WS_CHILD;
            // A window that was already top-level keeps its surface and native window.
            if (!record->surface) {
                record->surface = std::make_shared<Surface>();
                record->surface->Resize(record->Width(), record->Height());
                // Opened under the lock, as CreateRecord does.
                OpenNativeWindow(*record->surface, *record);
            }
        }
        InvalidateLocked(state, window, nullptr, true);
    }
    return previous;
}

// The end of the order is the top: raising A in A, B, C gives B, C, A. Only this handle moves, not
// its children.
BOOL BringWindowToTop(HWND window) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    auto it = std::find(state.order.begin(), state.order.end(), window);
    if (it == state.order.end()) return FALSE;
    state.order.erase(it);
    state.order.push_back(window);
    return TRUE;
}

namespace platform {

// The record has no class, parent or surface, and no creation messages are sent. It uses the
// calling thread's queue, so messages posted to it arrive on that thread.
HWND CreateMessageWindow(WNDPROC procedure) {
    if (procedure == nullptr) return nullptr;
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    WindowRecord record;
    record.procedure = procedure;
    record.queue = QueueOf(state, GetCurrentThreadId());
    return EnterRecord(state, std::move(record));
}

}  // namespace platform

// A child yields its top-level window's native window. The shared pointer keeps that alive after
// the lock is released, even if the window is destroyed meanwhile.
std::shared_ptr<platform::ui::NativeWindow> platform::ui::NativeWindowOf(HWND window) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    WindowRecord* top = Find(state, TopLevel(state, window));
    return top != nullptr && top->surface ? top->surface->native : nullptr;
}
