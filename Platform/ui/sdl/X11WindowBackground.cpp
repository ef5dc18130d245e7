/*
 * Copies a 24-bit picture into a pixmap on the X server and installs it as an SDL window's
 * background, or removes that background again. Both entry points first resolve the SDL window to
 * its X display and window id, and change nothing if that fails. The pixels go from the caller's
 * rows through a client-side XImage, in the visual's own channel layout, to the pixmap. No state
 * is kept here between calls.
 */
#include "Platform/ui/sdl/X11WindowBackground.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>
#include <cstdint>
#include <cstdlib>

namespace platform::ui {

namespace {

struct X11Window {
    Display* display = nullptr;
    Window window = 0;
};

bool X11WindowOf(SDL_Window* window, X11Window& out) {
    if (window == nullptr) return false;
    SDL_SysWMinfo info;
    // SDL reads this version to learn which layout of the record the caller expects, so it must be
    // set before the query.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
    out.display = info.info.x11.display;
    out.window = info.info.x11.window;
    return out.display != nullptr && out.window != 0;
}

// An 8-bit colour value at the place of its mask (masks of 8 bits only).
unsigned long Place(uint8_t value, unsigned long mask) {
    // With mask 0xFF00 the shift is 8, so value 0x12 becomes 0x1200.
    return (static_cast<unsigned long>(value) << std::countr_zero(static_cast<uint32_t>(mask))) & mask;
}

// The range test comes first because the cast would drop mask bits above 32.
bool EightBits(unsigned long mask) { return mask <= 0xFFFFFFFFu && std::popcount(static_cast<uint32_t>(mask)) == 8; }

}  // namespace

bool SetX11WindowBackground(SDL_Window* window, const BYTE* pixels, ptrdiff_t stride, int width, int height) {
    X11Window x;
    if (pixels == nullptr || width <= 0 || height <= 0 || !X11WindowOf(window, x)) return false;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(x.display, x.window, &attributes) == 0) return false;
    Visual* visual = attributes.visual;
    // SDL gives a window of a direct-colour visual a colour map that passes
    // each channel on as it is, like true colour.
    if (visual == nullptr || (visual->c_class != TrueColor && visual->c_class != DirectColor) || (attributes.depth != 24 && attributes.depth != 32) ||
        !EightBits(visual->red_mask) || !EightBits(visual->green_mask) || !EightBits(visual->blue_mask)) {
        return false;
    }
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    // Allocated with malloc because XDestroyImage releases it with free; until the image exists,
    // the failure path has to free it.
    char* data = static_cast<char*>(std::malloc(rowBytes * static_cast<size_t>(height)));
    if (data == nullptr) return false;
    XImage* image = XCreateImage(x.display, visual, static_cast<unsigned>(attributes.depth), ZPixmap, 0, data,
                                 static_cast<unsigned>(width), static_cast<unsigned>(height), 32,
                                 static_cast<int>(rowBytes));
    if (image == nullptr) {
        std::free(data);
        return false;
    }
    for (int y = 0; y < height; ++y) {
        // The signed product lets a negative stride walk backwards: at -12, row 2 starts 24 bytes
        // before pixels.
        const BYTE* row = pixels + static_cast<ptrdiff_t>(y) * stride;
        for (int column = 0; column < width; ++column) {
            const BYTE* p = row + static_cast<ptrdiff_t>(column) * 3;
            // XPutPixel follows the image's byte order, so the value is built from masks alone:
            // bytes 10, 20, 30 under masks 0xFF0000, 0xFF00, 0xFF give 0x1E140A.
            XPutPixel(image, column, y,
                      Place(p[2], visual->red_mask) | Place(p[1], visual->green_mask) | Place(p[0], visual->blue_mask));
        }
    }
    // The depth has to match the window's, or the server refuses the pixmap as its background.
    const Pixmap pixmap = XCreatePixmap(x.display, x.window, static_cast<unsigned>(width),
                                        static_cast<unsigned>(height), static_cast<unsigned>(attributes.depth));
    GC gc = XCreateGC(x.display, pixmap, 0, nullptr);
    XPutImage(x.display, pixmap, gc, image, 0, 0, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFreeGC(x.display, gc);
    XDestroyImage(image);  // frees data
    XSetWindowBackgroundPixmap(x.display, x.window, pixmap);
    // The window holds the pixmap as long as it needs it.
    XFreePixmap(x.display, pixmap);
    // Xlib queues requests; this sends them without waiting for the server.
    XFlush(x.display);
    return true;
}

void ClearX11WindowBackground(SDL_Window* window) {
    X11Window x;
    if (!X11WindowOf(window, x)) return;
    XSetWindowBackgroundPixmap(x.display, x.window, None);
    XFlush(x.display);
}

}  // namespace platform::ui
