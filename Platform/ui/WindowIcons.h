#pragma once
// Icons of single windows (WM_SETICON), beside the class icon of
// Platform/ui/Window.h: DefWindowProc keeps a big and a small icon per
// window and the backend shows the big one (else the small one) of a
// top-level window, as far as it can.  Window thread rules apply.
#include "Platform/ui/Window.h"

// wParam ICON_BIG or ICON_SMALL, lParam the HICON (from LoadIconA); answers
// the previous icon of that size.
#define WM_SETICON 0x0080
// wParam ICON_BIG or ICON_SMALL; answers the window's icon of that size.
#define WM_GETICON 0x007F
#define ICON_SMALL 0
#define ICON_BIG 1
