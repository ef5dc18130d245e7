/*
 * Turns what happens to a button into event-manager messages for object ids, one id per kind of
 * event. Presses and cancelled clicks notify the mouse target and then run the OnButton code as
 * well, while clicks and mouse in or out run the OnButton code only if no id is set for them. A
 * drag begins by way of a sequence: SetDnDCallback builds it, GetBeginDragSeq hands it to
 * OnButton, and running it calls staticSeqCallback. SetSender must come before SetDnDCallback,
 * which copies the sender.
 */
#include "VodororDLL/runtime/buttons/OnButtonWithClick.h"

#include "VodororDLL/runtime/conditions/CallbackSeq.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"

namespace {
// Event-manager messages of the widget buttons.
enum : UINT {
    kClickMessage = 4,
    kMouseInMessage = 5,
    kMouseOutMessage = 6,
    kDownMessage = 7,
    kRDownMessage = 8,
    kUpMessage = 9,
    kRUpMessage = 10,
    kDragOverMessage = 11,
    kDropMessage = 12,
    kBeginDragMessage = 13,
    kRClickMessage = 15,
    kDoubleClickMessage = 16,
    kDoubleRClickMessage = 17,
};
}  // namespace

OnButtonWithClick::OnButtonWithClick(Page* page, Picture* picture, short zOrder, int x, int y)
    : OnButton(page, x, y, zOrder, nullptr, nullptr, nullptr, nullptr, picture, nullptr, nullptr, nullptr, nullptr,
               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, true) {}

OnButtonWithClick::~OnButtonWithClick() {
    delete m_pBeginDragSeq;
    m_pBeginDragSeq = nullptr;
}

// The mask keeps the sign bits of a negative x out of the upper half: x = -1 and y = 5 pack to
// 0x0005FFFF.
void* OnButtonWithClick::PackedMouse() {
    POINT mouse{0, 0};
    if (m_pPage != nullptr) m_pPage->GetMousePos(&mouse);
    const uint32_t packed = (static_cast<uint32_t>(mouse.y) << 16) | (static_cast<uint32_t>(mouse.x) & 0xFFFFu);
    return reinterpret_cast<void*>(static_cast<uintptr_t>(packed));
}

LONG OnButtonWithClick::Send(LONG target, UINT message, void* data) {
    // Lets the callers below send without first testing whether an id is set.
    if (target == 0) return 0;
    return CommonObjectEventManager::staticSendEvent(m_lSender != 0 ? m_lSender : target, target, message, data, 0, 0);
}

LONG OnButtonWithClick::Send(LONG target, UINT message) { return Send(target, message, PackedMouse()); }

// The target hears of the press before OnButton acts on it.
void OnButtonWithClick::Down() {
    Send(m_lMouseTarget, kDownMessage);
    OnButton::Down();
}

void OnButtonWithClick::RDown() {
    Send(m_lMouseTarget, kRDownMessage);
    OnButton::RDown();
}

void OnButtonWithClick::CancelClick() {
    Send(m_lMouseTarget, kUpMessage);
    OnButton::CancelClick();
}

void OnButtonWithClick::CancelRClick() {
    Send(m_lMouseTarget, kRUpMessage);
    OnButton::CancelRClick();
}

// The up message goes out before the click and whether or not a click target is set. CancelClick
// sends it too, so the mouse target sees the end of a press either way.
void OnButtonWithClick::Click() {
    Send(m_lMouseTarget, kUpMessage);
    if (m_lClickTarget != 0) {
        Send(m_lClickTarget, kClickMessage);
    } else {
        OnButton::Click();
    }
}

void OnButtonWithClick::RClick() {
    Send(m_lMouseTarget, kRUpMessage);
    if (m_lRClickTarget != 0) {
        Send(m_lRClickTarget, kRClickMessage);
    } else {
        OnButton::RClick();
    }
}

// The second press is still reported as a down, so that the mouse target can match it with the up
// that follows. OnButton::Down is not run for it.
void OnButtonWithClick::DoubleClick() {
    Send(m_lMouseTarget, kDownMessage);
    Send(m_lDoubleClickTarget, kDoubleClickMessage);
}

void OnButtonWithClick::DoubleRClick() {
    Send(m_lMouseTarget, kRDownMessage);
    Send(m_lDoubleRClickTarget, kDoubleRClickMessage);
}

void OnButtonWithClick::CallIntoFunc() {
    if (m_lMouseTarget != 0) {
        Send(m_lMouseTarget, kMouseInMessage);
    } else {
        OnButton::CallIntoFunc();
    }
}

void OnButtonWithClick::CallOutofFunc() {
    if (m_lMouseTarget != 0) {
        Send(m_lMouseTarget, kMouseOutMessage);
    } else {
        OnButton::CallOutofFunc();
    }
}

void OnButtonWithClick::DownOrDoubleClick() {
    // Without a double-click target IsSecondPress is not even asked, and a quick second press
    // counts as an ordinary one.
    if (m_lDoubleClickTarget != 0 && IsSecondPress(false)) {
        DoubleClick();
    } else {
        Down();
    }
}

void OnButtonWithClick::RDownOrDoubleRClick() {
    if (m_lDoubleRClickTarget != 0 && IsSecondPress(true)) {
        DoubleRClick();
    } else {
        RDown();
    }
}

DynaSeq* OnButtonWithClick::GetBeginDragSeq() { return m_pBeginDragSeq; }

// An id of 0 leaves no sequence, so this button then offers none for a drag.
void OnButtonWithClick::SetDnDCallback(LONG id) {
    delete m_pBeginDragSeq;
    m_pBeginDragSeq = nullptr;
    m_lDnDTarget = id;
    if (id != 0) {
        // The sequence holds the address of this member, so the pair has to live as long as the
        // sequence does; the destructor deletes the sequence before the members go. A later
        // SetSender changes the other events but not this pair.
        m_DnDPair = SenderAndTarget{m_lSender, id};
        m_pBeginDragSeq =
            new CallbackSeq(&OnButtonWithClick::staticSeqCallback, reinterpret_cast<intptr_t>(&m_DnDPair));
    }
}

void OnButtonWithClick::staticSeqCallback(Page* page, DynaSeq::SeqKind kind, intptr_t pair) {
    if (kind != DynaSeq::kDrag) return;
    const auto* ids = reinterpret_cast<const SenderAndTarget*>(pair);
    CommonObjectEventManager::staticSendEvent(ids->sender != 0 ? ids->sender : ids->target, ids->target,
                                              kBeginDragMessage, page, 0, 0);
}

int OnButtonWithClick::ExecCheckDragDropFunc(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) {
    if (m_lDnDTarget == 0) return OnButton::ExecCheckDragDropFunc(data, keyState, point, effect);
    // The record lives on the stack, so the target may use it only during the call. It sets the
    // drop effect through the pointer inside, and its return value becomes the result here.
    DragDropEventData record{data, keyState, point.x, point.y, effect, m_lDnDTarget};
    return Send(m_lDnDTarget, kDragOverMessage, &record);
}

int OnButtonWithClick::ExecDoDragDropFunc(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) {
    if (m_lDnDTarget == 0) return OnButton::ExecDoDragDropFunc(data, keyState, point, effect);
    DragDropEventData record{data, keyState, point.x, point.y, effect, m_lDnDTarget};
    return Send(m_lDnDTarget, kDropMessage, &record);
}
