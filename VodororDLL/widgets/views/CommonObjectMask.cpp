/*
 * Puts an invisible button on the current page and directs the chosen kinds of events to this
 * widget's id. The constructor makes an empty picture as the hit area, hands it to a new page
 * button, then switches on dragging and events; those steps look the button up again, so it must
 * be installed first. Without a page no button is made. The widget owns the picture, which has to
 * outlive the button showing it.
 */
#include "VodororDLL/widgets/views/CommonObjectMask.h"

#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "VodororDLL/runtime/buttons/OnButtonWithClick.h"
#include "VodororDLL/runtime/matrices/TransformMatrix.h"
#include "VodororDLL/runtime/pages/Page.h"

CommonObjectMask::CommonObjectMask(CommonObjectEventManager* manager) : CommonObjectButton(manager) {}

CommonObjectMask::CommonObjectMask(CommonObjectEventManager* manager, short zOrder, bool draggable, bool clickEvents,
                                   bool mouseEvents, bool dragDropEvents, int x, int y, int width, int height,
                                   bool doubleClickEvents)
    : CommonObjectButton(manager), m_bDraggable(draggable) {
    Page* page = GetCurrentPage();
    if (page == nullptr) return;
    m_pHitPicture = new EmptyPicture(width, height, 0, 0);
    auto* button = new OnButtonWithClick(page, m_pHitPicture, zOrder, x, y);
    page->SetOnButton(button);
    InitButton(button);
    RequestKilledEvents(button);
    // These limits span the whole range of a short, the type EnableDrag casts them to. Being
    // called from a constructor, this class's own EnableDrag runs, not an override in a derived
    // class.
    if (draggable) EnableDrag(-32768, -32768, 32767, 32767);
    if (clickEvents) RequestClickEvents();
    if (mouseEvents) RequestMouseEvents();
    if (dragDropEvents) RequestDragNDropEvents();
    if (doubleClickEvents) RequestDoubleClickEvents();
}

CommonObjectMask::~CommonObjectMask() {
    // The button goes first: it shows the hit picture until then.
    CommonObjectButton::KillObject();
    delete m_pHitPicture;
}

// Null when there is no button or it is of another kind; the Request methods then return false.
OnButtonWithClick* CommonObjectMask::ClickButton() { return dynamic_cast<OnButtonWithClick*>(GetOnButton()); }

// Once the button is gone the widget answers to kEmpty alone; until then it passes for a plain
// button too.
bool CommonObjectMask::IsObjectType(int type) {
    if (GetOnButton() == nullptr) return type == kEmpty;
    return type == kMask || type == kButton;
}

bool CommonObjectMask::HasFixedWidth() { return false; }
bool CommonObjectMask::HasFixedHeight() { return false; }

// Reinit takes both sizes, so the other one is read back first: a 200 x 120 area set to width 220
// becomes 220 x 120.
void CommonObjectMask::SetWidth(int width) {
    if (m_pHitPicture != nullptr) m_pHitPicture->Reinit(width, m_pHitPicture->GetYSize(), 0, 0);
}

void CommonObjectMask::SetHeight(int height) {
    if (m_pHitPicture != nullptr) m_pHitPicture->Reinit(m_pHitPicture->GetXSize(), height, 0, 0);
}

bool CommonObjectMask::RequestClickEvents() {
    OnButtonWithClick* button = ClickButton();
    if (button == nullptr) return false;
    button->SetClickCallback(GetID());
    button->SetRClickCallback(GetID());
    return true;
}

bool CommonObjectMask::RequestMouseEvents() {
    OnButtonWithClick* button = ClickButton();
    if (button == nullptr) return false;
    button->SetMouseCallback(GetID());
    return true;
}

bool CommonObjectMask::RequestDoubleClickEvents() {
    OnButtonWithClick* button = ClickButton();
    if (button == nullptr) return false;
    button->SetDoubleClickCallback(GetID());
    button->SetDoubleRClickCallback(GetID());
    return true;
}

bool CommonObjectMask::RequestDragNDropEvents() {
    OnButtonWithClick* button = ClickButton();
    if (button == nullptr) return false;
    button->SetDnDCallback(GetID());
    return true;
}

void CommonObjectMask::SetKeepIn(bool keepIn) {
    if (m_pHitPicture != nullptr) m_pHitPicture->SetKeepIn(keepIn);
}

// The flag is fixed at construction; a later EnableDrag does not change this answer.
bool CommonObjectMask::IsDragable() { return GetOnButton() != nullptr && m_bDraggable; }

// Limits must fit a short. One matrix is shared by the drag data, the page and the widget's
// object, which is how a drag shifts what is drawn.
void CommonObjectMask::EnableDrag(int minX, int minY, int maxX, int maxY) {
    Page* page = GetCurrentPage();
    OnButton* button = GetOnButton();
    if (page == nullptr || button == nullptr) return;
    auto* matrix = new TransformMatrix(0, 0);
    button->SetDragData(new OnButton::DragData(matrix, static_cast<short>(minX), static_cast<short>(minY),
                                               static_cast<short>(maxX), static_cast<short>(maxY),
                                               OnButton::DragData::kNoScreenLimit));
    page->AddTransformMatrix(matrix);
    m_pDragMatrix = matrix;
    SetTransformMatrix(matrix);
}

EmptyPicture* CommonObjectMask::GetEmptyPicture() { return m_pHitPicture; }

// Null until EnableDrag has run with both a page and a button.
TransformMatrix* CommonObjectMask::GetTransformMatrix() { return m_pDragMatrix; }
