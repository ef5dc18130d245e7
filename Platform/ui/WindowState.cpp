// The window layer's shared state and the helpers over it.
#include "Platform/ui/WindowState.h"

#include "Platform/process/Process.h"
#include "Platform/text/Cp1252.h"
#include "Platform/ui/Icon.h"

namespace platform::ui::detail {

Windows& State() {
    // Created once on the first call, even if several threads arrive together.
    static auto* state = new Windows;  // outlives static destructors
    return *state;
}

// The functions below taking `Windows&` are called with the mutex held.
WindowRecord* Find(Windows& state, HWND window) {
    // The result points into the records, so use it only while the mutex is held and look the
    // window up again after releasing it.
    auto it = state.records.find(Key(window));
    return it == state.records.end() ? nullptr : &it->second;
}

std::shared_ptr<Queue> QueueOf(Windows& state, DWORD thread) {
    // The lookup inserts an empty entry for a new thread, which is filled at once. Later calls for
    // that thread share the same queue.
    auto& queue = state.queues[thread];
    if (!queue) queue = std::make_shared<Queue>();
    return queue;
}

// An unknown handle comes back unchanged, so callers still have to look up the result.
HWND TopLevel(Windows& state, HWND window) {
    for (WindowRecord* record = Find(state, window); record != nullptr && record->parent != nullptr;
         record = Find(state, record->parent)) {
        window = record->parent;
    }
    return window;
}

// The client origin of a window in its top-level window's client area.
POINT OriginInTopLevel(Windows& state, HWND window) {
    POINT origin{0, 0};
    // Stops at the top-level window without adding its rect, which is in screen coordinates. A
    // window at (5, 5) inside a child at (10, 20) gives (15, 25), and a top-level window gives (0,
    // 0).
    for (WindowRecord* record = Find(state, window); record != nullptr && record->parent != nullptr;
         record = Find(state, record->parent)) {
        origin.x += record->rect.left;
        origin.y += record->rect.top;
    }
    return origin;
}

POINT OriginOnScreen(Windows& state, HWND window) {
    POINT origin = OriginInTopLevel(state, window);
    if (WindowRecord* top = Find(state, TopLevel(state, window))) {
        origin.x += top->rect.left;
        origin.y += top->rect.top;
    }
    return origin;
}

bool WindowMatches(Windows& state, HWND filter, HWND window) {
    if (filter == nullptr) return true;
    // A filter of -1 accepts only messages that belong to no window. Any other non-null filter
    // accepts that window and its descendants.
    if (filter == reinterpret_cast<HWND>(-1)) return window == nullptr;
    for (HWND w = window; w != nullptr;) {
        if (w == filter) return true;
        WindowRecord* record = Find(state, w);
        w = record != nullptr ? record->parent : nullptr;
    }
    return false;
}

void InvalidateLocked(Windows& state, HWND window, const RECT* rect, bool erase) {
    WindowRecord* record = Find(state, window);
    if (record == nullptr) return;
    RECT area{0, 0, record->Width(), record->Height()};
    if (rect != nullptr) {
        // Clips to the client area; a rectangle wholly outside it comes out empty and is dropped
        // below without waking the queue.
        area = RECT{std::max(area.left, rect->left), std::max(area.top, rect->top), std::min(area.right, rect->right),
                    std::min(area.bottom, rect->bottom)};
    }
    if (area.right <= area.left || area.bottom <= area.top) return;
    // The update area is the bounding box of what was invalidated. {0, 0, 10, 10} followed by {50,
    // 50, 60, 60} becomes {0, 0, 60, 60}.
    record->update =
        record->invalid ? RECT{std::min(record->update.left, area.left), std::min(record->update.top, area.top),
                               std::max(record->update.right, area.right), std::max(record->update.bottom, area.bottom)}
                        : area;
    record->invalid = true;
    // An erase request sticks: a later call without erase does not cancel it.
    record->erase = record->erase || erase;
    record->queue->Wake();
}

LRESULT CallProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC procedure = nullptr;
    {
        Windows& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        WindowRecord* record = Find(state, window);
        if (record == nullptr) return 0;
        procedure = record->procedure;
    }
    // The procedure was copied out so that it runs without the mutex, since it may call any window
    // function. The record must not be used after it returns.
    return procedure != nullptr ? procedure(window, message, wParam, lParam)
                                : DefWindowProcA(window, message, wParam, lParam);
}

HWND EnterRecord(Windows& state, WindowRecord record) {
    // The key doubles as the window handle. It only moves forward here, so a handle is not given
    // out twice, and order lists windows as they were created.
    const uintptr_t key = state.next;
    state.next += 4;
    state.records.emplace(key, std::move(record));
    const auto window = reinterpret_cast<HWND>(key);
    state.order.push_back(window);
    return window;
}

void OpenNativeWindow(Surface& surface, const WindowRecord& record) {
    const std::string caption = platform::Cp1252ToUtf8(record.caption);
    std::unique_ptr<platform::ui::NativeWindow> native = platform::ui::CurrentWindowBackend().Open(
        record.rect.left, record.rect.top, record.Width(), record.Height(), caption, record.visible);
    // When the current backend cannot open a window, the fallback one is asked with the same
    // geometry, caption and visibility.
    if (!native) {
        native = platform::ui::FallbackWindowBackend().Open(record.rect.left, record.rect.top, record.Width(),
                                                            record.Height(), caption, record.visible);
    }
    surface.native = std::move(native);
    if (record.windowClass && record.windowClass->icon != nullptr)
        surface.native->SetIcon(platform::ui::IconImage(record.windowClass->icon));
}

HWND CreateRecord(WindowRecord record) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // An unknown parent fails the creation before a native window is opened or the class count is
    // raised.
    if (record.parent != nullptr && Find(state, record.parent) == nullptr) return nullptr;
    // The window belongs to the thread that creates it: its posted messages and paint wake-ups go
    // to that thread's queue.
    record.queue = QueueOf(state, GetCurrentThreadId());
    // Only a window without a parent gets a surface and a native window. Its descendants draw into
    // that surface at their offset.
    if (record.parent == nullptr) {
        record.surface = std::make_shared<Surface>();
        record.surface->Resize(record.Width(), record.Height());
        OpenNativeWindow(*record.surface, record);
    }
    if (record.windowClass) ++record.windowClass->windows;
    // The record is moved away here, so everything that reads it has to come before.
    return EnterRecord(state, std::move(record));
}

void Post(Windows& state, const MSG& msg) {
    WindowRecord* record = Find(state, msg.hwnd);
    // A message for a window that does not exist is dropped without telling the caller.
    if (record == nullptr) return;
    // The queue has its own mutex, taken here inside the state mutex.
    std::lock_guard<std::mutex> lock(record->queue->mutex);
    record->queue->posted.push_back(msg);
    record->queue->Wake();
}

}  // namespace platform::ui::detail
