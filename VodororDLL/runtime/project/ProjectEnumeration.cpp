// The cursors through which the authoring tools list a project's pages,
// base objects, pictures, frame controls and sequence nodes (authoring build
// only).  Each cursor lives in the project; a call after the end answers
// null and clears it, so that the next call starts over.  A cursor asked
// about another list than the one it walks starts over on that list.
#include "Platform/mfc/Collections.h"
#include "VodororDLL/pictures/base/Picture.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "VodororDLL/runtime/sequences/FrameCtrl.h"
#include "VodororDLL/runtime/sequences/Node.h"
#include "VodororDLL/scripts/pages/DynaPage.h"

namespace {

// The base object loaded on the screen at the index counted from the end
// (0: the last) or from the start (1: the second); null when there is none.
BaseObject* LoadedBaseObject(LiveScreen* screen, bool last) {
    // A missing screen has no loaded object, so the callers get null and their cursor is put back
    // to its start.
    if (screen == nullptr) return nullptr;
    CObList* objects = screen->GetBaseObjects();
    if (last) return objects->IsEmpty() ? nullptr : static_cast<BaseObject*>(objects->GetTail());
    // Index 1 exists only from two objects on. With a single object loaded the answer is null, not
    // that object.
    if (objects->GetCount() < 2) return nullptr;
    return static_cast<BaseObject*>(objects->GetAt(objects->FindIndex(1)));
}

}  // namespace

// ---- Pages ----------------------------------------------------------------------

DynaPage* Project::GetNextPagePointer() {
    // A null position means either that no walk has begun or that the last page was just handed
    // out; m_bPageCursor tells the two apart. With pages A and B, the first call answers A, the
    // second answers B and leaves the position null, the third sees the flag set, clears it and
    // answers null, and the fourth begins at A again.
    if (m_NextPage == nullptr) {
        if (m_bPageCursor) {
            m_bPageCursor = false;
            return nullptr;
        }
        m_NextPage = m_Pages.GetHeadPosition();
        if (m_NextPage == nullptr) return nullptr;
    }
    m_bPageCursor = true;
    return static_cast<DynaPage*>(m_Pages.GetNext(m_NextPage));
}

// Shares its cursor with GetNextPagePointer, so mixed calls move one and the same walk on.
const char* Project::GetNextPage() {
    DynaPage* page = GetNextPagePointer();
    return page != nullptr ? page->GetPageName() : nullptr;
}

// ---- Base objects -----------------------------------------------------------------

BaseObject* Project::GetNextBaseObjectPointer() {
    // An iterator has no null value to test, so here the flag alone says whether m_NextBaseObject
    // may be used.
    if (!m_bBaseObjectCursor) {
        m_NextBaseObject = m_BaseObjects.begin();
        m_bBaseObjectCursor = true;
    }
    // Tested before the dereference below. An empty list reaches its end on the first call, which
    // also clears the flag.
    if (m_NextBaseObject == m_BaseObjects.end()) {
        m_bBaseObjectCursor = false;
        return nullptr;
    }
    return *m_NextBaseObject++;
}

// An object without a name also gives null here, although the cursor has moved on;
// GetNextBaseObjectPointer tells that case from the end.
const char* Project::GetNextBaseObject() {
    if (m_BaseObjects.empty()) return nullptr;
    BaseObject* object = GetNextBaseObjectPointer();
    return object != nullptr ? object->GetName() : nullptr;
}

// ---- Pictures ---------------------------------------------------------------------

const char* Project::GetNextPicture(BaseObject* object) {
    CObList* pictures = object != nullptr ? object->GetPictures() : nullptr;
    // The cursor is tied to the list, not to the object passed in. Asking with a null object
    // records a null list and thereby drops the walk in progress.
    if (pictures != m_pPictureCursorList) {
        m_pPictureCursorList = pictures;
        m_NextPicture = nullptr;
        m_bPictureCursor = false;
    }
    if (pictures == nullptr) return nullptr;
    if (m_NextPicture == nullptr) {
        if (m_bPictureCursor) {
            m_bPictureCursor = false;
            return nullptr;
        }
        m_NextPicture = pictures->GetHeadPosition();
        if (m_NextPicture == nullptr) return nullptr;
    }
    m_bPictureCursor = true;
    return static_cast<Picture*>(pictures->GetNext(m_NextPicture))->GetName();
}

// The base object is looked up afresh on each call, so when another one becomes the screen's last,
// the walk restarts on its pictures.
const char* Project::GetNextPicture(LiveScreen* screen) {
    return GetNextPicture(LoadedBaseObject(screen != nullptr ? screen : GetMainScreen(), true));
}

// ---- Frame controls -----------------------------------------------------------------

FrameCtrl* Project::GetNextFrameCtrlPointer(BaseObject* object) {
    // Works like the picture cursor but on fields of its own, so both walks can run side by side.
    CObList* frameCtrls = object != nullptr ? object->GetFrameCtrls() : nullptr;
    if (frameCtrls != m_pFrameCtrlCursorList) {
        m_pFrameCtrlCursorList = frameCtrls;
        m_NextFrameCtrl = nullptr;
        m_bFrameCtrlCursor = false;
    }
    if (frameCtrls == nullptr) return nullptr;
    if (m_NextFrameCtrl == nullptr) {
        if (m_bFrameCtrlCursor) {
            m_bFrameCtrlCursor = false;
            return nullptr;
        }
        m_NextFrameCtrl = frameCtrls->GetHeadPosition();
        if (m_NextFrameCtrl == nullptr) return nullptr;
    }
    m_bFrameCtrlCursor = true;
    return static_cast<FrameCtrl*>(frameCtrls->GetNext(m_NextFrameCtrl));
}

const char* Project::GetNextFrameCtrl(BaseObject* object) {
    FrameCtrl* frameCtrl = GetNextFrameCtrlPointer(object);
    if (frameCtrl == nullptr) return nullptr;
    // The answer points into m_EnumName, so the next call that finds a frame control replaces the
    // text; a caller that keeps it must copy it.
    m_EnumName = frameCtrl->GetName();
    return m_EnumName;
}

const char* Project::GetNextFrameCtrl(LiveScreen* screen) {
    return GetNextFrameCtrl(LoadedBaseObject(screen != nullptr ? screen : GetMainScreen(), false));
}

// ---- Sequence nodes -----------------------------------------------------------------

Node* Project::GetNextNode(FrameCtrl* frameCtrl) {
    if (frameCtrl != m_pNodeFrameCtrl) {
        m_pNodeFrameCtrl = frameCtrl;
        m_pCurrentNode = nullptr;
    }
    if (frameCtrl == nullptr) return nullptr;
    // Unlike the list cursors, which hold the next element, this one holds the node last handed
    // out; null means that the walk starts at direction 0.
    if (m_pCurrentNode == nullptr) {
        m_nNodeDirection = 0;
        m_pCurrentNode = frameCtrl->GetNode(0);
        return m_pCurrentNode;
    }
    Node* next = m_pCurrentNode->GetNextNode();
    while (next == nullptr) {
        // The loop relies on this call to move m_nNodeDirection on, because the next node is
        // fetched with it. Directions without a node are passed over, and a result above the last
        // direction ends the walk.
        if (frameCtrl->GetNextUniqueDirection(m_nNodeDirection) > FrameCtrl::kDirections - 1) {
            m_pCurrentNode = nullptr;
            return nullptr;
        }
        next = frameCtrl->GetNode(m_nNodeDirection);
    }
    m_pCurrentNode = next;
    return next;
}
