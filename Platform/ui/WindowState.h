#pragma once
// The window layer's shared state, inside the platform library only: window
// classes, window records, the top-level windows' client pixels, the
// threads' message queues and timers, and the helpers the window layer's
// files share.  Functions taking `Windows&` are called with its mutex held.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/ui/Window.h"
#include "Platform/ui/WindowBackend.h"

namespace platform::ui::detail {

using Clock = std::chrono::steady_clock;

struct WindowClass {
    std::string name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC procedure = nullptr;
    int windowExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    int windows = 0;
};

// The client pixels of a top-level window (children draw into them).
struct Surface {
    std::recursive_mutex mutex;
    int width = 0;
    int height = 0;
    std::vector<BYTE> pixels;  // 3 * width bytes per row, top-down
    RECT dirty{0, 0, 0, 0};
    std::shared_ptr<platform::ui::NativeWindow> native;  // what shows the pixels

    size_t Stride() const { return static_cast<size_t>(width) * 3; }
    void Resize(int newWidth, int newHeight) {
        std::vector<BYTE> resized(static_cast<size_t>(newWidth) * newHeight * 3, 0);
        const size_t keep = static_cast<size_t>(std::min(width, newWidth)) * 3;
        for (int row = 0; row < std::min(height, newHeight); ++row) {
            std::memcpy(resized.data() + row * static_cast<size_t>(newWidth) * 3, pixels.data() + row * Stride(), keep);
        }
        pixels.swap(resized);
        width = newWidth;
        height = newHeight;
        dirty = RECT{0, 0, 0, 0};
    }
    void AddDirty(const RECT& block) {
        if (block.right <= block.left || block.bottom <= block.top) return;
        if (dirty.right <= dirty.left || dirty.bottom <= dirty.top) {
            dirty = block;
            return;
        }
        dirty = RECT{std::min(dirty.left, block.left), std::min(dirty.top, block.top),
                     std::max(dirty.right, block.right), std::max(dirty.bottom, block.bottom)};
    }
    // With the mutex held.
    void Present() {
        if (dirty.right <= dirty.left || dirty.bottom <= dirty.top) return;
        native->Present(pixels.data(), static_cast<ptrdiff_t>(Stride()), width, height, dirty);
        dirty = RECT{0, 0, 0, 0};
    }
};

struct Timer {
    HWND window;
    UINT_PTR id;
    UINT interval;
    TIMERPROC procedure;
    Clock::time_point due;
};

struct Queue {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<MSG> posted;
    bool quit = false;
    int quitCode = 0;
    std::vector<Timer> timers;
    // The backend whose events the queue's thread is waiting for, while it
    // waits there instead of on `wake`; null otherwise.
    std::atomic<platform::ui::WindowBackend*> sleeper{nullptr};

    // Wakes the queue's thread wherever it waits: something may be there.
    void Wake() {
        wake.notify_all();
        if (platform::ui::WindowBackend* backend = sleeper.load()) backend->WakeEventWait();
    }
};

struct WindowRecord {
    HWND parent = nullptr;                     // WS_CHILD windows
    HWND owner = nullptr;                      // other windows created with a parent handle
    std::shared_ptr<WindowClass> windowClass;  // null for plain records
    WNDPROC procedure = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect{};  // screen (top-level) or parent client coordinates
    std::vector<LONG_PTR> extra;
    LONG_PTR userData = 0;
    LONG_PTR id = 0;
    HINSTANCE instance = nullptr;
    bool visible = false;
    bool destroying = false;
    bool invalid = false;
    bool erase = false;
    RECT update{};
    RECT restored{};  // where a maximised top-level window goes back to
    std::string caption;
    HICON bigIcon = nullptr;  // WM_SETICON
    HICON smallIcon = nullptr;
    std::shared_ptr<Surface> surface;  // top-level windows
    std::shared_ptr<Queue> queue;

    int Width() const { return rect.right - rect.left; }
    int Height() const { return rect.bottom - rect.top; }
};

struct Windows {
    std::mutex mutex;
    uintptr_t next = 0x20000;  // window handles are never reused
    std::unordered_map<uintptr_t, WindowRecord> records;
    std::vector<HWND> order;                                      // creation order (later ones lie on top)
    std::map<std::string, std::shared_ptr<WindowClass>> classes;  // by lower-case name
    ATOM nextAtom = 0xC000;
    HWND active = nullptr;
    HWND focus = nullptr;
    HWND capture = nullptr;
    std::unordered_map<DWORD, std::shared_ptr<Queue>> queues;
    UINT_PTR nextTimerId = 1;
    BYTE keys[256] = {};
};

Windows& State();

inline uintptr_t Key(HWND window) { return reinterpret_cast<uintptr_t>(window); }

WindowRecord* Find(Windows& state, HWND window);
std::shared_ptr<Queue> QueueOf(Windows& state, DWORD thread);
HWND TopLevel(Windows& state, HWND window);
// The client origin of a window in its top-level window's client area.
POINT OriginInTopLevel(Windows& state, HWND window);
POINT OriginOnScreen(Windows& state, HWND window);
// Whether window is filter or lies below it; a null filter takes every
// window, (HWND)-1 only thread messages (no window).
bool WindowMatches(Windows& state, HWND filter, HWND window);
// The class registered under a name or atom, or null.
std::shared_ptr<WindowClass> FindClass(Windows& state, LPCSTR name);
void InvalidateLocked(Windows& state, HWND window, const RECT* rect, bool erase);
// Posts a message to its window's queue.
void Post(Windows& state, const MSG& msg);
LRESULT CallProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Enters the record under a new handle, on top of the window order.
HWND EnterRecord(Windows& state, WindowRecord record);
// Opens the native window that shows a top-level record's surface.
void OpenNativeWindow(Surface& surface, const WindowRecord& record);
// Enters a record, with a surface and native window when it is top-level;
// null when its parent is gone.  Takes the lock.
HWND CreateRecord(WindowRecord record);

// The deepest visible window under a point of a top-level client area;
// point becomes relative to it.
HWND WindowAt(Windows& state, HWND top, POINT& point);
// Keeps the key state table in step with a message taken from a queue.
void UpdateKeyState(Windows& state, const MSG& msg);
// Hands backend input to the window it is meant for.
void RouteInput(const platform::ui::WindowInput& input);
// Asks the windows that backend mouse input found on this thread for their
// cursor (WM_SETCURSOR).
void AskForCursors();
// Resizes a top-level window after its native window changed size.
void ResizeTopLevel(HWND window, int width, int height);

}  // namespace platform::ui::detail
