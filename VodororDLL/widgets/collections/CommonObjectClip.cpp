/*
 * Shows a collection through a window. The window is a tiled object of its own, whose active
 * object serves as the children's clip when m_bClipChildren is set. Position and size asked of
 * this widget are the window's, while the base collection keeps the position of the content, which
 * may differ.
 */
#include "VodororDLL/widgets/collections/CommonObjectClip.h"

#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/widgets/layout/COLayout.h"
#include "VodororDLL/widgets/views/CommonObjectTiledObject.h"

CommonObjectClip::CommonObjectClip(CommonObjectEventManager* manager, int x, int y, int width, int height,
                                   bool clipChildren)
    : CommonObjectCollection(manager),
      m_pClipObject(new CommonObjectTiledObject(manager, 1, x, y, width, height, 0, 0, 0, 255)),
      m_lClipObjectID(m_pClipObject->GetID()),
      m_bClipChildren(clipChildren) {
    // The base version is named because the override would work from the existing distance between
    // window and content; here both start at (x, y).
    CommonObjectCollection::SetPos(x, y);
    SetViewWidth(width);
    SetViewHeight(height);
}

CommonObjectClip::~CommonObjectClip() {
    // The clip object is no child: it goes here, unless something else
    // deleted it already.
    if (CommonObjectBase::FindObjectByID(m_lClipObjectID) == m_pClipObject) delete m_pClipObject;
    m_pClipObject = nullptr;
}

bool CommonObjectClip::IsObjectType(int type) { return type == kClip; }

ICommonObject* CommonObjectClip::AddChild(ICommonObject* child, ICommonObject* after) {
    if (m_bClipChildren && child != nullptr) child->SetClipRect(GetClipAO());
    return CommonObjectCollection::AddChild(child, after);
}

// Sets the clip from the child's ID, for a child that did not come through AddChild; objects that
// are no CommonObject are passed over.
bool CommonObjectClip::OnChildAdded(LONG child) {
    if (m_bClipChildren) {
        CommonObjectBase* object = CommonObjectBase::FindObjectByID(child);
        if (CommonObject* widget = object != nullptr ? object->CastIfCommonObject() : nullptr) {
            widget->SetClipRect(GetClipAO());
        }
    }
    return CommonObjectCollection::OnChildAdded(child);
}

CommonObjectTiledObject* CommonObjectClip::GetClipObject() { return m_pClipObject; }

ActiveObject* CommonObjectClip::GetClipAO() {
    return m_pClipObject != nullptr ? m_pClipObject->GetActiveObject() : nullptr;
}

tagPOINT32 CommonObjectClip::GetPos() { return m_pClipObject->GetPos(); }
int CommonObjectClip::GetWidth() { return m_pClipObject->GetWidth(); }
int CommonObjectClip::GetHeight() { return m_pClipObject->GetHeight(); }
bool CommonObjectClip::HasFixedWidth() { return false; }
bool CommonObjectClip::HasFixedHeight() { return false; }

void CommonObjectClip::SetPos(int x, int y) {
    // Both positions are read before anything moves, to keep the distance between content and
    // window. With the window at (10, 10) and the content at (10, -40), SetPos(30, 10) puts the
    // content at (30, -40).
    const tagPOINT32 clip = GetPos();
    const tagPOINT32 content = CommonObjectCollection::GetPos();
    CommonObjectCollection::SetPos(x + content.x - clip.x, y + content.y - clip.y);
    m_pClipObject->SetPos(x, y);
}

void CommonObjectClip::SetWidth(int width) {
    if (width == GetWidth()) return;
    // The layout gets the new width as well as the window; SetClipWidth alone changes just the
    // window.
    if (COLayout* layout = GetLayout()) layout->SetWidth(width);
    SetClipWidth(width);
}

void CommonObjectClip::SetHeight(int height) {
    if (height == GetHeight()) return;
    if (COLayout* layout = GetLayout()) layout->SetHeight(height);
    SetClipHeight(height);
}

void CommonObjectClip::SetClipWidth(int width) { m_pClipObject->SetWidth(width); }
void CommonObjectClip::SetClipHeight(int height) { m_pClipObject->SetHeight(height); }

void CommonObjectClip::SetTransformMatrix(TransformMatrix* matrix) {
    // Window and content get the same matrix, or they would drift apart.
    m_pClipObject->SetTransformMatrix(matrix);
    CommonObjectCollection::SetTransformMatrix(matrix);
}

// A clip set from outside is ignored, so the children keep this window as theirs.
void CommonObjectClip::SetClipRect(ActiveObject*) {}
void CommonObjectClip::SetClipRect(CRect2*) {}

void CommonObjectClip::RedrawClip() {
    if (ActiveObject* object = GetClipAO()) object->Redraw();
}
