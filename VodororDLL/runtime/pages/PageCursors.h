#pragma once
// A page's cursor service (Page::m_cursor): the drawn cursor object that
// follows the mouse on a MouseIPath with the declaration's hot spot, the
// picture it shows for each role (nothing pressed, button pressed, right or
// both pressed, over a button, waiting), the Windows cursor of the page
// window, and the cursor declarations of the page and of the turn.  The
// object lives on the page's screen; the service forgets it when it dies.
// Page thread only.
#include <map>

#include "Platform/mfc/String.h"
#include "Platform/ui/Window.h"
#include "VodororDLL/runtime/pages/PageCursorState.h"

class ActiveObject;
class DynaCursor;
class DynaPage;
class Page;

class PageCursors : public PageCursorState {
public:
    explicit PageCursors(Page* page) : m_pPage(page) {}
    PageCursors(const PageCursors&) = delete;
    PageCursors& operator=(const PageCursors&) = delete;

    // The hot spot becomes (hotX, hotY).  An empty name removes the drawn
    // cursor and shows the arrow; else the name is the default picture, and
    // the drawn cursor shows the picture of the mode (1 button, 2 focus or
    // button, 3 focus, right button or button; else, or when those are
    // empty, the name), made on first use with the system cursor hidden.
    void CreateDefault(const char* name, short hotX, short hotY, int mode);
    // Each shows its role's picture (with the fallbacks of the role) unless
    // it is shown already or there is no drawn cursor.
    void ShowDefault();
    void ShowButton();
    void ShowRButton();
    void ShowRLButton();
    void ShowFocus();
    void ShowWaiting();
    // The page window's own cursor becomes `cursor` at once; the previous.
    HICON SetWindowsCursor(HICON cursor);
    // The project's declaration of that name becomes the page's own and is
    // applied; an unknown name writes a trace line and keeps the cursor.
    void SetByName(const char* name);
    void Set(DynaCursor* cursor);
    // The declaration in force this turn: `cursor`, or the page's own one.
    void SetInForce(DynaCursor* cursor) { m_pCurDynaCursor = cursor != nullptr ? cursor : m_pDynaCursor; }
    DynaCursor* InForce() const { return m_pCurDynaCursor; }
    // The cursor declaration of the script, else of its nearest super page.
    static DynaCursor* OfScript(DynaPage* script);
    // Kills the drawn cursor object and forgets it.
    void KillObject();
    // As the page ends: the drawn cursor and its path go.
    void Release();

private:
    // Makes the drawn cursor showing the picture, on the cursor path.
    void MakeObject(const char* picture);
    void ShowPicture(const CString& picture);
    // The drawn cursor's kill callback: the service forgets it.
    static void ObjectKilled(void* cursors, ActiveObject* object, bool inMap,
                             std::map<CString, ActiveObject*>::iterator entry);

    Page* m_pPage;
};
