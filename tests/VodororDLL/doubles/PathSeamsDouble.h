#pragma once
// The page member that motion paths call, until pages are built: one mouse
// position for every page.  (The waits they ask for are recorded by the
// sequences' page records.)
#include "Platform/win32/WinGeometry.h"

namespace pathseams {
// The mouse position that every page answers.
extern POINT g_mouse;
}  // namespace pathseams
