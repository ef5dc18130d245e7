/*
 * Ties a widget to a page button, which it finds by name, is given or creates, and then works
 * through m_pButton. While that pointer is null the widget is empty: queries give fallback values
 * and commands leave the page alone. KillObject has the page remove the button, whichever
 * constructor supplied it; ExportObject drops the pointer so that this no longer happens.
 * Auto-repeat takes two steps: a request stores a record in the additional data and asks for idle
 * events, then OnIdle posts the record's message while the button's state says it is held.
 */
#include "VodororDLL/widgets/buttons/CommonObjectButton.h"

#include <cstdio>
#include <cstring>

#include "Platform/qvimage/DebugMonitor.h"
#include "VodororDLL/pictures/base/RectWithZOrder.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/buttons/OnButtonWithClick.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"

namespace {
constexpr const char* kLeftTrigger = "bTrIn";
constexpr const char* kRightTrigger = "bRTrI";
}  // namespace

CommonObjectButton::CommonObjectButton(CommonObjectEventManager* manager) : CommonObjectObject(manager) {}

CommonObjectButton::CommonObjectButton(CommonObjectEventManager* manager, WyString name) : CommonObjectObject(manager) {
    Page* page = GetCurrentPage();
    const char* text = name;
    const char* bar = std::strchr(text, '|');
    // The first bar splits the text: "abc|xyz" gives the button name "abc" and the dump "xyz". The
    // dump is read before the lookup, so the widget has its data even when the page has no such
    // button.
    if (bar != nullptr) {
        ReadDumpedAdditionalData(bar + 1);
        const WyString buttonName(text, static_cast<int>(bar - text));
        m_pButton = page != nullptr ? page->Button(buttonName) : nullptr;
        // An unknown button leaves the name empty, and DumpSequence then returns null.
        SetName(m_pButton != nullptr ? static_cast<const char*>(buttonName) : "");
    } else if (page != nullptr) {
        m_pButton = page->Button(text);
        if (m_pButton != nullptr) SetName(text);
    }
    if (m_pButton != nullptr) RequestKilledEvents(m_pButton);
}

CommonObjectButton::CommonObjectButton(CommonObjectEventManager* manager, OnButton* button)
    : CommonObjectObject(manager) {
    InitButton(button);
    RequestKilledEvents(button);
}

CommonObjectButton::CommonObjectButton(CommonObjectEventManager* manager, int zOrder, Picture* inactive, Picture* focus,
                                       Picture* active, int x, int y)
    : CommonObjectObject(manager) {
    Page* page = GetCurrentPage();
    // Without a current page nothing is created and the widget stays empty.
    if (page == nullptr) return;
    auto* button = new OnButtonWithClick(page, inactive, static_cast<short>(zOrder), x, y);
    button->SetPictures(OnButton::Normal, nullptr, inactive, active, nullptr, nullptr, focus, nullptr);
    page->SetOnButton(button);
    InitButton(button);
    RequestKilledEvents(button);
}

// A repeated call is harmless: once KillObject has run, m_pButton is null and the next one returns
// at once.
CommonObjectButton::~CommonObjectButton() { CommonObjectButton::KillObject(); }

void CommonObjectButton::KillObject() {
    OnButton* button = m_pButton;
    if (button == nullptr) return;
    m_pButton = nullptr;
    // The widget lets go first, so that the button's death does not come
    // back to it as a report.
    button->ClearKillCallback(&CommonObjectEventManager::staticKillCallback,
                              reinterpret_cast<void*>(static_cast<intptr_t>(GetID())));
    if (Page* page = GetCurrentPage()) page->RemoveButton(button);
}

// Leaves the button on the page: with the pointer gone, neither KillObject nor the destructor
// removes it.
void CommonObjectButton::ExportObject() {
    m_pButton = nullptr;
    CommonObjectObject::ExportObject();
}

bool CommonObjectButton::IsObjectType(int type) {
    if (m_pButton == nullptr) return type == kEmpty;
    return type == kButton;
}

ActiveObject* CommonObjectButton::GetActiveObject() {
    return m_pButton != nullptr ? m_pButton->GetCurrentActObj() : nullptr;
}

void CommonObjectButton::SetDragData(short minX, short minY, short maxX, short maxY) {
    ActiveObject* object = GetActiveObject();
    if (object == nullptr) return;
    // The drag works on the matrix the active object has now, so a matrix set later is not the one
    // in this drag data. A non-null object also implies a non-null m_pButton.
    m_pButton->SetDragData(new OnButton::DragData(object->GetTransformMatrix(), minX, minY, maxX, maxY,
                                                  OnButton::DragData::kNoScreenLimit));
}

OnButton* CommonObjectButton::GetOnButton() { return m_pButton; }

// The fallback -1 matches none of the states tested below, so an empty widget answers false to all
// of them.
int CommonObjectButton::State() const { return m_pButton != nullptr ? m_pButton->GetState() : -1; }

bool CommonObjectButton::HasFocus() { return State() == 11; }
// States 9 and 10 stand for both mouse buttons: in state 9 IsActive and IsRActive are both true,
// in state 5 only IsActive, in state 7 only IsRActive.
bool CommonObjectButton::IsActive() { return State() == 5 || State() == 9; }
bool CommonObjectButton::WasActive() { return State() == 6 || State() == 10; }
bool CommonObjectButton::IsRActive() { return State() == 7 || State() == 9; }
bool CommonObjectButton::WasRActive() { return State() == 8 || State() == 10; }

bool CommonObjectButton::IsDragable() { return m_pButton != nullptr && m_pButton->HasDragGroup(); }
bool CommonObjectButton::IsRDragable() { return m_pButton != nullptr && m_pButton->HasRDragGroup(); }

// The constructors call this, and there an override in a derived class is not reached.
void CommonObjectButton::InitButton(OnButton* button) { m_pButton = button; }

bool CommonObjectButton::RequestKilledEvents(OnButton* button) {
    if (button == nullptr) return false;
    // The callback gets the widget's ID packed into the pointer argument, not the widget's
    // address, so it must not be dereferenced.
    button->SetKillCallback(&CommonObjectEventManager::staticKillCallback,
                            reinterpret_cast<void*>(static_cast<intptr_t>(GetID())));
    return true;
}

void CommonObjectButton::Hide() {
    CommonObject::Hide();
    if (m_pButton != nullptr) m_pButton->SetState(1);
}

void CommonObjectButton::Unhide() {
    CommonObject::Unhide();
    if (m_pButton != nullptr) m_pButton->SetState(4);
}

void CommonObjectButton::SetTransformMatrix(TransformMatrix* matrix) {
    if (ActiveObject* object = GetActiveObject()) object->SetTransformMatrix(matrix);
}

int CommonObjectButton::AddZOrder(int delta) {
    if (m_pButton == nullptr) return kNoZOrder;
    // The sum is narrowed to 16 bits before use, and the caller gets the narrowed value.
    const auto z = static_cast<short>(m_pButton->GetZOrder() + delta);
    if (Page* page = GetCurrentPage()) page->ChangeZOrderOfButtonTo(m_pButton, z);
    return z;
}

void CommonObjectButton::SetZOrder(int zOrder) {
    Page* page = GetCurrentPage();
    if (m_pButton != nullptr && page != nullptr) page->ChangeZOrderOfButtonTo(m_pButton, static_cast<short>(zOrder));
}

int CommonObjectButton::GetZOrder() { return m_pButton != nullptr ? m_pButton->GetZOrder() : kNoZOrder; }

bool CommonObjectButton::RequestTriggerEvents(LONG target, UINT message, LONG_PTR data, int firstDelay, int interval) {
    // The last field, nextTime, starts at 0, so the first idle pass that finds the button held
    // posts at once.
    TriggerRecord record{target, message, data, firstDelay, interval, 0};
    SetAdditionalData(kLeftTrigger, &record, sizeof record);
    RequestIdleEvents();
    return true;
}

bool CommonObjectButton::RequestRTriggerEvents(LONG target, UINT message, LONG_PTR data, int firstDelay, int interval) {
    TriggerRecord record{target, message, data, firstDelay, interval, 0};
    SetAdditionalData(kRightTrigger, &record, sizeof record);
    RequestIdleEvents();
    return true;
}

// Works on the stored record in place, so nextTime carries over from one idle pass to the next. A
// missing record, or one of another size, is ignored.
void CommonObjectButton::RunTrigger(const char* key, bool held, DWORD time, bool left) {
    LONG length = 0;
    auto* record = static_cast<TriggerRecord*>(GetAdditionalData(key, &length));
    if (record == nullptr || length != static_cast<LONG>(sizeof(TriggerRecord))) return;
    if (!held) {
        // Letting go resets the record, so the next press posts at once and waits firstDelay
        // again.
        record->nextTime = 0;
        return;
    }
    // The clock wraps: times compare by their signed difference.
    if (record->nextTime == 0 || static_cast<int32_t>(time - record->nextTime) >= 0) {
        const TriggerRecord fire = *record;
        // Repeats count from the due time, not from now, so a late pass does not shift the rhythm.
        // With firstDelay 400 and interval 100, a press at 1000 posts and sets 1400; a pass at
        // 1410 posts and sets 1500.
        record->nextTime = fire.nextTime == 0 ? time + fire.firstDelay : fire.nextTime + fire.interval;
        PostEvent(fire.target, fire.message, reinterpret_cast<void*>(fire.data), 0);
    }
    if (!left) return;
    // After a long gap the next time may still lie in the past, and the unsigned subtraction below
    // would turn that into a huge wait. Moving it up to now gives a wait of 0 and drops the
    // backlog: due 1500, pass at 1750, 1600 becomes 1750.
    if (static_cast<int32_t>(record->nextTime - time) < 0) record->nextTime = time;
    SetMaxWait(record->nextTime - time);
}

bool CommonObjectButton::OnIdle(DWORD time) {
    // Both records run in state 9, each on its own clock. Only the left one passes its remaining
    // time to SetMaxWait.
    RunTrigger(kLeftTrigger, IsActive(), time, true);
    RunTrigger(kRightTrigger, IsRActive(), time, false);
    return true;
}

char* CommonObjectButton::DumpSequence(bool withData, char* buffer, int bufferLength) {
    const WyString name = GetName();
    if (name.IsEmpty()) return nullptr;
    char* dumped = withData ? DumpAdditionalData() : nullptr;
    // The lone bar stands for "no data": its length of 1 fails the test further down, so the
    // command carries the name alone.
    const char* data = dumped != nullptr ? dumped : "|";
    const size_t dataLength = std::strlen(data);
    // The 256 spare bytes cover the fixed text of the command and its terminator, 21 bytes at
    // most. A caller's buffer must have the full amount: a six-letter name without data asks for 1
    // + 6 + 256 = 263.
    const size_t needed = dataLength + static_cast<size_t>(name.GetLength()) + 256;
    char* result = buffer;
    if (result == nullptr) {
        result = new char[needed];
    } else if (bufferLength < 0 || static_cast<size_t>(bufferLength) < needed) {
        QVDebugMonitor("CommonObjectPrimitives",
                       "SEVERE ERROR SEVERE ERROR SEVERE ERROR CommonObjectButton::DumpSequence() -- not enough "
                       "space for DUMP of %s",
                       static_cast<const char*>(name));
        // The dumped data is owned here and must be freed on this path as well as on the normal
        // one.
        delete[] dumped;
        return nullptr;
    }
    if (dataLength > 1)
        std::snprintf(result, needed, "Call(%%COBUTTON%%,\"%s|%s\")", static_cast<const char*>(name), data);
    else
        std::snprintf(result, needed, "Call(%%COBUTTON%%,\"%s\")", static_cast<const char*>(name));
    delete[] dumped;
    return result;
}
