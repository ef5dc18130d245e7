#pragma once
// A button whose events go to widget objects through the event manager
// instead of page member functions; the widget toolkit's buttons are built
// on it.  Each event is sent at once to the object id set for it, with the
// page's mouse position packed as y << 16 | (x & 0xFFFF) as its data.
#include <cstdint>

#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"

class CallbackSeq;

class OnButtonWithClick : public OnButton {
public:
    // The record a drag over (message 11) or a drop (message 12) carries.
    struct DragDropEventData {
        IDataObject* data;
        DWORD keyState;
        LONG x;
        LONG y;
        DWORD* effect;
        LONG target;
    };

    // An OnButton at (x, y) with only the inactive picture, no page
    // callbacks, keeping the page's cursor.
    OnButtonWithClick(Page* page, Picture* picture, short zOrder, int x, int y);
    ~OnButtonWithClick() override;

    void Down() override;
    void RDown() override;
    void Click() override;
    void RClick() override;
    void DoubleClick() override;
    void DoubleRClick() override;
    void CancelClick() override;
    void CancelRClick() override;
    void CallIntoFunc() override;
    void CallOutofFunc() override;
    void DownOrDoubleClick() override;
    void RDownOrDoubleRClick() override;
    DynaSeq* GetBeginDragSeq() override;
    int ExecDoDragDropFunc(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;
    int ExecCheckDragDropFunc(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;

    void SetSender(LONG id) { m_lSender = id; }
    void SetClickCallback(LONG id) { m_lClickTarget = id; }
    void SetRClickCallback(LONG id) { m_lRClickTarget = id; }
    void SetDoubleClickCallback(LONG id) { m_lDoubleClickTarget = id; }
    void SetDoubleRClickCallback(LONG id) { m_lDoubleRClickTarget = id; }
    void SetMouseCallback(LONG id) { m_lMouseTarget = id; }
    // Replaces the begin-drag sequence: with a non-zero id, one that tells
    // that object (from the current sender) that a drag begins.
    void SetDnDCallback(LONG id);
    // The begin-drag sequence's function: for a drag (kind 3) sends message
    // 13 with the page as data to the pair's target.
    static void staticSeqCallback(Page* page, DynaSeq::SeqKind kind, intptr_t pair);

private:
    struct SenderAndTarget {
        LONG sender = 0;
        LONG target = 0;
    };

    // Sends the message with the packed mouse position to the target, from
    // the sender (or the target itself); 0 without a target.
    LONG Send(LONG target, UINT message);
    LONG Send(LONG target, UINT message, void* data);
    void* PackedMouse();

    LONG m_lDoubleClickTarget = 0;
    LONG m_lDoubleRClickTarget = 0;
    LONG m_lClickTarget = 0;
    LONG m_lRClickTarget = 0;
    LONG m_lMouseTarget = 0;
    LONG m_lDnDTarget = 0;
    LONG m_lSender = 0;
    SenderAndTarget m_DnDPair;
    CallbackSeq* m_pBeginDragSeq = nullptr;
};
