/*
 * Supplies the shared widget behaviour: it decodes events into handler calls and sends reports
 * towards the parent collections. HandleEvent is the hub. An own event reaches a handler that by
 * default calls Notify with the matching child message; a child report goes first to its OnChild
 * handler and, if that declines, on through Notify. Subclasses change behaviour by overriding
 * handlers, whose bool result decides in the child cases whether the report stops. The remaining
 * methods are defaults that do nothing, or log an error when a container operation reaches a plain
 * widget.
 */
#include "VodororDLL/widgets/base/CommonObject.h"

#include "Platform/qvimage/DebugMonitor.h"
#include "Sources/SystemHelpers.h"
#include "VodororDLL/pictures/base/RectWithZOrder.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"

namespace {

// Request and Unrequest must use the same name, or a widget would stay registered after
// UnrequestBroadcasts.
constexpr const char* kBroadcastDispatcher = "Broadcast";

void CollectionFunctionOnObject() {
    QVDebugMonitor("CommonObjectPrimitives", "ERROR: Collection-Function called on Object!!!");
}

// Writing 0 through the effect pointer tells the drag source that the drop is not accepted.
// Reports without data or without an effect pointer are left alone.
void RefuseDrop(ICommonObject::DnDData* data) {
    if (data != nullptr && data->effect != nullptr) *data->effect = 0;
}

}  // namespace

CommonObject::CommonObject(CommonObjectEventManager* manager) { m_pManager = manager; }

// Leaving the parent's list here keeps the parent from holding a pointer to a destroyed widget.
// The subclass parts are already gone at this point, so virtual calls made on this widget during
// ExportChild reach the versions of this class or its bases, not a subclass override.
CommonObject::~CommonObject() {
    if (ICommonObjectCollection* parent = GetParent()) parent->ExportChild(this);
}

CommonObject* CommonObject::CastIfCommonObject() { return this; }

Page* CommonObject::GetCurrentPage() { return m_pManager != nullptr ? m_pManager->GetPage() : nullptr; }

// Forwards to the virtual coordinate form, so a subclass that overrides SetPos(int, int) serves
// both.
void CommonObject::SetPos(tagPOINT32 pos) { SetPos(pos.x, pos.y); }
void CommonObject::SetPos(int, int) {}
// The fixed sizes match the empty SetWidth and SetHeight below. A widget kind that can be resized
// has to override both the question and the setter.
bool CommonObject::HasFixedWidth() { return true; }
bool CommonObject::HasFixedHeight() { return true; }
void CommonObject::SetWidth(int) {}
void CommonObject::SetHeight(int) {}
void CommonObject::SetCycle(int) {}

void CommonObject::Hide() {
    CRect2 empty(0, 0, -1, -1);
    SetClipRect(&empty);
}

void CommonObject::Unhide() {
    // The cast selects the ActiveObject overload; a bare nullptr would fit more than one pointer
    // type. The clip goes first, so whoever receives the report finds the widget unclipped.
    SetClipRect(static_cast<ActiveObject*>(nullptr));
    Notify(kChildAdded, GetID());
}

ICommonObject* CommonObject::GetSibling() { return m_pSibling; }

// Steps over siblings of type kEmpty, so a loop over living children does not see them. The walk
// needs a null-terminated sibling chain.
ICommonObject* CommonObject::GetNextLivingSibling() {
    ICommonObject* sibling = GetSibling();
    while (sibling != nullptr && sibling->IsObjectType(kEmpty)) sibling = sibling->GetSibling();
    return sibling;
}

ICommonObject* CommonObject::GetChild() { return nullptr; }
ICommonObject* CommonObject::GetFirstLivingChild() { return nullptr; }
bool CommonObject::RequestPosChangedEvents() { return false; }
bool CommonObject::RequestKilledEvents(OnButton*) { return false; }
bool CommonObject::RequestKilledEvents(ActiveObject*) { return false; }
bool CommonObject::RequestClickEvents() { return false; }
bool CommonObject::RequestMouseMoveEvents() { return false; }
bool CommonObject::RequestDragNDropEvents() { return false; }

bool CommonObject::RequestBroadcasts() {
    Request(kBroadcastDispatcher);
    return true;
}

bool CommonObject::UnrequestBroadcasts() {
    Unrequest(kBroadcastDispatcher);
    return true;
}

void CommonObject::Arrange() {}
void CommonObject::ArrangeSelf() {}
void CommonObject::Recalc() {}
void CommonObject::Redraw() {}
void CommonObject::KillObject() {}
void CommonObject::ExportObject() {}
char* CommonObject::DumpSequence(bool, char*, int) { return nullptr; }

// Takes ownership of a hook made with new. After a refusal the caller's pointer is dangling, so
// callers must go on with the returned pointer and not their own.
COHook* CommonObject::AddHook(COHook* hook) {
    if (hook == nullptr) return nullptr;
    if (!hook->Init(this)) {
        delete hook;
        return nullptr;
    }
    return AttachHook(hook);
}

// Without a manager or a page the request is dropped silently.
void CommonObject::SetMaxWait(DWORD milliseconds) {
    if (Page* page = GetCurrentPage()) page->SetMaxWait(milliseconds);
}

// From here to FindChildByName, real collections must override: these versions log the error and
// return a neutral value, so a mistaken call changes no state.
ICommonObject* CommonObject::AddChild(ICommonObject*, ICommonObject*) {
    CollectionFunctionOnObject();
    return nullptr;
}

void CommonObject::AddObject(ICommonObject*) { CollectionFunctionOnObject(); }
void CommonObject::AddObjectAtPosition(ICommonObject*, int, int) { CollectionFunctionOnObject(); }

bool CommonObject::KillChild(ICommonObject*) {
    CollectionFunctionOnObject();
    return true;
}

ICommonObject* CommonObject::ExportChild(ICommonObject*) {
    CollectionFunctionOnObject();
    return nullptr;
}

void CommonObject::GroupCollection(const char*) { CollectionFunctionOnObject(); }
void CommonObject::GroupCollection(TransformMatrix*) { CollectionFunctionOnObject(); }
void CommonObject::SetLayout(COLayout*) { CollectionFunctionOnObject(); }

tagPOINT32 CommonObject::GetGroupOffset() {
    CollectionFunctionOnObject();
    return {};
}

ICommonObject* CommonObject::FindChildByName(const char*) {
    CollectionFunctionOnObject();
    return nullptr;
}

bool CommonObject::OnChildArranged(LONG) { return false; }

// Own events return directly. Many of them answer true whatever the handler says, while mouse
// down, mouse up and the drag events pass the handler's answer back. Most child reports store the
// answer in `taken` and leave the switch, so that the last line can send them on.
bool CommonObject::HandleEvent(COEvent* event) {
    const int x = event->GetX();
    const int y = event->GetY();
    const LONG child = event->sender;
    // Read before the message is known, and meaningful just for drag and drop messages. The
    // pointer must not be used in other cases: for kBeginDrag the same data is a Page.
    auto* dnd = static_cast<DnDData*>(event->GetData());
    bool taken = false;
    switch (event->message) {
        case kKilled: OnKilled(); return true;
        case kClicked: OnClicked(x, y); return true;
        case kMouseMoveIn: OnMouseMoveIn(x, y); return true;
        case kMouseMoveOut: OnMouseMoveOut(x, y); return true;
        case kMouseDown: return OnMouseDown(x, y);
        case kMouseRDown: return OnMouseRDown(x, y);
        case kMouseUp: return OnMouseUp(x, y);
        case kMouseRUp: return OnMouseRUp(x, y);
        case kDrag: return OnDrag(dnd);
        case kDrop: return OnDrop(dnd);
        case kBeginDrag: return OnBeginDrag(static_cast<Page*>(event->GetData()));
        case kArrange: Arrange(); return true;
        case kRClicked: OnRClicked(x, y); return true;
        case kDoubleClicked: OnDoubleClicked(x, y); return true;
        case kDoubleRClicked: OnDoubleRClicked(x, y); return true;
        case CO_MSG_POSCHANGED: OnPosChanged(x, y); return true;
        case CO_MSG_IDLE: OnIdle(static_cast<DWORD>(event->data)); return true;
        case kChildPosChanged: taken = OnChildPosChanged(child, x, y); break;
        case kChildKilled: taken = OnChildKilled(child); break;
        case kChildClicked: taken = OnChildClicked(child, x, y); break;
        case kChildMouseMoveIn: taken = OnChildMouseMoveIn(child, x, y); break;
        case kChildMouseMoveOut: taken = OnChildMouseMoveOut(child, x, y); break;
        case kChildMouseDown: taken = OnChildMouseDown(child, x, y); break;
        case kChildMouseRDown: taken = OnChildMouseRDown(child, x, y); break;
        case kChildMouseUp: taken = OnChildMouseUp(child, x, y); break;
        case kChildMouseRUp: taken = OnChildMouseRUp(child, x, y); break;
        // These handlers pass the report up themselves; passing it again
        // would repeat it at every level above.
        case kChildDrag: return OnChildDrag(dnd);
        case kChildDrop: return OnChildDrop(dnd);
        // The child id comes from the data word and not from the sender, because OnBeginDrag puts
        // its GetID() there. kChildAdded below works the same way with the id sent by Unhide.
        case kChildBeginDrag: return OnChildBeginDrag(static_cast<LONG>(event->data));
        case kChildRClicked: taken = OnChildRClicked(child, x, y); break;
        case kChildAdded: taken = OnChildAdded(static_cast<LONG>(event->data)); break;
        case kChildDoubleClicked: taken = OnChildDoubleClicked(child, x, y); break;
        case kChildDoubleRClicked: taken = OnChildDoubleRClicked(child, x, y); break;
        default:
            // Both bounds belong to the range: an unhandled 0xDFFF leaves the switch and is
            // reported upward, while 0xE000 goes to the base class.
            if (event->message < kFirstReport || event->message > kLastReport) {
                return CommonObjectBase::HandleEvent(event);
            }
            break;
    }
    // A handler that took the report ends its journey, since Notify is then not called. Otherwise
    // the same event is passed on, and the result tells whether someone above took it.
    return taken || Notify(event);
}

// The casts to short match the two signed 16-bit halves that receivers decode. Coordinates must
// lie within -32768 to 32767; 40000 would arrive as -25536.
bool CommonObject::OnPosChanged(int x, int y) { return Notify(kChildPosChanged, short(x), short(y)); }
bool CommonObject::OnDoubleClicked(int x, int y) { return Notify(kChildDoubleClicked, short(x), short(y)); }
bool CommonObject::OnDoubleRClicked(int x, int y) { return Notify(kChildDoubleRClicked, short(x), short(y)); }
bool CommonObject::OnClicked(int x, int y) { return Notify(kChildClicked, short(x), short(y)); }
bool CommonObject::OnRClicked(int x, int y) { return Notify(kChildRClicked, short(x), short(y)); }
bool CommonObject::OnMouseMoveIn(int x, int y) { return Notify(kChildMouseMoveIn, short(x), short(y)); }
bool CommonObject::OnMouseMoveOut(int x, int y) { return Notify(kChildMouseMoveOut, short(x), short(y)); }
bool CommonObject::OnMouseDown(int x, int y) { return Notify(kChildMouseDown, short(x), short(y)); }
bool CommonObject::OnMouseRDown(int x, int y) { return Notify(kChildMouseRDown, short(x), short(y)); }
bool CommonObject::OnMouseUp(int x, int y) { return Notify(kChildMouseUp, short(x), short(y)); }
bool CommonObject::OnMouseRUp(int x, int y) { return Notify(kChildMouseRUp, short(x), short(y)); }
// The pointer itself travels upward, not a copy of the data, so a handler above can set the effect
// the drag source sees. The structure must stay alive until Notify returns.
bool CommonObject::OnDrag(DnDData* data) { return Notify(kChildDrag, static_cast<void*>(data)); }
bool CommonObject::OnDrop(DnDData* data) { return Notify(kChildDrop, static_cast<void*>(data)); }
bool CommonObject::OnBeginDrag(Page*) { return Notify(kChildBeginDrag, GetID()); }

// These defaults decline, which makes HandleEvent pass the event to Notify. An override returns
// true to keep the report from the levels above.
bool CommonObject::OnChildPosChanged(LONG, int, int) { return false; }
bool CommonObject::OnChildKilled(LONG) { return false; }
bool CommonObject::OnChildAdded(LONG) { return false; }
bool CommonObject::OnChildDoubleClicked(LONG, int, int) { return false; }
bool CommonObject::OnChildDoubleRClicked(LONG, int, int) { return false; }
bool CommonObject::OnChildClicked(LONG, int, int) { return false; }
bool CommonObject::OnChildRClicked(LONG, int, int) { return false; }
bool CommonObject::OnChildMouseMoveIn(LONG, int, int) { return false; }
bool CommonObject::OnChildMouseMoveOut(LONG, int, int) { return false; }
bool CommonObject::OnChildMouseDown(LONG, int, int) { return false; }
bool CommonObject::OnChildMouseRDown(LONG, int, int) { return false; }
bool CommonObject::OnChildMouseUp(LONG, int, int) { return false; }
bool CommonObject::OnChildMouseRUp(LONG, int, int) { return false; }
// Sends the received id and not GetID(), so collections further up still learn which widget the
// drag began on.
bool CommonObject::OnChildBeginDrag(LONG child) { return Notify(kChildBeginDrag, child); }

// Answers true even after a refusal. Where that answer travels back down through Notify, the
// widgets below count the report as taken and do not refuse it again.
bool CommonObject::OnChildDrag(DnDData* data) {
    if (!Notify(kChildDrag, static_cast<void*>(data))) RefuseDrop(data);
    return true;
}

// Works like OnChildDrag, with a message box for the user. The effect is cleared after the
// VuzMessageBox call returns, so `data` must remain valid that long.
bool CommonObject::OnChildDrop(DnDData* data) {
    if (!Notify(kChildDrop, static_cast<void*>(data))) {
        VuzMessageBox(
            "Ooops, someone droped something on me,\nbut has forgotten to inherit an OnChildDrop()-Handler.\n"
            "Do not drop on CommonObjectMasks any more!",
            0 /*MB_OK*/);
        RefuseDrop(data);
    }
    return true;
}
