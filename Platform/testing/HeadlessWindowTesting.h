#pragma once
// Test hooks of the window layer: what a window shows, how often it was
// presented, which backend shows it, input injected as if it came from the
// backend, the backend of new windows, the headless screen size, and the
// message waits of a thread.  For tests and benchmarks only (the library
// PlatformTesting); product code does not include this header.
#include <string>
#include <vector>

#include "Platform/ui/WindowBackend.h"

namespace platform {

// A window record without a class (messages go to DefWindowProcA): a parent
// (null: top-level; a parent that is not a window gives null) and a client
// size (negative values count as 0).  Shown.  A window to draw into and
// read back, without the messages of CreateWindowExA.
HWND CreateWindowRecord(HWND parent, int clientWidth, int clientHeight);

// A window's client pixels.
struct WindowPixels {
    int width = 0;
    int height = 0;
    std::vector<BYTE> bgr;  // rows top-down, 3 * width bytes each, no padding

    const BYTE* At(int x, int y) const { return bgr.data() + (static_cast<size_t>(y) * width + x) * 3; }
};

// The client area of a window as drawn so far, whatever backend shows it
// (empty for a handle that is not a window).
WindowPixels HeadlessWindowPixels(HWND window);

// How many times the window's top-level window was presented (0 for a handle
// that is not a window).
int WindowPresentCount(HWND window);

// The name of the backend showing the window's top-level window ("" for a
// handle that is not a window).
std::string WindowBackendName(HWND window);

// The icon the window's top-level window was last given to show (its
// class icon, Icon.h), whatever backend shows it; empty when none or for a
// handle that is not a window.
ui::WindowIcon WindowIconShown(HWND window);

// Hands an event to the layer through the headless backend, as if the
// top-level window's native window had it: mouse positions are in its client
// area, keys go to the focus.  The event arrives at the next message
// retrieval.  Any backend's top-level window takes it (a test drives a
// window shown on a display as it drives a headless one); false for a child
// window and for a handle that is no window.
bool InjectWindowInput(HWND topLevel, const ui::WindowInput& input);

// The size the headless backend answers for the screen (1024 x 768 until
// changed).
void SetHeadlessScreenSize(int width, int height);

// The position the headless backend answers for the mouse pointer, in
// screen coordinates (0, 0 until changed).
void SetHeadlessCursorPos(int x, int y);

// The virtual screen (the box around all displays) the headless backend
// answers; an empty rectangle: the screen's rectangle again (the default).
void SetHeadlessVirtualScreen(const RECT& box);

// Sets a key or mouse button (a virtual-key code) down or up in the headless
// backend, for GetAsyncKeyState; ResetKeyState releases them all.
void SetHeadlessKeyDown(int virtualKey, bool down);

// Forgets the key and button state of GetKeyState, and releases the keys set
// down in the headless backend.
void ResetKeyState();

// How many beeps (MessageBeep) the headless backend was asked for since the
// process started.
int HeadlessBeepCount();

// The system cursor the headless backend shows (32512 the arrow, 32641 none
// of its own, 32648 the no-entry sign, 0 no pointer).
int HeadlessShownCursor();

// The timeouts (milliseconds, INFINITE as such) MsgWaitForMultipleObjects
// was asked for on the calling thread since the last call, oldest first (at
// most the latest 256), from the start of the program (the library watches
// the waits through the layer's message wait observer, Platform/ui/Messages.h).
std::vector<DWORD> TakeMessageWaits();

// The longest MsgWaitForMultipleObjects really waits on the calling thread
// (INFINITE: as asked, the default; 0: it only looks); when the limit ends
// the wait it answers WAIT_TIMEOUT.  Answers the previous limit.
DWORD SetMessageWaitLimit(DWORD milliseconds);

// Sets the calling thread's message wait limit while the object lives.
class ScopedMessageWaitLimit {
public:
    explicit ScopedMessageWaitLimit(DWORD milliseconds) : previous_(SetMessageWaitLimit(milliseconds)) {}
    ~ScopedMessageWaitLimit() { SetMessageWaitLimit(previous_); }
    ScopedMessageWaitLimit(const ScopedMessageWaitLimit&) = delete;
    ScopedMessageWaitLimit& operator=(const ScopedMessageWaitLimit&) = delete;

private:
    DWORD previous_;
};

// New top-level windows use the named backend while the object lives.
class ScopedWindowBackend {
public:
    // An unknown name leaves the choice as it is (Selected() is false).
    explicit ScopedWindowBackend(const char* name);
    ~ScopedWindowBackend();
    ScopedWindowBackend(const ScopedWindowBackend&) = delete;
    ScopedWindowBackend& operator=(const ScopedWindowBackend&) = delete;

    bool Selected() const { return selected_; }

private:
    bool selected_ = false;
    ui::WindowBackend* previous_ = nullptr;
};

}  // namespace platform
