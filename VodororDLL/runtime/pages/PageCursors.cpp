/*
 * Keeps one drawn object on the mouse path and swaps its picture as the pointer's role changes.
 * CreateDefault sets the hot spot, path and default picture and makes the object; the Show methods
 * then choose a name by fallback and hand it to ShowPicture, which does nothing until that object
 * exists. m_strCurrentCursor mirrors the picture last given to the object, so a repeated request
 * costs nothing. A kill callback clears the pointer when the object dies elsewhere, and KillObject
 * takes it off before killing the object itself.
 */
#include "VodororDLL/runtime/pages/PageCursors.h"

#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/ui/Cursor.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/pages/ScriptChain.h"
#include "VodororDLL/runtime/paths/MouseIPaths.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/screens/ObjectFunctions.h"
#include "VodororDLL/scripts/declarations/DynaCursor.h"
#include "VodororDLL/scripts/pages/DynaPage.h"

// The comparison lets a late callback from an object that was already replaced pass without
// clearing the pointer to its successor.
void PageCursors::ObjectKilled(void* cursors, ActiveObject* object, bool, std::map<CString, ActiveObject*>::iterator) {
    auto* self = static_cast<PageCursors*>(cursors);
    if (self != nullptr && self->m_pCursorObject == object) self->m_pCursorObject = nullptr;
}

// The pointer is cleared and the callback taken off before the kill, so the kill cannot call back
// into this service. The current picture name is left as it was; MakeObject overwrites it.
void PageCursors::KillObject() {
    if (m_pCursorObject == nullptr) return;
    ActiveObject* object = m_pCursorObject;
    m_pCursorObject = nullptr;
    object->ClearKillCallback(&PageCursors::ObjectKilled, this);
    VodororKillActObj(object);
}

// The object goes first because it was given the path through SetIPath and must not outlive it.
void PageCursors::Release() {
    KillObject();
    delete m_pCursorPath;
    m_pCursorPath = nullptr;
}

// CreateDefault must have made the path before this runs. The name is recorded even when no object
// results; the next CreateDefault then tries again, since it tests the object before it compares
// names.
void PageCursors::MakeObject(const char* picture) {
    m_pCursorObject = VodororCreateActiveObject(m_pPage->GetProject(), m_pPage, 0, 0, picture, 0x7FFF);
    m_strCurrentCursor = picture;
    if (m_pCursorObject == nullptr) return;
    m_pCursorObject->SetIPath(m_pCursorPath);
    m_pCursorObject->SetKillCallback(&PageCursors::ObjectKilled, this);
}

void PageCursors::CreateDefault(const char* name, short hotX, short hotY, int mode) {
    m_nHotX = hotX;
    m_nHotY = hotY;
    // Returns before the default name is touched, so the earlier name and the path survive for a
    // later call with a name.
    if (name == nullptr || *name == '\0') {
        KillObject();
        m_hDefaultCursor = LoadCursorA(nullptr, IDC_ARROW);
        ::SetCursor(m_hDefaultCursor);
        return;
    }
    m_strDefaultCursor = name;
    CString picture;
    if (mode == 1) {
        picture = m_strButtonCursor;
    } else if (mode == 2) {
        picture = !m_strFocusCursor.IsEmpty() ? m_strFocusCursor : m_strButtonCursor;
    } else if (mode == 3) {
        picture = !m_strFocusCursor.IsEmpty()     ? m_strFocusCursor
                  : !m_strRButtonCursor.IsEmpty() ? m_strRButtonCursor
                                                  : m_strButtonCursor;
    }
    // Covers modes without a branch as well as roles without a picture. In mode 3 with no focus or
    // right-button name but a button name "hand", "hand" is shown; with all three empty, the
    // default name is.
    if (picture.IsEmpty()) picture = name;

    // An existing path is adjusted in place because the live object still points to it.
    if (m_pCursorPath != nullptr) {
        m_pCursorPath->SetOffset(hotX, hotY);
    } else {
        m_pCursorPath = new MouseIPath(hotX, hotY);
    }
    if (m_pCursorObject == nullptr) {
        MakeObject(picture);
        // Only the drawn cursor is seen.
        m_hDefaultCursor = LoadCursorA(nullptr, IDC_ICON);
        ::SetCursor(m_hDefaultCursor);
        return;
    }
    // With the same picture the object stays and only its hot spot has moved. Another picture
    // makes a new object here, whereas ShowPicture changes the picture of the existing one.
    if (picture != m_strCurrentCursor) {
        KillObject();
        MakeObject(picture);
    }
}

// An empty name means "leave what is shown": with no waiting picture, for example, ShowWaiting
// keeps the current one.
void PageCursors::ShowPicture(const CString& picture) {
    if (m_pCursorObject == nullptr || picture.IsEmpty() || picture == m_strCurrentCursor) return;
    VodororObjectSetPicture(m_pPage->GetProject(), m_pCursorObject, picture);
    m_strCurrentCursor = picture;
}

void PageCursors::ShowDefault() { ShowPicture(m_strDefaultCursor); }

void PageCursors::ShowButton() { ShowPicture(m_strButtonCursor); }

void PageCursors::ShowRButton() { ShowPicture(!m_strRButtonCursor.IsEmpty() ? m_strRButtonCursor : m_strButtonCursor); }

void PageCursors::ShowRLButton() {
    ShowPicture(!m_strRLButtonCursor.IsEmpty()  ? m_strRLButtonCursor
                : !m_strRButtonCursor.IsEmpty() ? m_strRButtonCursor
                                                : m_strButtonCursor);
}

// The button picture comes before the right-button one here, unlike mode 3 of CreateDefault. With
// no focus picture, button "b" and right button "r", this shows "b" and mode 3 picks "r".
void PageCursors::ShowFocus() {
    ShowPicture(!m_strFocusCursor.IsEmpty()    ? m_strFocusCursor
                : !m_strButtonCursor.IsEmpty() ? m_strButtonCursor
                                               : m_strRButtonCursor);
}

void PageCursors::ShowWaiting() { ShowPicture(m_strWaitingCursor); }

// The returned handle is the one remembered here, not one asked from Windows, so a caller can pass
// it back to restore the page's cursor.
HICON PageCursors::SetWindowsCursor(HICON cursor) {
    HICON previous = m_hDefaultCursor;
    m_hDefaultCursor = cursor;
    ::SetCursor(cursor);
    return previous;
}

void PageCursors::SetByName(const char* name) {
    Project* project = m_pPage->GetProject();
    DynaCursor* cursor = project != nullptr ? project->GetCursor(name) : nullptr;
    if (cursor == nullptr) {
        QVDebugMonitor("VodororDLL_Page", "Cursor %s not found!", name != nullptr ? name : "");
        return;
    }
    Set(cursor);
}

// Null only forgets the page's declaration; the cursor on screen stays. The declaration in force
// this turn changes only through SetInForce.
void PageCursors::Set(DynaCursor* cursor) {
    m_pDynaCursor = cursor;
    if (cursor != nullptr) cursor->Activate(m_pPage, 0);
}

DynaCursor* PageCursors::OfScript(DynaPage* script) {
    // The page's own cursor, else the nearest super page's.
    for (DynaPage* page : page_scripts::ScriptChain(script)) {
        if (DynaCursor* cursor = page->GetDynaCursor()) return cursor;
    }
    return nullptr;
}
