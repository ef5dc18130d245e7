/*
 * Emulates the Win32 window manager inside one process: classes, window records, a message queue
 * per thread, input, painting and timers. A single shared state behind one mutex holds the
 * windows, their stacking order, focus, capture and key states. Backend events come in when a
 * thread asks for a message: RouteInput turns them into posted messages, repaints or resizes, and
 * TakeMessage then hands out posted messages before quit, paint and timers. Drawing lands in the
 * pixel buffer of the top-level window and is shown on flush. Window procedures run with the state
 * mutex released, since they call back into these functions; a queue or surface mutex is taken
 * after it.
 */
#include "Platform/ui/Window.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Platform/kernel/Error.h"
#include "Platform/kernel/Handle.h"
#include "Platform/kernel/Process.h"
#include "Platform/kernel/Time.h"
#include "Platform/text/Cp1252.h"
#include "Platform/ui/Cursor.h"
#include "Platform/ui/Icon.h"
#include "Platform/ui/KeyboardLayout.h"
#include "Platform/ui/HeadlessWindowBackend.h"
#include "Platform/ui/WindowBackend.h"

namespace {

using Clock = std::chrono::steady_clock;

// The class table and the records made from a class share one object, so a later icon change
// through SetClassLongPtrA reaches existing windows as well as new ones.
struct WindowClass {
    std::string name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC procedure = nullptr;
    // In bytes, as registered. CreateWindowExA makes one slot for every 4 bytes, so 8 gives two
    // slots, addressed by the indexes 0 and 4.
    int windowExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    // Records that use the class: CreateRecord raises it, DestroyWindow lowers it, and
    // UnregisterClassA refuses while it is above zero.
    int windows = 0;
};

// The client pixels of a top-level window (children draw into them).
struct Surface {
    // Recursive, so that a thread drawing through one DC can begin drawing or flush through
    // another DC of the same top-level window without blocking on itself. BeginDraw leaves it
    // locked until the matching EndDraw.
    std::recursive_mutex mutex;
    int width = 0;
    int height = 0;
    std::vector<BYTE> pixels;  // 3 * width bytes per row, top-down
    // The bounding box of what was drawn since the last Present, in the client coordinates of the
    // top-level window. It counts as empty when right <= left or bottom <= top.
    RECT dirty{0, 0, 0, 0};
    std::shared_ptr<platform::ui::NativeWindow> native;  // what shows the pixels

    size_t Stride() const { return static_cast<size_t>(width) * 3; }
    // Keeps the overlapping top left part and leaves new pixels zero. Rows are copied one by one
    // because the stride changes: from 4 to 6 pixels wide it goes from 12 to 18 bytes, and 12
    // bytes of each kept row are copied. The mutex must be held once another thread can reach the
    // surface.
    void Resize(int newWidth, int newHeight) {
        std::vector<BYTE> resized(static_cast<size_t>(newWidth) * newHeight * 3, 0);
        const size_t keep = static_cast<size_t>(std::min(width, newWidth)) * 3;
        for (int row = 0; row < std::min(height, newHeight); ++row) {
            std::memcpy(resized.data() + row * static_cast<size_t>(newWidth) * 3, pixels.data() + row * Stride(), keep);
        }
        pixels.swap(resized);
        width = newWidth;
        height = newHeight;
        // The old box may reach beyond the new size, so it is dropped; whoever resizes has to
        // bring about a repaint.
        dirty = RECT{0, 0, 0, 0};
    }
    void AddDirty(const RECT& block) {
        // An empty block must not take part in the union, or its corner would stretch the box over
        // pixels that did not change.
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
        // Without new drawing the native window is not called. Clearing the box afterwards makes a
        // second flush in a row free.
        if (dirty.right <= dirty.left || dirty.bottom <= dirty.top) return;
        native->Present(pixels.data(), static_cast<ptrdiff_t>(Stride()), width, height, dirty);
        dirty = RECT{0, 0, 0, 0};
    }
};

// A timer is identified by its window and id together; the window is null for one that belongs to
// the thread. The procedure travels in lParam of WM_TIMER, and DispatchMessageA calls it from
// there.
struct Timer {
    HWND window;
    UINT_PTR id;
    UINT interval;
    TIMERPROC procedure;
    Clock::time_point due;
};

// The message state of one thread, shared by the records of the windows that the thread made.
// Paint, quit and timer messages are not stored in posted: TakeMessage builds them when asked from
// the invalid records, the quit flag and the timers. The mutex is taken after the state mutex when
// both are needed.
struct Queue {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<MSG> posted;
    // A flag instead of a posted message, so that messages already posted are handed out before
    // WM_QUIT.
    bool quit = false;
    int quitCode = 0;
    std::vector<Timer> timers;
};

// Top-level windows own a surface and children draw into it, so a child has none; neither has a
// window made by CreateMessageWindow. A pointer to a record may be used only while the state mutex
// is held, because DestroyWindow on another thread can erase the record.
struct WindowRecord {
    HWND parent = nullptr;                     // WS_CHILD windows
    HWND owner = nullptr;                      // other windows created with a parent handle
    std::shared_ptr<WindowClass> windowClass;  // null for plain records
    WNDPROC procedure = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    // There is no frame or title area in this model: the client area is the whole rectangle, and
    // its top left corner is also the client origin.
    RECT rect{};  // screen (top-level) or parent client coordinates
    // One full LONG_PTR per 4 registered bytes, which keeps byte offsets usable as indexes while a
    // slot can still hold a pointer.
    std::vector<LONG_PTR> extra;
    LONG_PTR userData = 0;
    LONG_PTR id = 0;
    HINSTANCE instance = nullptr;
    // Kept apart from the style: the code strips WS_VISIBLE from what it stores, and
    // GetWindowLongPtrA puts the bit back from this flag.
    bool visible = false;
    // Set before WM_DESTROY goes out, so that a handler calling DestroyWindow on the same window
    // again gets FALSE instead of a second teardown.
    bool destroying = false;
    bool invalid = false;
    bool erase = false;
    RECT update{};
    RECT restored{};  // where a maximised top-level window goes back to
    std::string caption;
    std::shared_ptr<Surface> surface;  // top-level windows
    std::shared_ptr<Queue> queue;

    int Width() const { return rect.right - rect.left; }
    int Height() const { return rect.bottom - rect.top; }
};

// All state shared between threads. The single mutex is not recursive, so no function that locks
// it may be called while it is held, and that includes every window procedure.
struct Windows {
    std::mutex mutex;
    // The first handles are 0x20000 and 0x20004. The null handle and the special value -1
    // therefore never name a record, and looking up a null parent simply fails.
    uintptr_t next = 0x20000;  // window handles are never reused
    std::unordered_map<uintptr_t, WindowRecord> records;
    std::vector<HWND> order;                                      // creation order (later ones lie on top)
    std::map<std::string, std::shared_ptr<WindowClass>> classes;  // by lower-case name
    ATOM nextAtom = 0xC000;
    // Active window, focus and capture exist once for the process, not once per thread.
    // DestroyWindow clears whichever of them names a window it removes.
    HWND active = nullptr;
    HWND focus = nullptr;
    HWND capture = nullptr;
    std::unordered_map<DWORD, std::shared_ptr<Queue>> queues;
    UINT_PTR nextTimerId = 1;
    // Bit 0x80 says the key is down, bit 0x01 is the toggle. The array follows the messages taken
    // from the queues, not the keyboard at this moment.
    BYTE keys[256] = {};
};

Windows& State() {
    static auto* state = new Windows;  // outlives static destructors
    return *state;
}

uintptr_t Key(HWND window) { return reinterpret_cast<uintptr_t>(window); }

// The functions below taking `Windows&` are called with the mutex held.
WindowRecord* Find(Windows& state, HWND window) {
    auto it = state.records.find(Key(window));
    return it == state.records.end() ? nullptr : &it->second;
}

// Made on first use and kept in the table from then on. PostThreadMessageA depends on this: it
// reaches only threads that have been through here.
std::shared_ptr<Queue> QueueOf(Windows& state, DWORD thread) {
    auto& queue = state.queues[thread];
    if (!queue) queue = std::make_shared<Queue>();
    return queue;
}

// Climbs until a record has no parent. An unknown handle comes back unchanged, so callers look the
// result up again before they use it.
HWND TopLevel(Windows& state, HWND window) {
    for (WindowRecord* record = Find(state, window); record != nullptr && record->parent != nullptr;
         record = Find(state, record->parent)) {
        window = record->parent;
    }
    return window;
}

// The client origin of a window in its top-level window's client area.
POINT OriginInTopLevel(Windows& state, HWND window) {
    // Adds up the corners of the window and its ancestors but leaves out the top-level one, whose
    // corner is in screen coordinates. A window at (10, 20) inside a child at (5, 5) gives (15,
    // 25); a top-level window gives (0, 0).
    POINT origin{0, 0};
    for (WindowRecord* record = Find(state, window); record != nullptr && record->parent != nullptr;
         record = Find(state, record->parent)) {
        origin.x += record->rect.left;
        origin.y += record->rect.top;
    }
    return origin;
}

// The origin within the top-level window plus that window's own screen corner. This is the base of
// the conversions between client and screen coordinates.
POINT OriginOnScreen(Windows& state, HWND window) {
    POINT origin = OriginInTopLevel(state, window);
    if (WindowRecord* top = Find(state, TopLevel(state, window))) {
        origin.x += top->rect.left;
        origin.y += top->rect.top;
    }
    return origin;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = platform::Cp1252ToLower(c);
    return lower;
}

// Win32 passes a class atom in place of a name pointer, as a value below 0x10000. Such a value
// must not be read as text.
bool IsAtom(LPCSTR name) { return reinterpret_cast<uintptr_t>(name) < 0x10000; }

// Atoms are looked for by walking the table, names through the lower-case key, so names match
// without regard to case. The result shares ownership and stays valid after the mutex is released.
std::shared_ptr<WindowClass> FindClass(Windows& state, LPCSTR name) {
    if (name == nullptr) return nullptr;
    if (IsAtom(name)) {
        const auto atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
        for (const auto& [key, found] : state.classes) {
            if (found->atom == atom) return found;
        }
        return nullptr;
    }
    auto it = state.classes.find(Lower(name));
    return it == state.classes.end() ? nullptr : it->second;
}

// Clips the area to the client rectangle and merges it into the single update box; a null rect
// means the whole client area. With {0, 0, 10, 10} pending, adding {20, 5, 30, 15} gives {0, 0,
// 30, 15}. An area that is empty after clipping changes nothing.
void InvalidateLocked(Windows& state, HWND window, const RECT* rect, bool erase) {
    WindowRecord* record = Find(state, window);
    if (record == nullptr) return;
    RECT area{0, 0, record->Width(), record->Height()};
    if (rect != nullptr) {
        area = RECT{std::max(area.left, rect->left), std::max(area.top, rect->top), std::min(area.right, rect->right),
                    std::min(area.bottom, rect->bottom)};
    }
    if (area.right <= area.left || area.bottom <= area.top) return;
    record->update =
        record->invalid ? RECT{std::min(record->update.left, area.left), std::min(record->update.top, area.top),
                               std::max(record->update.right, area.right), std::max(record->update.bottom, area.bottom)}
                        : area;
    record->invalid = true;
    // Once one caller wants the background erased, the wish stays until the area is painted or
    // validated, even if later calls do not ask for it.
    record->erase = record->erase || erase;
    record->queue->wake.notify_all();
}

// Copies the procedure under the lock and calls it after the lock is released, because procedures
// use functions that lock again. A window that is gone answers 0; one without a procedure gets the
// default handling.
LRESULT CallProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC procedure = nullptr;
    {
        Windows& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        WindowRecord* record = Find(state, window);
        if (record == nullptr) return 0;
        procedure = record->procedure;
    }
    return procedure != nullptr ? procedure(window, message, wParam, lParam)
                                : DefWindowProcA(window, message, wParam, lParam);
}

// Enters the record under a new handle, on top of the window order; the
// caller holds the state's lock.
HWND EnterRecord(Windows& state, WindowRecord record) {
    // Pushing the handle at the end of the order puts the new window on top. The record and the
    // order entry must come and go together, since walks over the order use the record without
    // testing for null.
    const uintptr_t key = state.next;
    state.next += 4;
    state.records.emplace(key, std::move(record));
    const auto window = reinterpret_cast<HWND>(key);
    state.order.push_back(window);
    return window;
}

// Gives the record the queue of the calling thread, which decides who gets its posted, paint and
// timer messages. Without a parent it also gets a surface and a native window. It sends no
// messages; that is left to the caller.
HWND CreateRecord(WindowRecord record) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Tested here again because CreateWindowExA lets go of the mutex after its own test, and the
    // parent may have been destroyed in between.
    if (record.parent != nullptr && Find(state, record.parent) == nullptr) return nullptr;
    record.queue = QueueOf(state, GetCurrentThreadId());
    if (record.parent == nullptr) {
        record.surface = std::make_shared<Surface>();
        record.surface->Resize(record.Width(), record.Height());
        const std::string caption = platform::Cp1252ToUtf8(record.caption);
        std::unique_ptr<platform::ui::NativeWindow> native = platform::ui::CurrentWindowBackend().Open(
            record.rect.left, record.rect.top, record.Width(), record.Height(), caption, record.visible);
        // A backend that cannot open a window answers null, and the fallback backend takes over.
        // The code after this uses the native window without a test, so the fallback has to
        // deliver one.
        if (!native) {
            native = platform::ui::FallbackWindowBackend().Open(record.rect.left, record.rect.top, record.Width(),
                                                                record.Height(), caption, record.visible);
        }
        record.surface->native = std::move(native);
        if (record.windowClass && record.windowClass->icon != nullptr)
            record.surface->native->SetIcon(platform::ui::IconImage(record.windowClass->icon));
    }
    if (record.windowClass) ++record.windowClass->windows;
    return EnterRecord(state, std::move(record));
}

// ---- Window device contexts ----------------------------------------------------

class WindowSurface final : public platform::DeviceSurface {
public:
    // Holds the handle and not the record, and looks it up at each draw. A DC that outlives its
    // window therefore fails in BeginDraw instead of reaching a record that has been erased.
    explicit WindowSurface(HWND window) : window_(window) {}

    // Points the view at the part of the top-level pixels that the window covers. The state mutex
    // is released before the surface is locked, so a thread waiting for a long drawing to finish
    // does not stop all other window calls. When it returns true, EndDraw must follow on the same
    // thread to unlock the surface.
    bool BeginDraw(platform::DeviceView& view) override {
        POINT origin{};
        int width = 0, height = 0;
        std::shared_ptr<Surface> surface;
        {
            Windows& state = State();
            std::lock_guard<std::mutex> lock(state.mutex);
            WindowRecord* record = Find(state, window_);
            WindowRecord* top = Find(state, TopLevel(state, window_));
            if (record == nullptr || top == nullptr) return false;
            origin = OriginInTopLevel(state, window_);
            width = record->Width();
            height = record->Height();
            surface = top->surface;
        }
        if (!surface) return false;  // a message-only window has no pixels
        // A child reaching left of or above its top-level window is not drawn.
        if (origin.x < 0 || origin.y < 0) return false;
        surface->mutex.lock();
        // Cuts the view at the right and bottom edges of the surface. A child of 100 x 50 at (150,
        // 80) in a surface of 200 x 100 gets a view of 50 x 20, starting at byte 80 * 600 + 150 *
        // 3 = 48450. The stride stays that of the whole surface.
        view.width = std::clamp(surface->width - origin.x, 0, width);
        view.height = std::clamp(surface->height - origin.y, 0, height);
        view.stride = static_cast<ptrdiff_t>(surface->Stride());
        view.bits = surface->pixels.data() + origin.y * view.stride + origin.x * 3;
        // Keeps the surface alive and locked while the caller draws, even if the window is
        // destroyed or gets a new parent in the meantime.
        held_ = std::move(surface);
        origin_ = origin;
        return true;
    }

    void EndDraw(const RECT* changed) override {
        // Without a successful BeginDraw there is no lock to give back.
        if (!held_) return;
        if (changed != nullptr) {
            // The caller reports in view coordinates, while the dirty box uses those of the
            // top-level window, hence the shift by the origin. Null means that nothing was
            // changed.
            held_->AddDirty(RECT{changed->left + origin_.x, changed->top + origin_.y, changed->right + origin_.x,
                                 changed->bottom + origin_.y});
        }
        // The local pointer keeps the surface alive until the mutex in it has been unlocked; this
        // object might hold the last reference.
        std::shared_ptr<Surface> surface = std::move(held_);
        surface->mutex.unlock();
    }

    // Shows everything that is dirty in the top-level window, including what was drawn through DCs
    // of its other children.
    void Flush() override {
        std::shared_ptr<Surface> surface;
        {
            Windows& state = State();
            std::lock_guard<std::mutex> lock(state.mutex);
            WindowRecord* top = Find(state, TopLevel(state, window_));
            if (top == nullptr || !top->surface) return;
            surface = top->surface;
        }
        std::lock_guard<std::recursive_mutex> lock(surface->mutex);
        surface->Present();
    }

    HWND window() const { return window_; }

private:
    HWND window_;
    std::shared_ptr<Surface> held_;
    POINT origin_{};
};

// The desktop: device capabilities, no pixels.
class DesktopSurface final : public platform::DeviceSurface {
public:
    bool BeginDraw(platform::DeviceView&) override { return false; }
    void EndDraw(const RECT*) override {}
    void Flush() override {}
};

// ---- Message retrieval ------------------------------------------------------------

bool InRange(UINT message, UINT first, UINT last) {
    // Two zero bounds mean no filter, as in PeekMessage and GetMessage.
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

// A null filter takes everything, and -1 takes only messages without a window. Any other handle
// matches itself and its descendants, which is found by climbing from the window towards the top.
// IsChild, SetParent and EnableWindow use the same climb to test for descent.
bool WindowMatches(Windows& state, HWND filter, HWND window) {
    if (filter == nullptr) return true;
    if (filter == reinterpret_cast<HWND>(-1)) return window == nullptr;
    for (HWND w = window; w != nullptr;) {
        if (w == filter) return true;
        WindowRecord* record = Find(state, w);
        w = record != nullptr ? record->parent : nullptr;
    }
    return false;
}

// Runs as a message is taken from the queue and not when it arrives, so GetKeyState answers for
// the moment of the message being handled, even if the program lags behind the user.
void UpdateKeyState(Windows& state, const MSG& msg) {
    auto press = [&](int key, bool down) {
        BYTE& entry = state.keys[key & 0xFF];
        // The toggle flips only on the change from up to down, so auto-repeat leaves it alone.
        // From 0x00 a press gives 0x81, repeats keep it, the release gives 0x01, the next press
        // 0x80 and its release 0x00.
        if (down && (entry & 0x80) == 0) entry ^= 0x01;
        entry = static_cast<BYTE>(down ? (entry | 0x80) : (entry & ~0x80));
    };
    // Shift, Ctrl and Alt also move their side's key: right Shift by its
    // scan code, right Ctrl and Alt by the extended flag.
    auto side = [&](int key) {
        // After the shift, bits 0 to 7 hold the scan code and bit 8 (0x100) is the extended flag
        // of the key message.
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
        // Both entries move together, so code asking for VK_SHIFT and code asking for VK_LSHIFT
        // see the same press.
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

// Changes only when a posted message is removed; paint, timer and quit messages leave it as it
// was.
thread_local DWORD t_messageTime = 0;

// Windows under the pointer that backend mouse input found on this thread,
// with the mouse message: they are asked for their cursor (WM_SETCURSOR)
// before the next message is handed out by PeekMessage or GetMessage (not
// inside MsgWaitForMultipleObjects, which only looks).
thread_local std::vector<std::pair<HWND, UINT>> t_cursorQueries;

void AskForCursors() {
    if (t_cursorQueries.empty()) return;
    std::vector<std::pair<HWND, UINT>> queries;
    // The list is emptied before the first message goes out. A WM_SETCURSOR handler may fetch
    // messages itself and come back here, and must neither repeat these queries nor change the
    // list being walked.
    queries.swap(t_cursorQueries);
    for (const auto& [window, message] : queries) {
        SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, message));
    }
}

// What MsgWaitForMultipleObjects was asked for on this thread (the latest
// kMaxWaitLog), and the longest it really waits (tests).
constexpr size_t kMaxWaitLog = 256;
// A log of the requested times, not of the shortened ones. It is emptied by TakeMessageWaits.
thread_local std::deque<DWORD> t_messageWaits;
// INFINITE is the largest DWORD, so the default shortens no wait.
thread_local DWORD t_messageWaitLimit = INFINITE;

void RouteInput(const platform::ui::WindowInput& input);

// Must be called without the state mutex: RouteInput locks it for each event, and a resize goes on
// to call window procedures.
void PumpBackends() {
    for (platform::ui::WindowBackend* backend : platform::ui::StartedWindowBackends()) backend->PumpEvents(RouteInput);
}

// One attempt at taking a message; false when none is there.
bool TakeMessage(MSG& out, HWND filter, UINT first, UINT last, bool remove) {
    // Backend input comes first, so events that have just arrived can be found by the same call.
    // The state mutex is not held yet, as RouteInput requires.
    PumpBackends();
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    std::shared_ptr<Queue> queue = QueueOf(state, GetCurrentThreadId());
    std::lock_guard<std::mutex> queueLock(queue->mutex);
    // Posted messages; those of windows that are gone are dropped.
    for (auto it = queue->posted.begin(); it != queue->posted.end();) {
        if (it->hwnd != nullptr && Find(state, it->hwnd) == nullptr) {
            it = queue->posted.erase(it);
            continue;
        }
        if (WindowMatches(state, filter, it->hwnd) && InRange(it->message, first, last)) {
            out = *it;
            if (remove) {
                queue->posted.erase(it);
                // Key state and message time follow only messages that are really removed. Doing
                // this on a peek as well would count the same key press twice.
                UpdateKeyState(state, out);
                t_messageTime = out.time;
            }
            return true;
        }
        ++it;
    }
    // WM_QUIT belongs to no window, so a call that filters on one window does not see it and
    // leaves the flag set for a later call.
    if (queue->quit && (filter == nullptr || filter == reinterpret_cast<HWND>(-1)) && InRange(WM_QUIT, first, last)) {
        out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue->quitCode), 0, GetTickCount(), {0, 0}};
        if (remove) queue->quit = false;
        return true;
    }
    // A paint message is not removed by being taken. It comes back at each call until BeginPaint
    // or ValidateRect clears the invalid flag, and so a handler of WM_PAINT has to do one of the
    // two.
    if (InRange(WM_PAINT, first, last)) {
        for (HWND window : state.order) {
            WindowRecord* record = Find(state, window);
            // Only windows made by this thread count, since the paint message has to be handled by
            // the thread that owns the window.
            if (record->invalid && record->visible && record->queue == queue && WindowMatches(state, filter, window)) {
                out = MSG{window, WM_PAINT, 0, 0, GetTickCount(), {0, 0}};
                return true;
            }
        }
    }
    if (InRange(WM_TIMER, first, last)) {
        const Clock::time_point now = Clock::now();
        for (Timer& timer : queue->timers) {
            if (timer.due <= now && WindowMatches(state, filter, timer.window)) {
                out = MSG{timer.window,   WM_TIMER, timer.id, reinterpret_cast<LPARAM>(timer.procedure),
                          GetTickCount(), {0, 0}};
                // The next due time counts from now and not from the last due time, so missed
                // ticks are not made up for. A 100 ms timer due at 100 and taken at 350 fires once
                // and is next due at 450.
                if (remove) timer.due = now + std::chrono::milliseconds(timer.interval);
                return true;
            }
        }
    }
    return false;
}

// Waits until the calling thread's queue may have something, the deadline
// passes, or (when a backend's events come up on this thread) a short while.
void WaitForInput(Clock::time_point deadline) {
    // The queue is fetched under the state mutex, which is then released, so that other threads
    // can post and change windows while this one sleeps. Returning does not promise a message;
    // callers try TakeMessage again in a loop.
    std::shared_ptr<Queue> queue;
    {
        Windows& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        queue = QueueOf(state, GetCurrentThreadId());
    }
    std::unique_lock<std::mutex> lock(queue->mutex);
    Clock::time_point until = deadline;
    // Timers have nobody to wake the thread, so the wait ends by itself when the earliest one is
    // due.
    for (const Timer& timer : queue->timers) until = std::min(until, timer.due);
    for (platform::ui::WindowBackend* backend : platform::ui::StartedWindowBackends()) {
        // Such a backend delivers events only when this thread pumps it, and nothing signals the
        // condition variable for them. A wait of at most 5 ms keeps the pump going.
        if (backend->EventsArriveOnThisThread()) until = std::min(until, Clock::now() + std::chrono::milliseconds(5));
    }
    // Checked with the queue mutex held, the same mutex under which messages are posted and quit
    // is set. A message that came in after the last TakeMessage is thus noticed here and not slept
    // through.
    if (!queue->posted.empty() || queue->quit) return;
    queue->wake.wait_until(lock, until);
}

// ---- Backend input -----------------------------------------------------------------

HWND WindowOfNative(Windows& state, uint64_t serial) {
    // Backend events name their window by a serial number. An event that arrives after its window
    // has gone matches nothing, and RouteInput drops it.
    for (HWND window : state.order) {
        WindowRecord* record = Find(state, window);
        if (record->surface && record->surface->native && record->surface->native->Serial() == serial) return window;
    }
    return nullptr;
}

// The deepest visible window under a point of a top-level client area;
// point becomes relative to it.
HWND WindowAt(Windows& state, HWND top, POINT& point) {
    // Goes down one level per round and moves the point along. With a child at (10, 10) and a
    // grandchild at (5, 5) in it, the point (20, 20) becomes (10, 10) and then (5, 5). It stops
    // when no child contains the point.
    HWND found = top;
    for (bool deeper = true; deeper;) {
        deeper = false;
        // From the end of the order, because later windows lie on top and the topmost sibling
        // under the point has to win.
        for (auto it = state.order.rbegin(); it != state.order.rend(); ++it) {
            WindowRecord* record = Find(state, *it);
            // A hidden or disabled child is passed over with all its descendants, so the mouse
            // goes to a sibling beneath it or to the parent.
            if (record->parent != found || !record->visible || (record->style & WS_DISABLED) != 0) continue;
            if (point.x >= record->rect.left && point.x < record->rect.right && point.y >= record->rect.top &&
                point.y < record->rect.bottom) {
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

// Puts the message into the queue of the thread that owns the window and wakes it. The state mutex
// is held by the caller, and the queue mutex is taken inside it.
void Post(Windows& state, const MSG& msg) {
    WindowRecord* record = Find(state, msg.hwnd);
    if (record == nullptr) return;
    std::lock_guard<std::mutex> lock(record->queue->mutex);
    record->queue->posted.push_back(msg);
    record->queue->wake.notify_all();
}

void ResizeTopLevel(HWND window, int width, int height);

// Turns one backend event into its effect: an expose shows the stored pixels again, a size change
// resizes the window, and anything else is posted as a message. The coordinates of the input are
// relative to the client area of the top-level window.
void RouteInput(const platform::ui::WindowInput& input) {
    HWND top = nullptr;
    {
        Windows& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        top = WindowOfNative(state, input.target);
        if (top == nullptr) return;
        WindowRecord* record = Find(state, top);
        // The pixels are still in the surface, so they are shown again in full without asking the
        // window to paint. This also works for a disabled window, since the test for that comes
        // later.
        if (input.expose) {
            std::shared_ptr<Surface> surface = record->surface;
            std::lock_guard<std::recursive_mutex> surfaceLock(surface->mutex);
            surface->AddDirty(RECT{0, 0, surface->width, surface->height});
            surface->Present();
            return;
        }
        // Size events pass by this block because resizing sends messages and needs the mutex
        // released.
        if (input.message != WM_SIZE) {
            // A disabled top-level window takes no input.
            if ((record->style & WS_DISABLED) != 0) return;
            MSG msg{top, input.message, input.wParam, input.lParam, GetTickCount(), {input.x, input.y}};
            const POINT screen = OriginOnScreen(state, top);
            // For a window at (100, 50), input at (30, 40) gives the screen point (130, 90).
            msg.pt = POINT{screen.x + input.x, screen.y + input.y};
            if (input.message >= WM_MOUSEFIRST && input.message <= WM_MOUSELAST) {
                POINT point{input.x, input.y};
                HWND target = WindowAt(state, top, point);
                // The window with the capture gets the mouse wherever the pointer is, so the point
                // is worked out again from its origin. With the pointer at (130, 90) and the
                // origin at (120, 70) it becomes (10, 20); it can be negative when the pointer
                // lies left of or above the window.
                if (state.capture != nullptr && Find(state, state.capture) != nullptr) {
                    target = state.capture;
                    const POINT origin = OriginOnScreen(state, target);
                    point = POINT{msg.pt.x - origin.x, msg.pt.y - origin.y};
                } else if (Find(state, target)->queue == QueueOf(state, GetCurrentThreadId())) {
                    // Only noted here, because the procedure cannot be called with the mutex held;
                    // AskForCursors does that later. Windows of other threads are left out, since
                    // it would call their procedure on this thread. During capture no cursor is
                    // asked for.
                    t_cursorQueries.emplace_back(target, input.message);
                }
                msg.hwnd = target;
                WindowRecord* targetRecord = Find(state, target);
                // A double click is reported only to windows whose class has CS_DBLCLKS; the
                // others see an ordinary second press.
                if (input.doubleClick && targetRecord->windowClass &&
                    (targetRecord->windowClass->style & CS_DBLCLKS) != 0) {
                    // The distance from down to double click is 2 for the left, right and middle
                    // button alike, so one addition serves all three, for example 0x0204 to 0x0206
                    // for the right one.
                    msg.message += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
                }
                // The wheel carries screen coordinates, the others client ones.
                msg.lParam =
                    input.message == WM_MOUSEWHEEL ? MAKELPARAM(msg.pt.x, msg.pt.y) : MAKELPARAM(point.x, point.y);
            } else if (input.message >= WM_KEYFIRST && input.message <= WM_KEYLAST && state.focus != nullptr &&
                       TopLevel(state, state.focus) == top) {
                // Keys go to the focus window if it lies within the top-level window that received
                // them; otherwise the top-level window gets them itself.
                msg.hwnd = state.focus;
            }
            Post(state, msg);
            return;
        }
    }
    // Reached only by size events, whose x and y carry the new width and height.
    ResizeTopLevel(top, input.x, input.y);
}

}  // namespace

// ---- Classes -------------------------------------------------------------------

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) {
    // Names are kept in lower case and the instance takes no part in the lookup, so one name can
    // be registered once in the process, whatever its case or module. Failure answers 0 with the
    // error set: an invalid parameter for an incomplete description, or class already exists.
    if (windowClass == nullptr || windowClass->cbSize != sizeof(WNDCLASSEXA) || windowClass->lpszClassName == nullptr ||
        IsAtom(windowClass->lpszClassName) || windowClass->lpfnWndProc == nullptr || windowClass->cbWndExtra < 0 ||
        windowClass->cbClsExtra < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    std::string key = Lower(windowClass->lpszClassName);
    if (state.classes.count(key) != 0) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto created = std::make_shared<WindowClass>();
    created->name = windowClass->lpszClassName;
    // Atoms start at 0xC000, inside the range below 0x10000 that IsAtom recognises, so the
    // returned atom can be passed wherever a class name is expected.
    created->atom = state.nextAtom++;
    created->style = windowClass->style;
    created->procedure = windowClass->lpfnWndProc;
    created->windowExtra = windowClass->cbWndExtra;
    created->instance = windowClass->hInstance;
    created->icon = windowClass->hIcon;
    created->cursor = windowClass->hCursor;
    created->background = windowClass->hbrBackground;
    const ATOM atom = created->atom;
    state.classes.emplace(std::move(key), std::move(created));
    return atom;
}

ATOM RegisterClassA(const WNDCLASSA* windowClass) {
    if (windowClass == nullptr) return RegisterClassExA(nullptr);
    const WNDCLASSEXA extended{sizeof(WNDCLASSEXA),       windowClass->style,         windowClass->lpfnWndProc,
                               windowClass->cbClsExtra,   windowClass->cbWndExtra,    windowClass->hInstance,
                               windowClass->hIcon,        windowClass->hCursor,       windowClass->hbrBackground,
                               windowClass->lpszMenuName, windowClass->lpszClassName, nullptr};
    // Both ways of registering share the checks above; null is passed on so that it fails there
    // with the same error.
    return RegisterClassExA(&extended);
}

// Accepts a name or an atom. It refuses while windows of the class remain, and they must be
// destroyed first.
BOOL UnregisterClassA(LPCSTR className, HINSTANCE /*instance*/) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    std::shared_ptr<WindowClass> found = FindClass(state, className);
    if (!found) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    if (found->windows > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    // The key comes from the stored name because the argument may be an atom, which has no text.
    state.classes.erase(Lower(found->name));
    return TRUE;
}

// Only the icon can be read. A class without an icon also answers 0, so the last error is cleared
// on success to let the caller tell the two apart.
ULONG_PTR GetClassLongPtrA(HWND window, int index) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    const WindowRecord* record = Find(state, window);
    if (record == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (index != GCLP_HICON || !record->windowClass) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    SetLastError(ERROR_SUCCESS);
    return reinterpret_cast<ULONG_PTR>(record->windowClass->icon);
}

// Replaces the icon in the shared class and so for windows made later too, and answers the
// previous one. A previous value of 0 is told from a failure by the last error, as in
// GetClassLongPtrA.
ULONG_PTR SetClassLongPtrA(HWND window, int index, LONG_PTR value) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    const WindowRecord* record = Find(state, window);
    if (record == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (index != GCLP_HICON || !record->windowClass) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    const std::shared_ptr<WindowClass> windowClass = record->windowClass;
    const HICON previous = std::exchange(windowClass->icon, reinterpret_cast<HICON>(value));
    // Every top-level window of the class shows the new icon.
    const platform::ui::WindowIcon image = platform::ui::IconImage(windowClass->icon);
    for (auto& [key, other] : state.records) {
        // Children and message-only windows have no surface and so no native window that could
        // show an icon.
        if (other.windowClass != windowClass || !other.surface || !other.surface->native) continue;
        std::lock_guard<std::recursive_mutex> pixels(other.surface->mutex);
        other.surface->native->SetIcon(image);
    }
    SetLastError(ERROR_SUCCESS);
    return reinterpret_cast<ULONG_PTR>(previous);
}

// Answers 0 for the extra class bytes and null for the menu name, as neither is stored at
// registration. The class name in the result is the caller's own pointer and is valid only as long
// as that one.
BOOL GetClassInfoA(HINSTANCE /*instance*/, LPCSTR className, WNDCLASSA* windowClass) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    std::shared_ptr<WindowClass> found = FindClass(state, className);
    if (!found || windowClass == nullptr) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *windowClass =
        WNDCLASSA{found->style,  found->procedure,  0,       found->windowExtra, found->instance, found->icon,
                  found->cursor, found->background, nullptr, className};
    return TRUE;
}

// ---- Windows ---------------------------------------------------------------------

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter) {
    // Creation has two halves: the record is filled in and entered first, then the window is told
    // with WM_NCCREATE, WM_CREATE, WM_SIZE and WM_MOVE. The lock in this first block covers only
    // the class and parent lookup, since sending the messages needs it free.
    WindowRecord record;
    {
        Windows& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        record.windowClass = FindClass(state, className);
        if (!record.windowClass) {
            SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
            return nullptr;
        }
        // A child needs a parent. For other windows the handle is optional and names the owner,
        // but it must exist if it is given.
        if ((parent != nullptr && Find(state, parent) == nullptr) || ((style & WS_CHILD) != 0 && parent == nullptr)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
    }
    const bool child = (style & WS_CHILD) != 0;
    // The default position is the screen corner and the default size 640 x 480. A default in x
    // replaces y as well, and one in width replaces the height.
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) {
        width = 640;
        height = 480;
    }
    width = std::max(width, 0);
    height = std::max(height, 0);
    record.parent = child ? parent : nullptr;
    // An owned window has its own surface and screen coordinates, but it is destroyed together
    // with its owner.
    record.owner = child ? nullptr : parent;
    record.procedure = record.windowClass->procedure;
    // The record starts hidden whatever the style says. ShowWindow at the end makes the change, so
    // WM_SHOWWINDOW is sent and the first paint is requested.
    record.style = style & ~WS_VISIBLE;
    record.exStyle = exStyle;
    // Added in 64 bits because the sum of a large position and size could overflow an int.
    record.rect = RECT{x, y, static_cast<LONG>(static_cast<long long>(x) + width),
                       static_cast<LONG>(static_cast<long long>(y) + height)};
    record.extra.assign(static_cast<size_t>(record.windowClass->windowExtra / 4), 0);
    // The menu argument doubles as the control id for a child. For other windows it does not
    // become an id and is only passed on in the CREATESTRUCTA.
    record.id = child ? reinterpret_cast<LONG_PTR>(menu) : 0;
    record.instance = instance;
    record.caption = windowName != nullptr ? windowName : "";
    HWND window = CreateRecord(std::move(record));
    if (window == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // Lives on the stack, so a handler may read it only while it handles WM_NCCREATE or WM_CREATE
    // and must copy what it wants to keep.
    CREATESTRUCTA create{parameter,  instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
                         windowName, className, exStyle};
    const auto createParam = reinterpret_cast<LPARAM>(&create);
    // The window can refuse at two points: 0 from WM_NCCREATE or -1 from WM_CREATE. As the record
    // already exists, it is taken down with DestroyWindow, and handlers see WM_DESTROY even for a
    // window whose creation failed.
    if (SendMessageA(window, WM_NCCREATE, 0, createParam) == 0 ||
        SendMessageA(window, WM_CREATE, 0, createParam) == -1) {
        DestroyWindow(window);
        return nullptr;
    }
    // A WM_CREATE handler may have destroyed its own window; the caller must not get a dead
    // handle.
    if (!IsWindow(window)) return nullptr;
    SendMessageA(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
    SendMessageA(window, WM_MOVE, 0, MAKELPARAM(x, y));
    if ((style & WS_VISIBLE) != 0) ShowWindow(window, SW_SHOW);
    return window;
}

// Works in three steps: collect and mark the whole family under the lock, send the messages
// without it, then remove the records under the lock. The records exist during both messages, so
// handlers can still query the windows.
BOOL DestroyWindow(HWND window) {
    std::vector<HWND> doomed{window};
    {
        Windows& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        WindowRecord* record = Find(state, window);
        if (record == nullptr || record->destroying) return FALSE;
        // The window, then its descendants and the windows it owns.
        for (size_t i = 0; i < doomed.size(); ++i) {
            for (HWND other : state.order) {
                WindowRecord* candidate = Find(state, other);
                // The list grows while it is walked, so children of children and windows owned by
                // them are found too. No window comes in twice, because a record has a parent or
                // an owner but not both.
                if ((candidate->parent == doomed[i] || candidate->owner == doomed[i]) && !candidate->destroying) {
                    doomed.push_back(other);
                }
            }
            Find(state, doomed[i])->destroying = true;
        }
    }
    // WM_DESTROY goes to parents before their children and WM_NCDESTROY in reverse, so a window
    // gets its last message after all of its descendants.
    for (HWND gone : doomed) CallProcedure(gone, WM_DESTROY, 0, 0);
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) CallProcedure(*it, WM_NCDESTROY, 0, 0);
    // Declared before the lock, it is destroyed after the lock is released. The copied pointers
    // keep the surfaces, and with them the native windows, from closing while the records are
    // erased.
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
            // Timers name their window by handle only, so they go with it; otherwise they would go
            // on firing for a window that no longer exists.
            timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.window == gone; }),
                         timers.end());
        }
        state.records.erase(Key(gone));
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

// Answers the owner for a WS_POPUP window without a parent. Other top-level windows answer null
// even if they have an owner.
HWND GetParent(HWND window) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    const WindowRecord* record = Find(state, window);
    if (record == nullptr) return nullptr;
    if (record->parent != nullptr) return record->parent;
    return (record->style & WS_POPUP) != 0 ? record->owner : nullptr;
}

// Unlike GetParent it does not answer an owner: GA_PARENT gives the parent and GA_ROOT the top of
// the parent chain. Other flags give null.
HWND GetAncestor(HWND window, UINT flags) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    const WindowRecord* record = Find(state, window);
    if (record == nullptr) return nullptr;
    if (flags == GA_PARENT) return record->parent;
    return flags == GA_ROOT ? TopLevel(state, window) : nullptr;
}

// True for descendants at any depth but not for the window itself.
BOOL IsChild(HWND parent, HWND window) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (parent == window || Find(state, parent) == nullptr) return FALSE;
    return WindowMatches(state, parent, window) && Find(state, window) != nullptr ? TRUE : FALSE;
}

// Moves a window between being a child, which draws into its top-level surface, and being
// top-level with a surface of its own. The numbers of its rectangle stay as they are but are read
// in the new parent's coordinates: a child at (10, 20) made top-level lies at (10, 20) on the
// screen. Null also means that there was no parent before, so it does not by itself show a
// failure.
HWND SetParent(HWND window, HWND newParent) {
    HWND previous = nullptr;
    std::shared_ptr<Surface> released;  // the native window closes outside the lock
    std::shared_ptr<Surface> made;
    std::string caption;
    RECT rect{};
    bool visible = false;
    {
        Windows& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        WindowRecord* record = Find(state, window);
        // A window may not go under itself or one of its descendants. That would close the parent
        // chain into a ring, and TopLevel and the other climbs would never end.
        if (record == nullptr || (newParent != nullptr && Find(state, newParent) == nullptr) ||
            (newParent != nullptr && WindowMatches(state, window, newParent))) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        previous = record->parent;
        if (newParent != nullptr) {
            record->parent = newParent;
            record->owner = nullptr;
            record->style |= WS_CHILD;
            // Moved out under the lock but freed when the function returns, after the lock has
            // gone. The new parent is invalidated because its surface does not yet show the
            // window.
            released = std::move(record->surface);
            InvalidateLocked(state, newParent, nullptr, true);
        } else {
            record->parent = nullptr;
            record->style &= ~WS_CHILD;
            // A window that is already top-level keeps its surface and native window; only a
            // former child needs new ones.
            if (!record->surface) {
                made = std::make_shared<Surface>();
                made->Resize(record->Width(), record->Height());
                record->surface = made;
            }
        }
        rect = record->rect;
        visible = record->visible;
        caption = platform::Cp1252ToUtf8(record->caption);
        if (made) {
            // Opened under the lock, as CreateRecord does.
            std::unique_ptr<platform::ui::NativeWindow> native = platform::ui::CurrentWindowBackend().Open(
                rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, caption, visible);
            if (!native) {
                native = platform::ui::FallbackWindowBackend().Open(rect.left, rect.top, rect.right - rect.left,
                                                                    rect.bottom - rect.top, caption, visible);
            }
            made->native = std::move(native);
            if (record->windowClass && record->windowClass->icon != nullptr)
                made->native->SetIcon(platform::ui::IconImage(record->windowClass->icon));
        }
        InvalidateLocked(state, window, nullptr, true);
    }
    return previous;
}

BOOL GetClientRect(HWND window, RECT* rect) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    const WindowRecord* record = Find(state, window);
    if (record == nullptr || rect == nullptr) return FALSE;
    *rect = RECT{0, 0, record->Width(), record->Height()};
    return TRUE;
}

// Needs the whole parent chain, because the stored rectangle of a child is relative to its parent.
BOOL GetWindowRect(HWND window, RECT* rect) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    const WindowRecord* record = Find(state, window);
    if (record == nullptr || rect == nullptr) return FALSE;
    const POINT origin = OriginOnScreen(state, window);
    *rect = RECT{origin.x, origin.y, origin.x + record->Width(), origin.y + record->Height()};
    return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (Find(state, window) == nullptr || point == nullptr) return FALSE;
    const POINT origin = OriginOnScreen(state, window);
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

namespace {

// Resizes a top-level window after its native window changed size.
void ResizeTopLevel(HWND window, int width, int height) {
    SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

// Works out the new rectangle and tells the native window under the lock, then sends WM_MOVE and
// WM_SIZE with the lock released. Each is sent only if something really changed, so setting the
// same bounds again is silent. The stacking argument is ignored; BringWindowToTop changes the
// order.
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
            moved = x != rect.left || y != rect.top;
            // The old size is kept here and replaced below if a size was given. Moving {10, 10,
            // 110, 60} to (30, 10) gives {30, 10, 130, 60}, and a new size of 50 x 50 then makes
            // it {30, 10, 80, 60}.
            rect = RECT{x, y, x + record->Width(), y + record->Height()};
        }
        if ((flags & SWP_NOSIZE) == 0) {
            width = std::max(width, 0);
            height = std::max(height, 0);
            resized = width != record->Width() || height != record->Height();
            rect.right = rect.left + width;
            rect.bottom = rect.top + height;
        }
        record->rect = rect;
        // A child has no surface and needs no more than the new rectangle, since its drawing
        // position is worked out from it at each BeginDraw.
        if (record->surface) {
            std::lock_guard<std::recursive_mutex> surfaceLock(record->surface->mutex);
            if (resized) record->surface->Resize(rect.right - rect.left, rect.bottom - rect.top);
            if (resized || moved) {
                record->surface->native->SetBounds(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
            }
        }
        if (resized && (flags & SWP_NOREDRAW) == 0) InvalidateLocked(state, window, nullptr, true);
        // Read under the lock for the message below. ChangeMaximised changes the style bit before
        // it calls here, so WM_SIZE names the new state.
        sizeType = (record->style & WS_MAXIMIZE) != 0 ? SIZE_MAXIMIZED : SIZE_RESTORED;
    }
    if (moved) SendMessageA(window, WM_MOVE, 0, MAKELPARAM(rect.left, rect.top));
    if (resized) SendMessageA(window, WM_SIZE, sizeType, MAKELPARAM(rect.right - rect.left, rect.bottom - rect.top));
    if ((flags & SWP_SHOWWINDOW) != 0) ShowWindow(window, SW_SHOW);
    if ((flags & SWP_HIDEWINDOW) != 0) ShowWindow(window, SW_HIDE);
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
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
        // Does nothing for children, or when the window is already in the wanted state. That keeps
        // a second maximise from overwriting the saved rectangle with the maximised one.
        if (record == nullptr || !record->surface || ((record->style & WS_MAXIMIZE) != 0) == maximise) return;
        bool nativeSizes = false;
        {
            std::lock_guard<std::recursive_mutex> surfaceLock(record->surface->mutex);
            nativeSizes = record->surface->native->SetMaximised(maximise);
        }
        if (maximise) {
            // Saved before any size change reaches the record, since the native window's own
            // report comes in later through RouteInput.
            record->restored = record->rect;
            record->style |= WS_MAXIMIZE;
            // The size arrives later as a native event, and ResizeTopLevel then sends WM_SIZE. The
            // style bit is already set, so that message says maximised.
            if (nativeSizes) return;
            const SIZE screen = record->surface->native->Backend().ScreenSize();
            target = RECT{0, 0, screen.cx, screen.cy};
        } else {
            record->style &= ~WS_MAXIMIZE;
            target = record->restored;
        }
    }
    SetWindowPos(window, nullptr, target.left, target.top, target.right - target.left, target.bottom - target.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

// Answers whether the window was visible before, not whether the call succeeded. Messages go out
// after the lock is released, and WM_SHOWWINDOW only on a real change.
BOOL ShowWindow(HWND window, int command) {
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
        if (changed) {
            record->visible = show;
            if (record->surface) {
                std::lock_guard<std::recursive_mutex> surfaceLock(record->surface->mutex);
                record->surface->native->Show(show);
            }
            // A window is painted only while it is visible, so showing it asks for a full repaint
            // with its background.
            if (show) InvalidateLocked(state, window, nullptr, true);
        }
    }
    if (changed) SendMessageA(window, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if (command == SW_SHOWMAXIMIZED) ChangeMaximised(window, true);
    if (command == SW_SHOWNORMAL || command == SW_RESTORE) ChangeMaximised(window, false);
    return before ? TRUE : FALSE;
}

// The flag of a record speaks only for that window, so all its ancestors must be visible too. An
// unknown handle answers FALSE.
BOOL IsWindowVisible(HWND window) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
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

// Moves the handle to the end of the order, which is the top. Hit tests among siblings and among
// top-level windows then find it first; its parent and children keep their places.
BOOL BringWindowToTop(HWND window) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    auto it = std::find(state.order.begin(), state.order.end(), window);
    if (it == state.order.end()) return FALSE;
    state.order.erase(it);
    state.order.push_back(window);
    return TRUE;
}

// The caption is stored as the bytes given, which GetWindowTextA returns unchanged, while the
// native window receives it converted from code page 1252 to UTF-8. Null counts as an empty text.
BOOL SetWindowTextA(HWND window, LPCSTR text) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    WindowRecord* record = Find(state, window);
    if (record == nullptr) return FALSE;
    record->caption = text != nullptr ? text : "";
    if (record->surface) {
        std::lock_guard<std::recursive_mutex> surfaceLock(record->surface->mutex);
        record->surface->native->SetCaption(platform::Cp1252ToUtf8(record->caption));
    }
    return TRUE;
}

int GetWindowTextA(HWND window, LPSTR buffer, int size) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    WindowRecord* record = Find(state, window);
    if (record == nullptr || buffer == nullptr || size <= 0) return 0;
    // One byte is kept for the terminator. With "Hello" and a size of 4 the buffer holds "Hel" and
    // the answer is 3.
    const size_t n = std::min(record->caption.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, record->caption.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

namespace {

// The slot of a window data index, or null (with the error set).
LONG_PTR* DataSlot(WindowRecord& record, int index) {
    // Indexes from 0 up are byte offsets and must be multiples of 4. With 8 extra bytes 0 and 4
    // are valid, while 2 and 8 fail. The returned pointer leads into the record, so it may be used
    // only while the state mutex is held.
    if (index >= 0) {
        if (index % 4 != 0 || static_cast<size_t>(index / 4) >= record.extra.size()) {
            SetLastError(ERROR_INVALID_INDEX);
            return nullptr;
        }
        return &record.extra[static_cast<size_t>(index / 4)];
    }
    if (index == GWLP_USERDATA) return &record.userData;
    if (index == GWLP_ID) return &record.id;
    SetLastError(ERROR_INVALID_INDEX);
    return nullptr;
}

}  // namespace

LONG_PTR GetWindowLongPtrA(HWND window, int index) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    WindowRecord* record = Find(state, window);
    if (record == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
        case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(record->procedure);
        case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(record->instance);
        case GWLP_HWNDPARENT:
            // Answers the owner of a top-level window here, even where GetParent would answer null
            // because WS_POPUP is missing.
            return reinterpret_cast<LONG_PTR>(record->parent != nullptr ? record->parent : record->owner);
        case GWL_STYLE: return static_cast<LONG_PTR>(record->style | (record->visible ? WS_VISIBLE : 0));
        case GWL_EXSTYLE: return static_cast<LONG_PTR>(record->exStyle);
        default: {
            LONG_PTR* slot = DataSlot(*record, index);
            return slot != nullptr ? *slot : 0;
        }
    }
}

// Answers the previous value, or 0 with the error set. Changing the style only stores it: nothing
// is shown, hidden, moved or redrawn, and no message is sent.
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    WindowRecord* record = Find(state, window);
    if (record == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
        case GWLP_WNDPROC: {
            // A null procedure would silently switch the window to the default handling, so it is
            // refused.
            if (value == 0) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return 0;
            }
            const auto previous = reinterpret_cast<LONG_PTR>(record->procedure);
            record->procedure = reinterpret_cast<WNDPROC>(value);
            return previous;
        }
        case GWL_STYLE: {
            const auto previous = static_cast<LONG_PTR>(record->style | (record->visible ? WS_VISIBLE : 0));
            // The visible bit of the new style is dropped, as the visible flag is changed by
            // ShowWindow.
            record->style = static_cast<DWORD>(value) & ~WS_VISIBLE;
            return previous;
        }
        case GWL_EXSTYLE: return static_cast<LONG_PTR>(std::exchange(record->exStyle, static_cast<DWORD>(value)));
        case GWLP_HINSTANCE:
        case GWLP_HWNDPARENT: SetLastError(ERROR_INVALID_INDEX); return 0;
        default: {
            LONG_PTR* slot = DataSlot(*record, index);
            if (slot == nullptr) return 0;
            // The previous value may well be 0, so the error is cleared to tell that from a
            // failure.
            SetLastError(ERROR_SUCCESS);
            return std::exchange(*slot, value);
        }
    }
}

// Goes through the pointer-sized call and cuts the result to 32 bits, so it does not suit
// procedures and pointers in a 64-bit process.
LONG GetWindowLongA(HWND window, int index) { return static_cast<LONG>(GetWindowLongPtrA(window, index)); }

LONG SetWindowLongA(HWND window, int index, LONG value) {
    return static_cast<LONG>(SetWindowLongPtrA(window, index, value));
}

HWND GetActiveWindow() {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.active;
}

// Only remembers the window and answers the previous one: it sends no activation messages and
// leaves focus and stacking alone.
HWND SetActiveWindow(HWND window) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (Find(state, window) == nullptr) return nullptr;
    return std::exchange(state.active, window);
}

HWND GetFocus() {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.focus;
}

HWND SetFocus(HWND window) {
    HWND previous = nullptr;
    {
        Windows& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        if (window != nullptr && Find(state, window) == nullptr) return nullptr;
        previous = state.focus;
        // Setting the same focus again sends nothing, so a handler that sets the focus to its own
        // window does not start an endless exchange.
        if (previous == window) return previous;
        state.focus = window;
    }
    // The focus has already moved when the messages go out, so GetFocus inside either handler
    // answers the new window. Each message names the other window in wParam.
    if (previous != nullptr) SendMessageA(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    if (window != nullptr) SendMessageA(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}

HWND SetCapture(HWND window) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // A null or unknown handle leaves the present capture alone; ReleaseCapture is the way to end
    // it.
    if (Find(state, window) == nullptr) return nullptr;
    return std::exchange(state.capture, window);
}

BOOL ReleaseCapture() {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.capture = nullptr;
    return TRUE;
}

// Answers whether the window was disabled before the call. Disabling takes it out of the hit test
// in WindowAt, and for a top-level window it stops all input in RouteInput.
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
        if (wasDisabled == !enable) return wasDisabled ? TRUE : FALSE;
        record->style = enable ? (record->style & ~WS_DISABLED) : (record->style | WS_DISABLED);
        // A disabled window must not go on receiving keys, so the focus is dropped if it lies in
        // the window or any descendant. This is only noted here, as SetFocus takes the lock
        // itself.
        loseFocus = !enable && state.focus != nullptr && WindowMatches(state, window, state.focus);
    }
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

// Asks the current backend at each call, so the answer follows a change of screen. Metrics that
// are not listed answer 0.
int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN: return platform::ui::CurrentWindowBackend().ScreenSize().cx;
        case SM_CYSCREEN: return platform::ui::CurrentWindowBackend().ScreenSize().cy;
        case SM_XVIRTUALSCREEN: return platform::ui::CurrentWindowBackend().VirtualScreen().left;
        case SM_CXVIRTUALSCREEN: {
            const RECT box = platform::ui::CurrentWindowBackend().VirtualScreen();
            return box.right - box.left;
        }
        default: return 0;
    }
}

BOOL GetCursorPos(POINT* point) {
    if (point == nullptr) return FALSE;
    *point = platform::ui::CurrentWindowBackend().CursorPosition();
    return TRUE;
}

// ---- Painting and device contexts --------------------------------------------

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (window == nullptr) {
        // A null window invalidates every window in full; the given rectangle is ignored, as it
        // would have no common origin.
        for (HWND each : state.order) InvalidateLocked(state, each, nullptr, erase != FALSE);
        return TRUE;
    }
    if (Find(state, window) == nullptr) return FALSE;
    InvalidateLocked(state, window, rect, erase != FALSE);
    return TRUE;
}

BOOL ValidateRect(HWND window, const RECT* rect) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    WindowRecord* record = Find(state, window);
    if (record == nullptr) return FALSE;
    // The update area is one rectangle: validating part of it keeps it all
    // unless the part covers it.
    if (rect == nullptr || (rect->left <= record->update.left && rect->top <= record->update.top &&
                            rect->right >= record->update.right && rect->bottom >= record->update.bottom)) {
        record->invalid = false;
        record->erase = false;
        record->update = RECT{0, 0, 0, 0};
    }
    return TRUE;
}

BOOL GetUpdateRect(HWND window, RECT* rect, BOOL /*erase*/) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    WindowRecord* record = Find(state, window);
    if (record == nullptr) return FALSE;
    if (rect != nullptr) *rect = record->invalid ? record->update : RECT{0, 0, 0, 0};
    return record->invalid ? TRUE : FALSE;
}

// Paints at once by calling the procedure, ahead of anything waiting in the queue. Without an
// invalid area, or while the window is hidden, it does nothing and still answers TRUE.
BOOL UpdateWindow(HWND window) {
    bool paint = false;
    {
        Windows& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        WindowRecord* record = Find(state, window);
        if (record == nullptr) return FALSE;
        paint = record->invalid && record->visible;
    }
    if (paint) SendMessageA(window, WM_PAINT, 0, 0);
    return TRUE;
}

// For the null handle the DC stands for the desktop, which has no pixels to draw on. The DC must
// be given back with ReleaseDC, which is also what brings the drawing to the screen.
HDC GetDC(HWND window) {
    if (window == nullptr) return platform::CreateSurfaceDC(std::make_shared<DesktopSurface>());
    if (!IsWindow(window)) return nullptr;
    return platform::CreateSurfaceDC(std::make_shared<WindowSurface>(window));
}

int ReleaseDC(HWND window, HDC dc) {
    std::shared_ptr<platform::DeviceSurface> surface = platform::SurfaceOfDC(dc);
    if (!surface) return 0;
    auto* windowSurface = dynamic_cast<WindowSurface*>(surface.get());
    // The window passed must be the one the DC was made for, and for a desktop DC it must be null.
    // On a mismatch the DC stays alive and nothing is shown.
    if (windowSurface != nullptr ? windowSurface->window() != window : window != nullptr) return 0;
    surface->Flush();
    return DeleteDC(dc) ? 1 : 0;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
    if (paint == nullptr) return nullptr;
    RECT update{};
    bool erase = false;
    {
        Windows& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        WindowRecord* record = Find(state, window);
        if (record == nullptr) return nullptr;
        update = record->invalid ? record->update : RECT{0, 0, 0, 0};
        erase = record->erase;
        // The area is taken and cleared before any drawing starts. What becomes invalid during the
        // painting is therefore kept for the next WM_PAINT and not lost at the end.
        record->invalid = false;
        record->erase = false;
        record->update = RECT{0, 0, 0, 0};
    }
    *paint = PAINTSTRUCT{};
    // After the lock is released, as GetDC takes it itself.
    paint->hdc = GetDC(window);
    paint->rcPaint = update;
    paint->fErase = TRUE;
    if (erase && paint->hdc != nullptr) {
        paint->fErase =
            SendMessageA(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0) != 0 ? FALSE : TRUE;
    }
    return paint->hdc;
}

// Releasing the DC is what shows the painted pixels; without this call the drawing would stay in
// the surface.
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint) {
    if (paint == nullptr) return FALSE;
    ReleaseDC(window, paint->hdc);
    return TRUE;
}

// ---- Messages ------------------------------------------------------------------

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    MSG msg{window, message, wParam, lParam, GetTickCount(), {0, 0}};
    // Without a window the message goes to the calling thread's own queue. It must be handled in
    // the message loop, since DispatchMessageA does nothing with it unless it is a timer message
    // with a procedure.
    if (window == nullptr) {
        std::shared_ptr<Queue> queue = QueueOf(state, GetCurrentThreadId());
        std::lock_guard<std::mutex> queueLock(queue->mutex);
        queue->posted.push_back(msg);
        queue->wake.notify_all();
        return TRUE;
    }
    if (Find(state, window) == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    Post(state, msg);
    return TRUE;
}

BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Looked up and not created: a thread that has never used a queue is unknown here, and posting
    // to it fails with an invalid thread id.
    auto it = state.queues.find(threadId);
    if (it == state.queues.end()) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    std::lock_guard<std::mutex> queueLock(it->second->mutex);
    it->second->posted.push_back(MSG{nullptr, message, wParam, lParam, GetTickCount(), {0, 0}});
    it->second->wake.notify_all();
    return TRUE;
}

// A direct call on the calling thread, whichever thread owns the window. It does not wait for the
// owner and returns when the procedure does.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return CallProcedure(window, message, wParam, lParam);
}

BOOL PeekMessageA(LPMSG message, HWND window, UINT first, UINT last, UINT remove) {
    if (message == nullptr) return FALSE;
    const bool taken = TakeMessage(*message, window, first, last, (remove & PM_REMOVE) != 0);
    // After the message has been taken, with no lock held, because the pump inside TakeMessage may
    // have noted windows to ask.
    AskForCursors();
    return taken ? TRUE : FALSE;
}

// Waits until a message is there. WM_QUIT answers FALSE, other messages TRUE, and a null buffer or
// unknown window -1, so a loop that tests only for non-zero would run on after an error.
BOOL GetMessageA(LPMSG message, HWND window, UINT first, UINT last) {
    if (message == nullptr) return -1;
    if (window != nullptr && window != reinterpret_cast<HWND>(-1) && !IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    while (!TakeMessage(*message, window, first, last, true)) {
        // Asked before the wait too, so the cursor can change even if no message passes the
        // filter.
        AskForCursors();
        WaitForInput(Clock::time_point::max());
    }
    AskForCursors();
    return message->message == WM_QUIT ? FALSE : TRUE;
}

// Turns a key press into a character message posted behind those already waiting. Shift and Caps
// Lock are read from the key state as of the last message taken, so this has to be called before
// the loop fetches the next one.
BOOL TranslateMessage(const MSG* message) {
    if (message == nullptr || (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN)) return FALSE;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool capsLock = (GetKeyState(VK_CAPITAL) & 1) != 0;
    if (GetKeyState(VK_CONTROL) < 0) return FALSE;
    const int character = platform::ui::KeyCharacter(static_cast<int>(message->wParam), shift, capsLock);
    if (character == 0) return FALSE;
    const UINT charMessage = message->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    return PostMessageA(message->hwnd, charMessage, static_cast<WPARAM>(character), message->lParam);
}

LRESULT DispatchMessageA(const MSG* message) {
    if (message == nullptr) return 0;
    // A timer with a procedure carries it in lParam and bypasses the window procedure; one set
    // without a procedure arrives as an ordinary WM_TIMER.
    if (message->message == WM_TIMER && message->lParam != 0) {
        reinterpret_cast<TIMERPROC>(message->lParam)(message->hwnd, WM_TIMER, message->wParam, GetTickCount());
        return 0;
    }
    if (message->hwnd == nullptr) return 0;
    return SendMessageA(message->hwnd, message->message, message->wParam, message->lParam);
}

// Only raises the flag of the calling thread. TakeMessage reports WM_QUIT once nothing posted
// matches, so messages already waiting are still handled.
void PostQuitMessage(int exitCode) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    std::shared_ptr<Queue> queue = QueueOf(state, GetCurrentThreadId());
    std::lock_guard<std::mutex> queueLock(queue->mutex);
    queue->quit = true;
    queue->quitCode = exitCode;
    queue->wake.notify_all();
}

// The handling for all that a window procedure leaves alone. Several answers are needed by other
// functions here, so a procedure that does not pass its messages on has to give them itself.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SETCURSOR: {
            // The parent may choose first; else the class cursor, if any.
            HWND parent = GetParent(window);
            if (parent != nullptr && SendMessageA(parent, WM_SETCURSOR, wParam, lParam) != 0) return TRUE;
            HCURSOR cursor = nullptr;
            {
                Windows& state = State();
                std::lock_guard<std::mutex> lock(state.mutex);
                WindowRecord* record = Find(state, window);
                if (record != nullptr && record->windowClass) cursor = record->windowClass->cursor;
            }
            // Outside the client area, or without a class cursor, FALSE tells the caller that no
            // cursor was chosen.
            if (cursor == nullptr || LOWORD(lParam) != HTCLIENT) return FALSE;
            SetCursor(cursor);
            return TRUE;
        }
        // CreateWindowExA takes 0 as a refusal and destroys the window again.
        case WM_NCCREATE: return TRUE;
        case WM_CLOSE: DestroyWindow(window); return 0;
        // The low four bits of the command are masked off because Windows uses them internally, so
        // 0xF063 still counts as SC_CLOSE (0xF060).
        case WM_SYSCOMMAND:
            // The close box asks through a system command; the window decides on WM_CLOSE.
            if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageA(window, WM_CLOSE, 0, 0);
            return 0;
        // Draws nothing beyond the background, but the pair clears the update area. Without it
        // TakeMessage would hand out the same WM_PAINT for ever.
        case WM_PAINT: {
            PAINTSTRUCT paint;
            BeginPaint(window, &paint);
            EndPaint(window, &paint);
            return 0;
        }
        case WM_ERASEBKGND: {
            HBRUSH background = nullptr;
            {
                Windows& state = State();
                std::lock_guard<std::mutex> lock(state.mutex);
                WindowRecord* record = Find(state, window);
                if (record != nullptr && record->windowClass) background = record->windowClass->background;
            }
            RECT client{};
            // Answering 0 leaves fErase set in the PAINTSTRUCT, which tells the painter that the
            // background is still to be drawn.
            if (background == nullptr || !GetClientRect(window, &client)) return 0;
            return FillRect(reinterpret_cast<HDC>(wParam), &client, background) != 0 ? 1 : 0;
        }
        case WM_NCHITTEST: return HTCLIENT;
        default: return 0;
    }
}

LRESULT CallWindowProcA(LRESULT (*procedure)(HWND, UINT, WPARAM, LPARAM), HWND window, UINT message, WPARAM wParam,
                        LPARAM lParam) {
    return procedure != nullptr ? procedure(window, message, wParam, lParam) : 0;
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* /*handles*/, BOOL /*waitAll*/, DWORD milliseconds,
                                DWORD wakeMask) {
    // Waiting on handles is not supported: any count but 0 fails at once with 0xFFFFFFFF. The only
    // success is therefore WAIT_OBJECT_0, which means that a message is there.
    if (count != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0xFFFFFFFFu;
    }
    // Messages a wake mask admits: posted and input (keys, mouse), paint, timers.
    auto admitted = [wakeMask](UINT message) {
        if (message == WM_PAINT) return (wakeMask & QS_PAINT) != 0;
        if (message == WM_TIMER) return (wakeMask & QS_TIMER) != 0;
        if (message >= WM_KEYFIRST && message <= WM_KEYLAST) return (wakeMask & QS_KEY) != 0;
        if (message == WM_MOUSEMOVE) return (wakeMask & QS_MOUSEMOVE) != 0;
        if (message > WM_MOUSEMOVE && message <= WM_MOUSELAST) return (wakeMask & QS_MOUSEBUTTON) != 0;
        return (wakeMask & QS_POSTMESSAGE) != 0;
    };
    if (t_messageWaits.size() == kMaxWaitLog) t_messageWaits.pop_front();
    t_messageWaits.push_back(milliseconds);
    const DWORD waited = std::min(milliseconds, t_messageWaitLimit);
    const Clock::time_point deadline =
        waited == INFINITE ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(waited);
    for (;;) {
        MSG msg;
        // Only looks, so the message stays for the next PeekMessage or GetMessage. Trying before
        // the clock is read lets a wait of 0 ms find a message that is already there.
        if (TakeMessage(msg, nullptr, 0, 0, false) && admitted(msg.message)) return WAIT_OBJECT_0;
        if (Clock::now() >= deadline) return WAIT_TIMEOUT;
        WaitForInput(deadline);
    }
}

// A timer with a window goes into the queue of the thread that owns it, so it fires there even if
// another thread sets it. Setting the same window and id again replaces the old timer and restarts
// its interval.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, TIMERPROC procedure) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    std::shared_ptr<Queue> queue;
    if (window != nullptr) {
        WindowRecord* record = Find(state, window);
        if (record == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        queue = record->queue;
    } else {
        queue = QueueOf(state, GetCurrentThreadId());
        // Without a window the given id is ignored and a fresh one is handed out. The caller needs
        // the answer for KillTimer.
        id = state.nextTimerId++;
    }
    std::lock_guard<std::mutex> queueLock(queue->mutex);
    const Timer timer{window, id, milliseconds, procedure, Clock::now() + std::chrono::milliseconds(milliseconds)};
    auto it = std::find_if(queue->timers.begin(), queue->timers.end(),
                           [&](const Timer& t) { return t.window == window && t.id == id; });
    if (it != queue->timers.end())
        *it = timer;
    else
        queue->timers.push_back(timer);
    // A thread asleep in WaitForInput worked out its wake time without this timer, so it is woken
    // to work it out again.
    queue->wake.notify_all();
    // 0 would mean failure, so a window timer with id 0 answers 1. It is still stored under 0, and
    // both WM_TIMER and KillTimer use 0 for it.
    return window != nullptr && id == 0 ? 1 : id;
}

// As timer messages are built on demand, none stays behind in the queue. A timer without a window
// can be stopped only from the thread that set it, because the search covers the calling thread's
// queue.
BOOL KillTimer(HWND window, UINT_PTR id) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    std::shared_ptr<Queue> queue;
    if (window != nullptr) {
        WindowRecord* record = Find(state, window);
        if (record == nullptr) return FALSE;
        queue = record->queue;
    } else {
        queue = QueueOf(state, GetCurrentThreadId());
    }
    std::lock_guard<std::mutex> queueLock(queue->mutex);
    auto it = std::find_if(queue->timers.begin(), queue->timers.end(),
                           [&](const Timer& t) { return t.window == window && t.id == id; });
    if (it == queue->timers.end()) return FALSE;
    queue->timers.erase(it);
    return TRUE;
}

SHORT GetKeyState(int virtualKey) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // The state byte widened with its sign, as Windows answers it.
    return static_cast<SHORT>(static_cast<signed char>(state.keys[virtualKey & 0xFF]));
}

// Asks the backend for the key as it is now, regardless of waiting messages. Only the top bit is
// reported, not whether the key was pressed since the last call.
SHORT GetAsyncKeyState(int virtualKey) {
    return platform::ui::CurrentWindowBackend().KeyIsDown(virtualKey) ? static_cast<SHORT>(0x8000) : SHORT{0};
}

DWORD GetMessageTime() { return t_messageTime; }

namespace {
std::atomic<UINT> g_doubleClickTime{500};
}  // namespace

UINT GetDoubleClickTime() { return g_doubleClickTime.load(std::memory_order_relaxed); }

BOOL SetDoubleClickTime(UINT milliseconds) {
    // 0 brings back the default of 500 ms.
    g_doubleClickTime.store(milliseconds != 0 ? milliseconds : 500, std::memory_order_relaxed);
    return TRUE;
}

namespace platform {

// Clears both sources of key state: the array behind GetKeyState and the keys held in the headless
// backend. The state mutex is released before the backend is called.
void ResetKeyState() {
    {
        Windows& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        std::fill(std::begin(state.keys), std::end(state.keys), BYTE{0});
    }
    // The cast relies on the backend found under this name being a HeadlessWindowBackend; it is
    // not checked.
    static_cast<ui::HeadlessWindowBackend&>(*ui::WindowBackendNamed("headless")).ReleaseKeys();
}

// A window without a class or procedure, visible at once and created without WM_CREATE, WM_SIZE or
// any other message. Messages sent to it go to DefWindowProcA. Negative sizes become 0, and an
// unknown parent gives null.
HWND CreateWindowRecord(HWND parent, int clientWidth, int clientHeight) {
    WindowRecord record;
    record.parent = parent;
    record.style = parent != nullptr ? WS_CHILD : 0;
    record.rect = RECT{0, 0, std::max(clientWidth, 0), std::max(clientHeight, 0)};
    record.visible = true;
    return CreateRecord(std::move(record));
}

// Covers the calling thread only, as the log is kept per thread, and leaves it empty for the next
// round.
std::vector<DWORD> TakeMessageWaits() {
    std::vector<DWORD> waits(t_messageWaits.begin(), t_messageWaits.end());
    t_messageWaits.clear();
    return waits;
}

// Applies to the calling thread only. The answer is the previous limit, so that a caller can put
// it back.
DWORD SetMessageWaitLimit(DWORD milliseconds) { return std::exchange(t_messageWaitLimit, milliseconds); }

// Looks through the top-level windows from the top down, then into the first one that contains the
// point. Hidden windows and those without a surface are passed over.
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
        // A disabled window still covers what lies beneath it, so the search ends here and does
        // not go on to the windows below.
        if ((record->style & WS_DISABLED) != 0) return nullptr;
        POINT local{point.x - record->rect.left, point.y - record->rect.top};
        return WindowAt(state, *it, local);
    }
    return nullptr;
}

// Goes straight to EnterRecord, because CreateRecord would open a native window for a record
// without a parent. The result has no surface and stays invisible to hit tests, but it gets posted
// messages and timers on the thread that made it.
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

// Answers the native window of the top-level window, also for a child. The shared pointer keeps it
// alive for the caller even if the window is destroyed meanwhile; a message-only or unknown window
// gives null.
std::shared_ptr<platform::ui::NativeWindow> platform::ui::NativeWindowOf(HWND window) {
    Windows& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    WindowRecord* top = Find(state, TopLevel(state, window));
    return top != nullptr && top->surface ? top->surface->native : nullptr;
}
