/*
 * Takes pictures from an X server over connections of its own, and keeps two pictures that differ
 * as PNG files. A screen or window query opens a connection for that one call; the map watcher
 * holds one from its construction, because the server reports maps only to a connection that asked
 * beforehand. Both ways of taking a picture end in PictureOfImage, which copies the pixels so that
 * the XImage can be freed at once. Requests about other programs' windows run under
 * XErrorsCounted, whose handler and counter are shared by the whole process.
 */
#include "tests/support/XScreen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <filesystem>

namespace testsupport {

// Named rather than anonymous: the map watcher's state holds a connection,
// and a unity batch sees this file as an included one.
namespace xscreen_detail {

// The display DISPLAY names, closed when the connection goes.
class XConnection {
public:
    // Null when the display cannot be opened, so users test Get() before any request.
    XConnection() : display_(XOpenDisplay(nullptr)) {}
    ~XConnection() {
        if (display_ != nullptr) XCloseDisplay(display_);
    }
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;
    Display* Get() const { return display_; }

private:
    Display* display_;
};

// A request about a window that may be gone answers an error instead of
// ending the process: errors are counted while one of these lives.  The
// test's X requests run on one thread.
int g_xScreenErrors = 0;
// Returning at all is what keeps the process alive, since Xlib's default handler exits; Xlib
// ignores the value.
int CountXScreenError(Display*, XErrorEvent*) {
    ++g_xScreenErrors;
    return 0;
}

// Declare it after the connection, so that its destructor still has an open display to sync. Two
// must not overlap: the second would reset the first one's count.
class XErrorsCounted {
public:
    explicit XErrorsCounted(Display* display) : display_(display), previous_(XSetErrorHandler(CountXScreenError)) {
        g_xScreenErrors = 0;
    }
    ~XErrorsCounted() {
        // Errors arrive late, so the round trip lets the last ones reach the counter before the
        // old handler is back. False keeps the queued events, which NextMapped has yet to read.
        XSync(display_, False);
        XSetErrorHandler(previous_);
    }
    XErrorsCounted(const XErrorsCounted&) = delete;
    XErrorsCounted& operator=(const XErrorsCounted&) = delete;
    bool Failed() {
        // The count means nothing until the server has answered the requests sent so far.
        XSync(display_, False);
        return g_xScreenErrors != 0;
    }

private:
    Display* display_;
    int (*previous_)(Display*, XErrorEvent*);
};

// The byte a colour mask selects from a pixel word (masks of 8 bits only).
uint8_t Channel(uint32_t pixel, unsigned long mask) {
    // With mask 0xFF00, pixel 0x123456 gives 0x3400, shifted right by 8 to 0x34.
    return static_cast<uint8_t>((pixel & mask) >> std::countr_zero(static_cast<uint32_t>(mask)));
}

// The cast drops bits above the 32nd, so 0x1000000FF would count as 8 bits; the range test refuses
// it.
bool EightBitMask(unsigned long mask) { return std::popcount(static_cast<uint32_t>(mask)) == 8 && mask <= 0xFFFFFFFFu; }

// The image's pixels as a picture of `width` x `height`; empty, with the
// reason in `problem` when given, unless they are 24 bits of colour in
// 32-bit words.
Picture PictureOfImage(const XImage* image, int width, int height, std::string* problem) {
    // A depth of 32 passes too: the masks leave its extra byte out.
    const bool readable = image->bits_per_pixel == 32 && image->depth >= 24 && EightBitMask(image->red_mask) &&
                          EightBitMask(image->green_mask) && EightBitMask(image->blue_mask);
    if (!readable) {
        if (problem != nullptr) {
            *problem = "the screen has " + std::to_string(image->depth) + " bits in " +
                       std::to_string(image->bits_per_pixel) + "-bit pixels, not 24 in 32";
        }
        return {};
    }
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.bgr.resize(static_cast<size_t>(width) * height * 3);
    const bool bigEndian = image->byte_order == MSBFirst;
    for (int y = 0; y < height; ++y) {
        // Rows may be padded, so the step is bytes_per_line and not width * 4.
        const auto* row =
            reinterpret_cast<const uint8_t*>(image->data) + static_cast<ptrdiff_t>(y) * image->bytes_per_line;
        uint8_t* out = picture.bgr.data() + static_cast<size_t>(y) * width * 3;
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = row + static_cast<ptrdiff_t>(x) * 4;
            // Built from single bytes in the image's order, so the host's own order does not
            // matter: 56 34 12 00, least significant first, is 0x00123456.
            const uint32_t pixel = bigEndian
                                       ? (uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3])
                                       : (uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]);
            out[x * 3] = Channel(pixel, image->blue_mask);
            out[x * 3 + 1] = Channel(pixel, image->green_mask);
            out[x * 3 + 2] = Channel(pixel, image->red_mask);
        }
    }
    return picture;
}

}  // namespace xscreen_detail

using namespace xscreen_detail;

Picture XScreenBlock(int left, int top, int width, int height, std::string* problem) {
    auto fail = [&](const std::string& why) {
        if (problem != nullptr) *problem = why;
        return Picture{};
    };
    XConnection connection;
    Display* display = connection.Get();
    if (display == nullptr) return fail("no X display (DISPLAY is not set or the server does not answer)");
    const Window root = DefaultRootWindow(display);
    XWindowAttributes screen{};
    if (XGetWindowAttributes(display, root, &screen) == 0) return fail("the X server did not describe its screen");
    // XGetImage answers an area off the screen with an X error, and no counting handler is
    // installed here, so the default one would end the process. On a screen 1920 wide, left 1900
    // with width 100 reaches 2000 and is refused.
    if (width <= 0 || height <= 0 || left < 0 || top < 0 || left + width > screen.width ||
        top + height > screen.height) {
        return fail("the block " + std::to_string(width) + " x " + std::to_string(height) + " at (" +
                    std::to_string(left) + ", " + std::to_string(top) + ") is not on the " +
                    std::to_string(screen.width) + " x " + std::to_string(screen.height) + " screen");
    }
    XImage* image = XGetImage(display, root, left, top, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (image == nullptr) return fail("the X server gave no image of the screen");
    Picture picture = PictureOfImage(image, width, height, problem);
    XDestroyImage(image);
    return picture;
}

// The size excludes the window's border. `left` and `top` are handed straight to Xlib, so the
// results count only when this answers true.
bool XWindowBox(unsigned long window, int* left, int* top, int* width, int* height) {
    XConnection connection;
    Display* display = connection.Get();
    if (display == nullptr) return false;
    XErrorsCounted errors(display);
    XWindowAttributes attributes{};
    Window child = 0;
    if (XGetWindowAttributes(display, window, &attributes) == 0 || errors.Failed()) return false;
    // The window's own corner is translated to the root, because the position in its attributes is
    // relative to its parent, which may be a window manager's frame.
    if (XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, left, top, &child) == 0 ||
        errors.Failed()) {
        return false;
    }
    *width = attributes.width;
    *height = attributes.height;
    return true;
}

struct XMapWatcher::State {
    XConnection connection;
};

XMapWatcher::XMapWatcher() : state_(new State) {
    if (Display* display = state_->connection.Get()) {
        // Asks for events about the root's direct children. The sync makes the server take the
        // request before the constructor returns, so a program started next cannot map a window
        // unnoticed.
        XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
        XSync(display, False);
    }
}

XMapWatcher::~XMapWatcher() { delete state_; }

bool XMapWatcher::Watching() const { return state_->connection.Get() != nullptr; }

// Each round empties the event queue before it looks at the clock, so a map already reported is
// found even with a wait of 0. Events read are used up: a window passed over is not considered
// again, while those behind the one answered wait for the next call.
Picture XMapWatcher::NextMapped(int minWidth, int minHeight, int milliseconds, unsigned long* window) {
    Display* display = state_->connection.Get();
    if (display == nullptr) return {};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        // Every map the server made before now is in the queue.
        XSync(display, False);
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            // The selection also brings creations, moves and destructions; override-redirect
            // windows are typically menus and tooltips.
            if (event.type != MapNotify || event.xmap.override_redirect) continue;
            const Window mapped = event.xmap.window;
            // Read at once, before the mapping program draws any further.
            XErrorsCounted errors(display);
            XWindowAttributes attributes{};
            // The window may have gone since its event was queued; that only moves on to the next
            // event.
            if (XGetWindowAttributes(display, mapped, &attributes) == 0 || errors.Failed()) continue;
            if (attributes.width < minWidth || attributes.height < minHeight) continue;
            XImage* image = XGetImage(display, mapped, 0, 0, static_cast<unsigned>(attributes.width),
                                      static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
            if (image == nullptr || errors.Failed()) {
                if (image != nullptr) XDestroyImage(image);
                continue;
            }
            // Pixels in another format give an empty picture here, yet `window` is still set.
            Picture picture = PictureOfImage(image, attributes.width, attributes.height, nullptr);
            XDestroyImage(image);
            if (window != nullptr) *window = mapped;
            return picture;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return {};
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        // New events end the wait early. Otherwise it lasts at most 100 ms a round: 250 ms left
        // become waits of about 100, 100 and 50.
        poll(&connection, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
    }
}

std::string KeepDifference(const std::string& folder, const std::string& name, const Picture& screen,
                           const Picture& expected) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const std::string screenFile = (std::filesystem::path(folder) / (name + "-screen.png")).string();
    const std::string expectedFile = (std::filesystem::path(folder) / (name + "-expected.png")).string();
    std::string text = Difference(expected, screen);
    // Removed first, so that a run without a picture, or with a failed write, does not leave an
    // earlier run's screen to be taken for this one's.
    std::filesystem::remove(screenFile, ignored);
    if (screen.Empty()) {
        text += "; no picture of the screen was taken";
    } else {
        text += WritePng(screenFile, screen) ? "; the screen showed " + screenFile
                                             : "; the screen's picture could not be written to " + screenFile;
    }
    text += WritePng(expectedFile, expected) ? "; expected: " + expectedFile
                                             : "; the expected picture could not be written to " + expectedFile;
    return text;
}

}  // namespace testsupport
