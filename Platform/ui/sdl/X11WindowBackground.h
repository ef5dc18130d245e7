#pragma once
// The picture an SDL window on an X display shows at the moment the X server
// maps it.  SDL draws into a window only once it is mapped (what is drawn
// into an unmapped X window is lost), so a window mapped before its first
// picture shows black, or what lay under it, until that picture is drawn.
// A window that is given its picture as its X background instead is painted
// by the server itself as part of the map.
#include <cstddef>

#include "Platform/win32/WinTypes.h"

struct SDL_Window;

namespace platform::ui {

// Makes the picture (24-bit blue, green, red pixels, rows top-down, `stride`
// bytes apart) the background of the SDL window's X window.  False, with
// nothing changed, when the window is not an X11 window or its visual is not
// true or direct colour of 24 or 32 bits.
bool SetX11WindowBackground(SDL_Window* window, const BYTE* pixels, ptrdiff_t stride, int width, int height);

// Gives the window back the background SDL made it with (none), so that the
// server keeps no copy of the picture.
void ClearX11WindowBackground(SDL_Window* window);

}  // namespace platform::ui
