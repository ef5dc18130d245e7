#pragma once
// The first pieces of the window layer: window records with a parent and a
// client size, the active window, and the size of the (headless) screen.
#include "Platform/win32/Geometry.h"
#include "Platform/win32/WinTypes.h"

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1

// Destroys the window and, first, all its descendants.  FALSE for a handle
// that is not a window.  The active window, when destroyed, becomes null.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
// Null for a top-level window and for a handle that is not a window.
HWND GetParent(HWND window);
// The client area: left and top 0, right and bottom the client size.
BOOL GetClientRect(HWND window, RECT* rect);

// The process's active window (null when none).  SetActiveWindow answers the
// previous one; a handle that is not a window changes nothing and answers null.
HWND GetActiveWindow();
HWND SetActiveWindow(HWND window);

// SM_CXSCREEN and SM_CYSCREEN: the screen size; 0 for other indexes.
int GetSystemMetrics(int index);

namespace platform {

// A window record with a parent (null: top-level; a parent that is not a
// window gives null) and a client size (negative values count as 0).
HWND CreateWindowRecord(HWND parent, int clientWidth, int clientHeight);

// The size of the headless screen, 1024 x 768 until changed.
void SetHeadlessScreenSize(int width, int height);

}  // namespace platform
