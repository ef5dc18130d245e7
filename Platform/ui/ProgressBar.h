#pragma once
// The progress bar control ("msctls_progress32"): a range (lower, upper), a
// position and a step; it draws the part of its width that the position
// covers.  Positions set or moved outside the range are clamped to it; a
// step past the upper bound starts again from the lower bound.  A new bar
// has the range 0..100, position 0 and step 10.
#include "Platform/ui/Window.h"

#define PROGRESS_CLASSA "msctls_progress32"

// wParam 0, lParam MAKELPARAM(lower, upper) as 16-bit values; answers the
// previous range the same way.
#define PBM_SETRANGE (WM_USER + 1)
// Answers the previous position.
#define PBM_SETPOS (WM_USER + 2)
#define PBM_DELTAPOS (WM_USER + 3)
// Answers the previous step.
#define PBM_SETSTEP (WM_USER + 4)
// Answers the previous position.
#define PBM_STEPIT (WM_USER + 5)
// wParam lower, lParam upper (32-bit); answers the previous range as
// PBM_SETRANGE does.
#define PBM_SETRANGE32 (WM_USER + 6)
// wParam TRUE: answers the lower bound, else the upper; fills lParam's
// PBRANGE when not null.
#define PBM_GETRANGE (WM_USER + 7)
#define PBM_GETPOS (WM_USER + 8)

struct PBRANGE {
    int iLow;
    int iHigh;
};

// Registers the common control classes (the progress bar and the list
// view) in the process; repeated calls do nothing more.
void InitCommonControls();

namespace platform::ui {

// Registers the progress bar class (once per process).
void RegisterProgressBarClass();

}  // namespace platform::ui
