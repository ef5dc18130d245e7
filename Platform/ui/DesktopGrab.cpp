/*
 * Grabs the X pointer and keyboard on the root window and turns presses into Windows messages on a
 * reader thread. Start acquires everything into a Connection, whose destructor undoes whatever was
 * reached, so an early return needs no cleanup of its own. The object and its thread come into
 * being only after both grabs have succeeded. From then on ReadLoop alone uses the display, until
 * the destructor wakes it through a pipe, joins it and closes the connection.
 */
#include "Platform/ui/DesktopGrab.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "Platform/kernel/Error.h"

namespace platform {

// Start fills this step by step, and the defaults mark what is not yet acquired: a null display,
// cursor 0 and descriptors of -1. The destructor tests for these, so it can run after a failure at
// any step.
struct DesktopGrab::Connection {
    Display* display = nullptr;
    Cursor cursor = 0;
    int wake[2] = {-1, -1};  // the destructor writes into wake[1]

    ~Connection() {
        if (display != nullptr) {
            XUngrabKeyboard(display, CurrentTime);
            XUngrabPointer(display, CurrentTime);
            if (cursor != 0) XFreeCursor(display, cursor);
            XCloseDisplay(display);
        }
        for (int fd : wake) {
            if (fd >= 0) ::close(fd);
        }
    }
};

namespace {

// The virtual-key number of a key symbol: letters and digits as their
// upper-case character, the keys a picker cares about by name, 0 for the
// rest.
WPARAM VirtualKey(KeySym symbol) {
    // ReadLoop asks for the unshifted symbol, so a letter key normally arrives as lower case: XK_c
    // is 2 past XK_a and gives 'A' + 2 = 'C'.
    if (symbol >= XK_a && symbol <= XK_z) return static_cast<WPARAM>('A' + (symbol - XK_a));
    if (symbol >= XK_A && symbol <= XK_Z) return static_cast<WPARAM>('A' + (symbol - XK_A));
    if (symbol >= XK_0 && symbol <= XK_9) return static_cast<WPARAM>('0' + (symbol - XK_0));
    switch (symbol) {
    case XK_space: return VK_SPACE;
    case XK_Escape: return VK_ESCAPE;
    case XK_Return:
    case XK_KP_Enter: return VK_RETURN;
    case XK_Tab: return VK_TAB;
    case XK_BackSpace: return VK_BACK;
    default: return 0;
    }
}

// A root that is not viewable has its own code; the other failures, such as a grab held by another
// client or a frozen device, share ERROR_ACCESS_DENIED.
DWORD GrabError(int status) {
    return status == GrabNotViewable ? ERROR_INVALID_WINDOW_HANDLE : ERROR_ACCESS_DENIED;
}

}  // namespace

std::unique_ptr<DesktopGrab> DesktopGrab::Start(const TwoColourCursor& image, InputFunction input, DWORD& error) {
    auto connection = std::make_unique<Connection>();
    connection->display = XOpenDisplay(nullptr);
    if (connection->display == nullptr) {
        error = ERROR_DEVICE_NOT_CONNECTED;
        return nullptr;
    }
    if (::pipe2(connection->wake, O_CLOEXEC) != 0) {
        error = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr;
    }
    Display* display = connection->display;
    const Window root = DefaultRootWindow(display);
    Pixmap source = XCreateBitmapFromData(display, root, reinterpret_cast<const char*>(image.source), 32, 32);
    Pixmap mask = XCreateBitmapFromData(display, root, reinterpret_cast<const char*>(image.mask), 32, 32);
    XColor black{}, white{};
    white.red = white.green = white.blue = 0xFFFF;
    black.flags = white.flags = DoRed | DoGreen | DoBlue;
    connection->cursor = XCreatePixmapCursor(display, source, mask, &black, &white,
                                             static_cast<unsigned>(image.hotX), static_cast<unsigned>(image.hotY));
    // The server cursor does not need the pixmaps once it is made, so they go at once, before any
    // of the returns below.
    XFreePixmap(display, source);
    XFreePixmap(display, mask);

    // With owner_events False the events are reported against the root window, and the
    // asynchronous modes keep later events flowing without XAllowEvents.
    const int pointer = XGrabPointer(display, root, False, ButtonPressMask | ButtonReleaseMask, GrabModeAsync,
                                     GrabModeAsync, None, connection->cursor, CurrentTime);
    if (pointer != GrabSuccess) {
        error = GrabError(pointer);
        return nullptr;
    }
    const int keyboard = XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (keyboard != GrabSuccess) {
        error = GrabError(keyboard);
        return nullptr;  // the connection's end releases the pointer
    }
    // Sends what is still buffered and waits for the server, so this thread is done with the
    // display before the reader starts to use it.
    XSync(display, False);
    error = ERROR_SUCCESS;
    return std::unique_ptr<DesktopGrab>(new DesktopGrab(std::move(connection), std::move(input)));
}

DesktopGrab::DesktopGrab(std::unique_ptr<Connection> connection, InputFunction input)
    : m_connection(std::move(connection)), m_input(std::move(input)) {
    // Started in the body, when m_connection and m_input are already set, because ReadLoop uses
    // both at once.
    m_reader = std::thread([this] { ReadLoop(); });
}

DesktopGrab::~DesktopGrab() {
    const char stop = 1;
    // A signal may interrupt the write, and without the byte the join below could wait forever.
    // The input function must not destroy the grab, as it runs on the very thread that is joined
    // here.
    while (::write(m_connection->wake[1], &stop, 1) < 0 && errno == EINTR) {
    }
    m_reader.join();
    m_connection.reset();  // both grabs end with the display
}

void DesktopGrab::ReadLoop() {
    Display* display = m_connection->display;
    for (;;) {
        // Xlib may already have read events into its own queue, where poll cannot see them. The
        // queue is therefore emptied before each wait; otherwise a press could lie there until the
        // next one arrives.
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            MSG message{};
            // Key and button events have the same layout up to the time field, so xkey.time serves
            // both; other event types are dropped below.
            message.time = static_cast<DWORD>(event.xkey.time);
            if (event.type == ButtonPress) {
                const unsigned button = event.xbutton.button;
                if (button < 1 || button > 3) continue;  // 4 and above: the wheel
                message.message = button == 1 ? WM_LBUTTONDOWN : button == 2 ? WM_MBUTTONDOWN : WM_RBUTTONDOWN;
                message.pt = {event.xbutton.x_root, event.xbutton.y_root};
            } else if (event.type == KeyPress) {
                // Group 0 and level 0 name the key without its modifiers, so Shift does not change
                // the virtual key.
                const KeySym symbol = XkbKeycodeToKeysym(display, static_cast<KeyCode>(event.xkey.keycode), 0, 0);
                message.message = (event.xkey.state & Mod1Mask) != 0 ? WM_SYSKEYDOWN : WM_KEYDOWN;
                message.wParam = VirtualKey(symbol);
                // The low bits hold a repeat count of 1 and bit 29 says that Alt is down:
                // 0x20000001 with Alt, 1 without.
                message.lParam = 1 | ((event.xkey.state & Mod1Mask) != 0 ? (1 << 29) : 0);
            } else {
                continue;
            }
            m_input(message);
        }
        pollfd waits[2] = {{ConnectionNumber(display), POLLIN, 0}, {m_connection->wake[0], POLLIN, 0}};
        // After EINTR the revents are still 0, so neither test below applies and the loop goes
        // round again.
        if (::poll(waits, 2, -1) < 0 && errno != EINTR) return;
        if (waits[1].revents != 0) return;
        if ((waits[0].revents & (POLLERR | POLLHUP)) != 0) return;
    }
}

}  // namespace platform
