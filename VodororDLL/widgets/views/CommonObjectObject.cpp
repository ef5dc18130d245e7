/*
 * Ties a widget to one active object and passes position, size, clipping and z-order through to
 * it. Callbacks carry the widget's id as context and must be withdrawn before the widget lets go
 * of its object. Position, size and picture calls go through the virtual GetActiveObject, so a
 * derived widget can supply another object, while killing, exporting and z-order work on
 * m_pActiveObject itself. Callers see the picture's top-left corner; the object's own position
 * differs from it by the hot spot.
 */
#include "VodororDLL/widgets/views/CommonObjectObject.h"

#include <cstring>

#include "Sources/TraceLog.h"
#include "VodororDLL/pictures/base/Picture.h"
#include "VodororDLL/runtime/Sequence.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/ObjectFunctions.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"

CommonObjectObject::CommonObjectObject(CommonObjectEventManager* manager) : CommonObject(manager) {}

CommonObjectObject::CommonObjectObject(CommonObjectEventManager* manager, WyString name) : CommonObject(manager) {
    Page* page = GetCurrentPage();
    if (name.IsEmpty() || page == nullptr) return;
    // The name is kept just when the page was asked for it; KillObject reads an empty name as an
    // object the page does not know by name.
    m_Name = name;
    m_pActiveObject = page->Object(name);
    if (m_pActiveObject != nullptr) RequestKilledEvents(m_pActiveObject);
}

CommonObjectObject::CommonObjectObject(CommonObjectEventManager* manager, int zOrder, Picture* picture)
    : CommonObject(manager) {
    Page* page = GetCurrentPage();
    if (page == nullptr || page->GetProject() == nullptr) return;
    auto* object = new ActiveObject(page->GetScreen(), static_cast<short>(zOrder));
    object->SetSequence(new FixedSequence(picture, object));
    object->MoveTo(CPoint32(0, 0), 0);
    m_pActiveObject = object;
    RequestKilledEvents(object);
}

CommonObjectObject::CommonObjectObject(CommonObjectEventManager* manager, ActiveObject* object)
    : CommonObject(manager) {
    InitObject(object);
}

// A destructor does not reach overrides in derived classes. A class whose object must go before
// its own members, such as CommonObjectPicture, therefore kills it in its own destructor.
CommonObjectObject::~CommonObjectObject() { CommonObjectObject::KillObject(); }

// The context is a number in pointer form and is not to be dereferenced. Setting and clearing a
// callback both build it here, so the two values match.
void* CommonObjectObject::IdContext() { return reinterpret_cast<void*>(static_cast<intptr_t>(GetID())); }

// Passes on the id with a null button; neither the dying object nor its page entry reaches the
// manager.
void CommonObjectObject::staticObjectKilled(void* context, ActiveObject*, bool, ActiveObject::PageIterator) {
    CommonObjectEventManager::staticKillCallback(context, static_cast<OnButton*>(nullptr));
}

// Needs a non-null m_pActiveObject; both callers check it. The position callback is cleared just
// when this widget set it, so that one registered by somebody else survives.
void CommonObjectObject::ClearCallbacks() {
    m_pActiveObject->ClearKillCallback(&staticObjectKilled, IdContext());
    if (m_bPosEvents) m_pActiveObject->SetPoschangeCallback(nullptr, nullptr);
    m_bPosEvents = false;
}

void CommonObjectObject::KillObject() {
    ActiveObject* object = m_pActiveObject;
    if (object == nullptr) return;
    // The widget lets go first, so that the object's death does not come
    // back to it as a report.
    ClearCallbacks();
    m_pActiveObject = nullptr;
    Page* page = GetCurrentPage();
    if (m_Name.IsEmpty()) {
        VodororKillActObj(object);
    } else if (page != nullptr) {
        // The name may by now belong to a different object, and removing by name would then take
        // away the wrong one.
        if (page->GetAO(m_Name) == object)
            page->RemoveObject(m_Name);
        else
            VodororKillActObj(object);
    }
}

// The object lives on without callbacks to this widget. With the pointer null, a later KillObject,
// including the one in the destructor, returns at once.
void CommonObjectObject::ExportObject() {
    if (m_pActiveObject != nullptr) ClearCallbacks();
    m_pActiveObject = nullptr;
}

bool CommonObjectObject::IsObjectType(int type) {
    if (m_pActiveObject == nullptr) return type == kEmpty;
    return type == kObject;
}

Picture* CommonObjectObject::ShownPicture() {
    ActiveObject* const object = GetActiveObject();
    if (object == nullptr) return nullptr;
    if (Picture* current = object->GetCurrentPic()) return current;
    Sequence* sequence = object->GetSequence();
    return sequence != nullptr ? sequence->PicAt(animTimeGetTime(), 0) : nullptr;
}

// With a next position of (110, 70) and a hot spot of (10, 20) the answer is (100, 50).
tagPOINT32 CommonObjectObject::GetPos() {
    ActiveObject* const object = GetActiveObject();
    if (object == nullptr) return {0, 0};
    const CPoint32 next = object->GetNextPosition(0);
    const Picture* picture = ShownPicture();
    if (picture == nullptr) return {next.x, next.y};
    return {next.x - picture->GetHotX(), next.y - picture->GetHotY()};
}

void CommonObjectObject::SetPos(int x, int y) {
    ActiveObject* const object = GetActiveObject();
    if (object == nullptr) return;
    const Picture* picture = ShownPicture();
    const CPoint32 target(x + (picture != nullptr ? picture->GetHotX() : 0),
                          y + (picture != nullptr ? picture->GetHotY() : 0));
    object->MoveTo(target, 0);
    const CPoint32 next = object->GetNextPosition(1);
    // Makes up for the path's own step. If the target is x = 110 and the next position comes out
    // as 113, the object is moved to 2 * 110 - 113 = 107, and the same step of 3 then lands on
    // 110.
    if (next.x != target.x || next.y != target.y)
        object->MoveTo(CPoint32(2 * target.x - next.x, 2 * target.y - next.y), 0);
}

int CommonObjectObject::GetWidth() {
    const Picture* picture = ShownPicture();
    return picture != nullptr ? picture->GetXSize() : 0;
}

int CommonObjectObject::GetHeight() {
    const Picture* picture = ShownPicture();
    return picture != nullptr ? picture->GetYSize() : 0;
}

void CommonObjectObject::SetTransformMatrix(TransformMatrix* matrix) {
    if (m_pActiveObject != nullptr) m_pActiveObject->SetTransformMatrix(matrix);
}

void CommonObjectObject::SetClipRect(ActiveObject* clip) {
    ActiveObject* const object = GetActiveObject();
    if (object != nullptr && clip != object) object->SetClipRect(clip);
}

void CommonObjectObject::SetClipRect(CRect2* clip) {
    ActiveObject* const object = GetActiveObject();
    if (object != nullptr) object->SetClipRect(clip);
}

// Returns the new z-order, which is cut to a short, so the sum has to stay within that range.
int CommonObjectObject::AddZOrder(int delta) {
    if (m_pActiveObject == nullptr) return kNoZOrder;
    const short z = static_cast<short>(m_pActiveObject->GetZOrder() + delta);
    m_pActiveObject->ChangeZOrder(z);
    return z;
}

void CommonObjectObject::SetZOrder(int zOrder) {
    if (m_pActiveObject != nullptr) m_pActiveObject->ChangeZOrder(static_cast<short>(zOrder));
}

int CommonObjectObject::GetZOrder() { return m_pActiveObject != nullptr ? m_pActiveObject->GetZOrder() : kNoZOrder; }

bool CommonObjectObject::RequestPosChangedEvents() {
    // The widget's object: its own, or a button widget's page button's.
    ActiveObject* object = GetActiveObject();
    if (object == nullptr) return false;
    object->SetPoschangeCallback(&CommonObjectEventManager::staticPosChangeCallback, IdContext());
    // A button widget's object is not noted here, since ClearCallbacks works on m_pActiveObject
    // alone.
    if (object == m_pActiveObject) m_bPosEvents = true;
    return true;
}

// Registers on the object passed in, which need not be the widget's own.
bool CommonObjectObject::RequestKilledEvents(ActiveObject* object) {
    if (object == nullptr) return false;
    object->SetKillCallback(&staticObjectKilled, IdContext());
    return true;
}

void CommonObjectObject::Redraw() {
    ActiveObject* const object = GetActiveObject();
    if (object != nullptr) object->Redraw();
}

// If the project yields no picture, the present sequence stays. The object is not moved, so a
// picture with another hot spot changes what GetPos returns.
void CommonObjectObject::SetPicture(const char* pictureName) {
    ActiveObject* const object = GetActiveObject();
    Page* page = GetCurrentPage();
    if (page == nullptr || object == nullptr || page->GetProject() == nullptr) return;
    Picture* picture = page->GetProject()->Pic(pictureName, page->GetScreen());
    if (picture != nullptr) object->SetSequence(new FixedSequence(picture, object));
}

bool CommonObjectObject::HasName(const char* name) { return name != nullptr && std::strcmp(name, m_Name) == 0; }

WyString CommonObjectObject::GetName() { return m_Name; }

void CommonObjectObject::SetMirrorMode(bool mirrored) {
    ActiveObject* const object = GetActiveObject();
    if (object != nullptr) object->SetMirrorMode(mirrored ? 1 : 0);
}

ActiveObject* CommonObjectObject::GetActiveObject() { return m_pActiveObject; }

// The name also steers KillObject: an unnamed object is killed directly, a named one is first
// looked up on the page.
int CommonObjectObject::SetName(const char* name) {
    m_Name = name != nullptr ? name : "";
    return 1;
}

// Call it on a widget that holds no object yet: a previous one would be neither killed nor
// stripped of its callbacks.
void CommonObjectObject::InitObject(ActiveObject* object) {
    m_pActiveObject = object;
    RequestKilledEvents(object);
}
