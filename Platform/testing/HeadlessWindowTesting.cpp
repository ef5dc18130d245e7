/*
 * Gives tests three ways into the window layer: it logs and caps message waits, reads back what a
 * window shows, and passes screen, pointer, key and input settings on to the headless backend.
 * Queries about a window go through its native window and answer an empty value when there is
 * none. The headless functions look their backend up by name at each call and keep no copy of its
 * state. The wait log and limit are thread-local, so they need no lock and a test sees its own
 * thread's waits only.
 */
#include "Platform/testing/HeadlessWindowTesting.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <utility>

#include "Platform/gdi/Gdi.h"
#include "Platform/ui/headless/HeadlessWindowBackend.h"
#include "Platform/ui/KeyboardState.h"
#include "Platform/ui/Messages.h"
#include "Platform/ui/Window.h"
#include "Platform/ui/WindowState.h"

namespace platform {
namespace {

// What MsgWaitForMultipleObjects was asked for on this thread (the latest
// kMaxMessageWaitLog), and the longest it really waits.
constexpr size_t kMaxMessageWaitLog = 256;
thread_local std::deque<DWORD> t_askedMessageWaits;
thread_local DWORD t_messageWaitCeiling = INFINITE;

// Logs the timeout asked for, not the shortened one: 500 under a limit of 0 logs 500 and answers
// 0. INFINITE is the largest DWORD, so the default limit shortens nothing.
DWORD WatchMessageWait(DWORD milliseconds) {
    if (t_askedMessageWaits.size() == kMaxMessageWaitLog) t_askedMessageWaits.pop_front();
    t_askedMessageWaits.push_back(milliseconds);
    return std::min(milliseconds, t_messageWaitCeiling);
}

// Watches the waits from the start of every program that links the library.
// A second copy of the library in the process (a test's shared library that
// links it too) leaves the first one watching.
bool WatchMessageWaits() {
    const MessageWaitObserver previous = InstallMessageWaitObserver(&WatchMessageWait);
    // Installing answers the observer it replaced; if there was one, it is put back.
    if (previous != nullptr) InstallMessageWaitObserver(previous);
    return true;
}
[[maybe_unused]] const bool kMessageWaitsWatched = WatchMessageWaits();

}  // namespace

std::vector<DWORD> TakeMessageWaits() {
    std::vector<DWORD> waits(t_askedMessageWaits.begin(), t_askedMessageWaits.end());
    t_askedMessageWaits.clear();
    return waits;
}

DWORD SetMessageWaitLimit(DWORD milliseconds) { return std::exchange(t_messageWaitCeiling, milliseconds); }

HWND CreateWindowRecord(HWND parent, int clientWidth, int clientHeight) {
    ui::detail::WindowRecord record;
    record.parent = parent;
    record.style = parent != nullptr ? WS_CHILD : 0;
    // Clamped so that a negative size gives an empty rectangle, not one with its right edge left
    // of its left edge.
    record.rect = RECT{0, 0, std::max(clientWidth, 0), std::max(clientHeight, 0)};
    record.visible = true;
    return ui::detail::CreateRecord(std::move(record));
}

WindowPixels HeadlessWindowPixels(HWND window) {
    WindowPixels pixels;
    if (!IsWindow(window)) return pixels;
    HDC dc = GetDC(window);
    std::shared_ptr<DeviceSurface> surface = SurfaceOfDC(dc);
    DeviceView view;
    if (surface && surface->BeginDraw(view)) {
        pixels.width = view.width;
        pixels.height = view.height;
        pixels.bgr.resize(static_cast<size_t>(view.width) * view.height * 3);
        // Copied row by row because the surface's stride may exceed the packed row: a width of 5
        // fills 15 bytes here even where the stride is 16.
        for (int row = 0; row < view.height; ++row) {
            std::memcpy(pixels.bgr.data() + static_cast<size_t>(row) * view.width * 3, view.bits + row * view.stride,
                        static_cast<size_t>(view.width) * 3);
        }
        surface->EndDraw(nullptr);
    }
    DeleteDC(dc);
    return pixels;
}

// The shared pointer keeps the native window alive while it is asked; the two queries below do the
// same.
int WindowPresentCount(HWND window) {
    std::shared_ptr<ui::NativeWindow> native = ui::NativeWindowOf(window);
    return native ? native->Presents() : 0;
}

std::string WindowBackendName(HWND window) {
    std::shared_ptr<ui::NativeWindow> native = ui::NativeWindowOf(window);
    return native ? native->Backend().Name() : "";
}

ui::WindowIcon WindowIconShown(HWND window) {
    std::shared_ptr<ui::NativeWindow> native = ui::NativeWindowOf(window);
    return native ? native->Icon() : ui::WindowIcon{};
}

bool InjectWindowInput(HWND topLevel, const ui::WindowInput& input) {
    // A child window fails here because its root is another window.
    if (topLevel == nullptr || GetAncestor(topLevel, GA_ROOT) != topLevel) return false;
    std::shared_ptr<ui::NativeWindow> native = ui::NativeWindowOf(topLevel);
    if (!native) return false;
    // The layer routes events by the native window's serial, whichever
    // backend pumped them.
    ui::WindowInput injected = input;
    injected.target = native->Serial();
    // The cast is unchecked, here and in the functions below: the name must stand for a
    // HeadlessWindowBackend.
    static_cast<ui::HeadlessWindowBackend&>(*ui::WindowBackendNamed("headless")).QueueInput(injected);
    return true;
}

void SetHeadlessScreenSize(int width, int height) {
    static_cast<ui::HeadlessWindowBackend&>(*ui::WindowBackendNamed("headless")).SetScreenSize(width, height);
}

void SetHeadlessCursorPos(int x, int y) {
    static_cast<ui::HeadlessWindowBackend&>(*ui::WindowBackendNamed("headless")).MovePointer(POINT{x, y});
}

void SetHeadlessVirtualScreen(const RECT& box) {
    static_cast<ui::HeadlessWindowBackend&>(*ui::WindowBackendNamed("headless")).SetVirtualScreen(box);
}

void SetHeadlessKeyDown(int virtualKey, bool down) {
    static_cast<ui::HeadlessWindowBackend&>(*ui::WindowBackendNamed("headless")).SetKeyDown(virtualKey, down);
}

// Key state lives in two places, one for GetKeyState and one in the backend for GetAsyncKeyState;
// clearing just one would leave a key down for the other.
void ResetKeyState() {
    const BYTE released[256] = {};
    SetKeyboardState(released);
    static_cast<ui::HeadlessWindowBackend&>(*ui::WindowBackendNamed("headless")).ReleaseKeys();
}

int HeadlessBeepCount() {
    return static_cast<ui::HeadlessWindowBackend&>(*ui::WindowBackendNamed("headless")).Beeps();
}

int HeadlessShownCursor() {
    return static_cast<ui::HeadlessWindowBackend&>(*ui::WindowBackendNamed("headless")).ShownPointer();
}

ScopedWindowBackend::ScopedWindowBackend(const char* name) {
    ui::WindowBackend* backend = ui::WindowBackendNamed(name != nullptr ? name : "");
    if (backend == nullptr) return;
    // This flag, not previous_, tells the destructor to restore, so a null previous choice is put
    // back too.
    selected_ = true;
    previous_ = ui::SelectWindowBackend(backend);
}

// Nested objects must end in reverse order, as scopes do, or an inner choice would be restored
// last.
ScopedWindowBackend::~ScopedWindowBackend() {
    if (selected_) ui::SelectWindowBackend(previous_);
}

}  // namespace platform
