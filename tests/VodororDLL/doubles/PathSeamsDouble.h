#pragma once
// The page members that motion paths call, until pages are built: one mouse
// position for every page, and the smallest wait asked for.
#include "Platform/win32/WinGeometry.h"
#include "Platform/win32/WinTypes.h"

namespace pathseams {
// The mouse position that every page answers.
extern POINT g_mouse;
// The smallest wait asked for since the last reset (0xFFFFFFFF: none).
extern DWORD g_maxWait;
inline void Reset() {
    g_mouse = POINT{0, 0};
    g_maxWait = 0xFFFFFFFF;
}
}  // namespace pathseams
