#pragma once
// A page's button service (Page::m_buttons): it enters buttons into the
// z-ordered map and scripted ones into the name map, finds, changes and
// retires them (a retired button is deleted after the turn), disables and
// re-enables all of them in nested levels, and activates the script's
// button, dialog and radio declarations by name.  `SavedState` is the
// page's saved-entry type (Page::OnButtonPlusSavedState), which Page
// declares itself; PageButtons.cpp makes the service for it.  The service's
// page owns the buttons of the map and those waiting for deletion.  Page
// thread only.
#include "VodororDLL/runtime/pages/PageButtonState.h"

class ActiveObject;
class DynaButton;
class OnButton;
class Page;
class TextEdit;

template <class SavedState>
class PageButtons : public PageButtonState<SavedState> {
public:
    explicit PageButtons(Page* page) : m_pPage(page) {}
    PageButtons(const PageButtons&) = delete;
    PageButtons& operator=(const PageButtons&) = delete;

    // Enters the button after every button of its z-order (so it is hit
    // before them); returns it.
    OnButton* Enter(OnButton* button);
    // The button of that name; null for a null, empty or unknown name.
    OnButton* Find(const char* name) const;
    // The named button: state Inactive; checked out and Disabled; its
    // picture set pressed or not (an unknown name is traced); moved.
    void Enable(const char* name);
    void Disable(const char* name);
    void SetPressed(const char* name, int pressed);
    void MoveTo(const char* name, int x, int y);
    // Moves the button after the others of z-order z, for drawing and hits.
    void ChangeZOrder(OnButton* button, short z);

    // Retires the button: it leaves the lists at once and is deleted after
    // the turn; a second retirement does nothing.
    void Retire(OnButton* button);
    // Detaches the button, takes it out of the lists and deletes it if it
    // still had this page as owner.
    void Remove(OnButton* button);
    // Takes the button out of the button map, name map, the input records,
    // the click keys and the saved levels.
    void RemoveFromLists(OnButton* button);
    // Deletes the buttons retired during the turn, child pages' first.
    void DeleteRetired();
    // As the page ends: the buttons go, except those of child pages, which
    // the children retire themselves.
    void DestroyAll();
    // The declaration is going: its click keys go with it, and it counts as
    // gone until a button is made from that address again.
    void ForgetDeclaration(DynaButton* declaration);
    // Forgets the saved edit-focus entries of a page that ends, on every
    // level of this (top) page.
    void ForgetSavedStatesOf(Page* page);
    // The edit field leaves the saved edit-focus entries of every level.
    void ForgetSavedEdit(TextEdit* edit);

    // A new disable-all level (child pages first): every shown button is
    // saved and suspended, and on the top page the edit focus and the
    // active page are saved and taken.  EnableAll undoes the newest level.
    void DisableAll();
    void EnableAll();

    // Activates the button declaration of that name (a menu window page
    // looks in the script of the page it belongs to); null, traced, when
    // there is none.
    OnButton* Activate(const char* name);
    // A scripted button of the declaration: pictures by name (empty: none),
    // callbacks for the sequences it has, drag data for limits not all 0,
    // drop functions, matrix and hold-repeat; entered by name.
    OnButton* AddScripted(DynaButton* declaration, const char* name, int x, int y, short zOrder,
                          const char* disabledName, const char* inactiveName, const char* activeName,
                          const char* rActiveName, const char* rlActiveName, const char* focusName,
                          const char* maskName, bool keepCursor, const char* matrixName, const char* dragGroup,
                          const char* rDragGroup, short minX, short minY, short maxX, short maxY, short rMinX,
                          short rMinY, short rMaxX, short rMaxY);
    // The declared left (right) drag rectangle of the declaration of that
    // name; *has is true only for a declaration with a drag group.
    void DragRegion(const char* name, bool right, bool* has, int* minX, int* minY, int* maxX, int* maxY) const;
    // Activate (deactivate) the declared dialog or radio group of that name.
    void Dialog(const char* name, bool on);
    void Radio(const char* name, bool on);

private:
    Page* m_pPage;
};
