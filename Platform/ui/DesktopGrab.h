#pragma once
// A desktop-wide input grab on the X display: while a DesktopGrab exists, a
// thread holds the pointer and keyboard grabs on the root window with a
// given two-colour cursor and hands every button and key press on the
// desktop on as a Windows message (the stand-in for a system-wide message
// hook, which X does not have).
//
// Presses of buttons 1 to 3 are WM_LBUTTONDOWN, WM_MBUTTONDOWN and
// WM_RBUTTONDOWN; a key press is WM_KEYDOWN with the key's virtual-key
// number, or WM_SYSKEYDOWN while Alt is held; releases and the wheel's
// buttons are not handed on.  The grab takes the presses: no other window
// sees them while it lasts.  Wayland desktops without XWayland are not
// served.
//
// Ownership and threads: the object owns its display connection and its
// thread; the input function runs on that thread.  Start and the
// destructor run on the caller's thread (the destructor ends the thread,
// then both grabs).
#include <functional>
#include <memory>
#include <thread>

#include "Platform/ui/Messages.h"
#include "Platform/win32/WinTypes.h"

namespace platform {

// A 32 x 32 cursor of two colours: black where `source` has a bit, white
// where only `mask` has one, transparent elsewhere.  Rows of 4 bytes, the
// first pixel in the lowest bit.
struct TwoColourCursor {
    const unsigned char* source;
    const unsigned char* mask;
    int hotX;
    int hotY;
};

class DesktopGrab {
public:
    using InputFunction = std::function<void(const MSG&)>;

    // Opens the display ($DISPLAY), takes both grabs with the cursor and
    // starts the thread.  Null with a Windows error code in `error` on
    // failure: ERROR_DEVICE_NOT_CONNECTED without a display,
    // ERROR_ACCESS_DENIED when another client holds a grab,
    // ERROR_INVALID_WINDOW_HANDLE when the root is not viewable.
    static std::unique_ptr<DesktopGrab> Start(const TwoColourCursor& cursor, InputFunction input, DWORD& error);
    ~DesktopGrab();
    DesktopGrab(const DesktopGrab&) = delete;
    DesktopGrab& operator=(const DesktopGrab&) = delete;

    struct Connection;  // the display, the cursor and the wake pipe

private:
    DesktopGrab(std::unique_ptr<Connection> connection, InputFunction input);
    void ReadLoop();

    std::unique_ptr<Connection> m_connection;
    InputFunction m_input;
    std::thread m_reader;
};

}  // namespace platform
