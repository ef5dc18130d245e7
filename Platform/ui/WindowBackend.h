#pragma once
// What shows top-level windows.  The window layer keeps every window's
// client pixels (24 bits, blue, green, red, rows top-down) and hands them to
// a backend: it opens one native window per top-level window, presents
// changed blocks of pixels in it, pumps its events as window messages,
// answers the screen size and takes text put on the clipboard.
//
// Backends are chosen by name from one table (WindowBackend.cpp):
// "headless" (the first entry, the default and the fallback) and "sdl".
// OZMAR_WINDOW_BACKEND names the process's backend, read once at the first
// use; an unset or unknown name gives the headless one.  A top-level window
// whose backend cannot open it (SDL's video does not start) is headless.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/kernel/BackendChoice.h"
#include "Platform/win32/WinGeometry.h"
#include "Platform/win32/WinTypes.h"

namespace platform {
class MessageBoxBackend;
}

namespace platform::ui {

class NativeWindow;
class WindowBackend;

// An event of a native window, in Windows terms, for the layer to route.
struct WindowInput {
    uint64_t target = 0;  // the Serial() of the native window
    UINT message = 0;     // WM_*
    WPARAM wParam = 0;
    LPARAM lParam = 0;  // keys: the key data; others: 0
    int x = 0;          // mouse position in the client area; WM_SIZE: the new size
    int y = 0;
    bool doubleClick = false;
    bool expose = false;  // the window needs its pixels again (no message)
};

// A window's icon as the backend shows it: rows top-down, four bytes per
// pixel (red, green, blue, alpha; alpha 255 opaque).  Empty: no icon.
struct WindowIcon {
    int width = 0;
    int height = 0;
    std::vector<BYTE> rgba;

    bool Empty() const { return width <= 0 || height <= 0; }
};

// A backend's window showing one top-level window.  Called with the layer's
// lock of that window's pixels held.
class NativeWindow {
public:
    virtual ~NativeWindow() = default;
    NativeWindow(const NativeWindow&) = delete;
    NativeWindow& operator=(const NativeWindow&) = delete;

    WindowBackend& Backend() const { return backend_; }
    // Numbers native windows in the order they are made, never twice, so an
    // event of a window that is gone never reaches a newer one.
    uint64_t Serial() const { return serial_; }

    virtual void Show(bool visible) = 0;
    virtual void SetBounds(int x, int y, int width, int height) = 0;
    virtual void SetCaption(const std::string& captionUtf8) = 0;
    // Maximises the native window or gives it its earlier size back.  True
    // when it does so itself and reports its new size through its events;
    // false leaves the sizing to the window layer.
    virtual bool SetMaximised(bool /*maximised*/) { return false; }
    // Shows the block (left, top, right, bottom; right and bottom excluded)
    // of the client pixels (all of them are given); the rest stays as
    // presented before, unless the native window lost it and takes it anew.
    void Present(const BYTE* pixels, ptrdiff_t stride, int width, int height, const RECT& block) {
        ++presents_;
        Draw(pixels, stride, width, height, block);
    }
    int Presents() const { return presents_.load(); }
    // Gives the window an icon (an empty one: none), which it keeps and
    // shows as far as the backend can.
    void SetIcon(const WindowIcon& icon) {
        icon_ = icon;
        ShowIcon(icon_);
    }
    const WindowIcon& Icon() const { return icon_; }

protected:
    explicit NativeWindow(WindowBackend& backend) : backend_(backend), serial_(NextSerial()) {}
    virtual void Draw(const BYTE* pixels, ptrdiff_t stride, int width, int height, const RECT& block) = 0;
    virtual void ShowIcon(const WindowIcon& /*icon*/) {}

private:
    static uint64_t NextSerial() {
        static std::atomic<uint64_t> next{1};
        return next.fetch_add(1, std::memory_order_relaxed);
    }

    WindowBackend& backend_;
    const uint64_t serial_;
    std::atomic<int> presents_{0};
    WindowIcon icon_;
};

class WindowBackend {
public:
    virtual ~WindowBackend() = default;

    virtual const char* Name() const = 0;
    // A native window, or null when the backend cannot open one.
    virtual std::unique_ptr<NativeWindow> Open(int x, int y, int width, int height, const std::string& captionUtf8,
                                               bool visible) = 0;
    // Hands the pending events of the backend's windows, those it takes on
    // the calling thread, to the sink.
    virtual void PumpEvents(const std::function<void(const WindowInput&)>& sink) = 0;
    // Whether events may come up on the calling thread that no one posts, so
    // that a thread waiting for messages must look again after a short while.
    virtual bool EventsArriveOnThisThread() const = 0;
    // Whether the backend can block the calling thread until one of its
    // events comes up (WaitForEvents), so that a thread waiting for messages
    // need not look again after a short while.
    virtual bool WaitsForEvents() const { return false; }
    // Blocks the calling thread until an event of the backend is pending,
    // WakeEventWait is called, or the milliseconds pass (negative: no limit).
    // The pending event is left for PumpEvents.  Backends that do not wait
    // return at once.
    virtual void WaitForEvents(int /*milliseconds*/) {}
    // Ends a WaitForEvents that another thread is in (or the next one, when
    // none is in it yet).  Any thread may call it.
    virtual void WakeEventWait() {}
    // The size of the screen the backend's windows are on.
    virtual SIZE ScreenSize() = 0;
    // The box around all displays of the screen, in screen coordinates.
    virtual RECT VirtualScreen() = 0;
    // The mouse pointer's position on that screen.
    virtual POINT CursorPosition() = 0;
    // Moves the mouse pointer to that screen position.
    virtual void MovePointer(POINT position) = 0;
    // Shows the pointer over the backend's windows as the system cursor of
    // that id (32512 the arrow, 32641 no pointer of its own, 32648 the
    // no-entry sign; 0: no pointer).  Any thread may call it.
    virtual void ShowPointer(int systemCursor) = 0;
    // Text put on the process's clipboard (UTF-8), for the backend to offer
    // to other programs.
    virtual void OfferClipboardText(const std::string& textUtf8) = 0;
    // The text on the system clipboard (UTF-8); false when it holds none or
    // the backend has no system clipboard.
    virtual bool SystemClipboardText(std::string& textUtf8) = 0;
    // Whether the key or mouse button (a virtual-key code) is down at this
    // moment, whatever messages are still queued.  Any thread may call it.
    virtual bool KeyIsDown(int virtualKey) = 0;
    // The alert sound of the type (MB_OK, MB_ICONHAND...).  Any thread.
    virtual void Beep(UINT type) = 0;
    // The message boxes that go with the backend's windows: MessageBoxA's
    // backend while no other is installed.  Made once, kept for the process.
    virtual MessageBoxBackend& MessageBoxes() = 0;
};

// One line of the table of backends.
using WindowBackendEntry = platform::BackendEntry<WindowBackend>;

// The table; the first entry is the default.
std::vector<WindowBackendEntry> WindowBackendTable();
// The backend of that name (letter case ignored), made at the first use and
// kept for the process; null for a name the table does not have.
WindowBackend* WindowBackendNamed(std::string_view name);
// The default backend, which can always open a window.
WindowBackend& FallbackWindowBackend();
// The backend new top-level windows use: the one a SelectWindowBackend
// installed, else the process's choice (OZMAR_WINDOW_BACKEND).
WindowBackend& CurrentWindowBackend();
// A desktop program's choice, made once at its start: the backend that
// OZMAR_WINDOW_BACKEND names, else the SDL backend when a display is named
// (DISPLAY, WAYLAND_DISPLAY, or an SDL driver in SDL_VIDEODRIVER) and SDL's
// video starts, else the headless one.  Without a display SDL's video is not
// started at all: its drivers would only probe for a desktop session (and
// Wayland's complains on standard error when XDG_RUNTIME_DIR is not set).
// The choice is installed (SelectWindowBackend) and answered.
WindowBackend& ChooseDesktopWindowBackend();
// Installs the backend of new top-level windows (null: the process's choice
// again) and answers the previous installation.
WindowBackend* SelectWindowBackend(WindowBackend* backend);
// The backends made so far (their events are pumped).
std::vector<WindowBackend*> StartedWindowBackends();

// Hands text put on the process's clipboard as CF_TEXT (Windows-1252, up to
// the first NUL or size bytes) to the backend of new windows, for other
// programs.
void OfferClipboardText(const char* text, size_t size);
// Text another program put on the system clipboard since the process last
// offered its own, as Windows-1252 (characters it lacks become '?'); false
// when there is none.
bool TakeOtherProgramsClipboardText(std::string& text);

// The native window showing the window's top-level window (null for a
// handle that is not a window).  Defined by the window layer.
std::shared_ptr<NativeWindow> NativeWindowOf(HWND window);

}  // namespace platform::ui
