#pragma once
// The two window backends and what tests read back.
//
// Every top-level window keeps its client pixels (24 bits, blue, green, red,
// rows top-down); drawing through a window DC writes them.  The headless
// backend keeps nothing more.  The SDL2 backend opens a real window per
// top-level window and, when a DC is released (or GdiFlush), uploads the
// changed block into a streaming texture (SDL_PIXELFORMAT_BGR24) and presents
// it; its events become window messages.
//
// The backend of a new top-level window is the process's current choice:
// OZMAR_WINDOW_BACKEND=headless|sdl at the first use, headless by default;
// SelectWindowBackend changes it.  When SDL cannot start, the window is
// headless.
#include <cstddef>
#include <vector>

#include "Platform/win32/WinTypes.h"

namespace platform {

enum class WindowBackendKind { Headless, Sdl };

WindowBackendKind CurrentWindowBackend();
void SelectWindowBackend(WindowBackendKind kind);
// Whether the top-level window (or the top-level window of a child) is shown
// through SDL.
bool WindowUsesSdl(HWND window);

// A window's client pixels.
struct WindowPixels {
    int width = 0;
    int height = 0;
    std::vector<BYTE> bgr;  // rows top-down, 3 * width bytes each, no padding

    const BYTE* At(int x, int y) const { return bgr.data() + (static_cast<size_t>(y) * width + x) * 3; }
};

// The client area of a window as drawn so far (empty for a handle that is
// not a window).
WindowPixels HeadlessWindowPixels(HWND window);

// How many times the SDL backend presented the window (0 for headless ones).
int SdlPresentCount(HWND window);

}  // namespace platform
