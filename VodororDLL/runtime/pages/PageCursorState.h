#pragma once
// A page's cursor (Page::m_cursor): the drawn cursor object on its mouse
// path with its hot spot, the picture names of each role and the one shown,
// the window's own cursor, and the cursor declarations of the page and of
// this turn.  The object, path and declarations are not owned here (the
// screen, the object and the project hold them).  Page thread only.
#include "Platform/mfc/String.h"
#include "Platform/ui/Window.h"

class ActiveObject;
class DynaCursor;
class MouseIPath;

struct PageCursorState {
    ActiveObject* m_pCursorObject = nullptr;  // null: the window's cursor shows
    MouseIPath* m_pCursorPath = nullptr;
    // Picture names for: nothing pressed, left pressed over a button, right
    // pressed, both pressed, mouse over a button, waiting; empty for none.
    CString m_strDefaultCursor;
    CString m_strButtonCursor;
    CString m_strRButtonCursor;
    CString m_strRLButtonCursor;
    CString m_strFocusCursor;
    CString m_strWaitingCursor;
    CString m_strCurrentCursor;  // the picture the cursor object shows
    HCURSOR m_hDefaultCursor = nullptr;
    short m_nHotX = 0;
    short m_nHotY = 0;
    DynaCursor* m_pDynaCursor = nullptr;     // the page's own declaration
    DynaCursor* m_pCurDynaCursor = nullptr;  // the one in force this turn
};
