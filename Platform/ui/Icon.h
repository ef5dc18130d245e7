#pragma once
// Icons that a module carries among its resources.  An icon is a resource of
// type RT_GROUP_ICON that the module registered under its own handle while it
// loaded (platform::RegisterResource with platform::ModuleOfAddress; the
// program under null).  Its picture, when it has one that windows show, is a
// packed 32-bit DIB without file header: a BITMAPINFOHEADER (40 bytes,
// 1 plane, 32 bits, BI_RGB, width and height 1 to 256, a negative height for
// rows top-down) and the rows of blue, green, red and alpha bytes.
#include "Platform/kernel/Resources.h"
#include "Platform/ui/Window.h"
#include "Platform/ui/WindowBackend.h"

#define RT_GROUP_ICON MAKEINTRESOURCE(14)

#ifndef ERROR_RESOURCE_NAME_NOT_FOUND
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814
#endif

// The icon of that name in the module (null: the program): the same handle
// every time for one resource, which, as a shared icon on Windows, is never
// destroyed by its users.  Names are numbers (MAKEINTRESOURCE), "#<number>"
// texts or texts compared without regard to letter case.  Null with
// ERROR_RESOURCE_NAME_NOT_FOUND when the module has no icon of that name,
// also once the module has left the process.
HICON LoadIconA(HINSTANCE instance, LPCSTR name);

namespace platform::ui {

// The picture of an icon LoadIconA answered, as a window shows it; empty
// for a null handle, an icon of a module that has left the process, or
// bytes that are not such a DIB (or are too few for its rows).
WindowIcon IconImage(HICON icon);

}  // namespace platform::ui
