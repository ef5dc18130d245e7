#pragma once
// Mouse pointer shapes: the system cursors the program loads and the one
// shown over its windows.  The shape goes to the window backends (the SDL
// backend shows it, the headless one records it).
#include "Platform/kernel/Resources.h"
#include "Platform/ui/Window.h"

#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_ICON MAKEINTRESOURCE(32641)
#define IDC_NO MAKEINTRESOURCE(32648)

#ifndef ERROR_RESOURCE_NAME_NOT_FOUND
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814
#endif

// The system cursor of that id (no instance): the arrow, IDC_ICON (shows no
// pointer of its own, for a program that draws one) or the no-entry sign;
// the same handle every time.  Null (ERROR_RESOURCE_NAME_NOT_FOUND) for any
// other id and for a module's cursors (an instance given: no module carries
// cursors).
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
// Shows the cursor (null: no pointer; a handle not loaded here: the arrow)
// and answers the one set before (the arrow at first).  Process-wide.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

namespace platform {

// The system cursor id of a handle LoadCursorA gave (32512...), 0 for null
// and for other handles.
int SystemCursorId(HCURSOR cursor);

}  // namespace platform
