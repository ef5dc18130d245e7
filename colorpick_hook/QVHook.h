#pragma once
// The colour-pick hook library: while a CQVHook exists, a colour picker
// outside this system learns whether the user pressed a mouse button or
// Space (a pick) or Escape (a cancel) anywhere on the desktop, and the
// desktop shows the pipette cursor.
//
// Under X the system-wide message hook is a grab of pointer and keyboard on
// the root window (Platform/ui/DesktopGrab.h), so the flags live in the
// picker's own process; the grab takes the pick's click.  Every press the
// grab reports goes through ColorpickHook, the one classifier.
//
// Ownership and threads: one CQVHook at a time.  The flags are atomic: the
// grab's thread only sets them, the picker reads them from any thread and
// the constructor clears them; they keep their values after the destructor.
#include <atomic>

#include "Platform/ui/Cursor.h"
#include "Platform/ui/Messages.h"
#include "Platform/ui/Window.h"
#include "Platform/win32/WinTypes.h"

class CQVHook {
public:
    // Clears both flags and starts picking: takes the grab with the pipette
    // cursor.  A grab that fails leaves its error code in m_dwErrHook and
    // m_bIsActive clear.
    CQVHook();
    // Ends picking: clears m_bIsActive and ends the grab.
    ~CQVHook();
    CQVHook(const CQVHook&) = delete;
    // Copies nothing.
    CQVHook& operator=(const CQVHook&) { return *this; }

    // The classifier of every press: lParam points to the message.  Button
    // presses (client area or frame) and Space set m_bClicked, Escape sets
    // m_bEscaped, anything else nothing.  Answers 0.
    static LRESULT ColorpickHook(int code, WPARAM wParam, LPARAM lParam);

    static std::atomic<bool> m_bIsActive;
    static std::atomic<void*> m_hColorpickHook;  // the grab while picking, else null
    static std::atomic<bool> m_bClicked;
    static std::atomic<bool> m_bEscaped;

    static HCURSOR m_hCursorPipette;  // the pipette's picture (this library's own)
    static HINSTANCE m_hModule;
    static DWORD m_dwErrLoadCursor;
    static DWORD m_dwErrCursor;
    static DWORD m_dwErrHook;
};
