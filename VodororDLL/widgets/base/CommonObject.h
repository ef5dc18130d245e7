#pragma once
// What every widget shares: incoming messages become handler calls, reports
// travel up the tree of collections, container operations on a widget that
// is not a collection answer with an error line, additional data has a text
// form, generic layout placement is recorded, and hooks are attached.
//
// Position, size, clipping and z-order stay abstract: each widget kind keeps
// them in the page item it wraps.
#include "VodororDLL/widgets/base/ICommonObject.h"

class CommonObject : public ICommonObjectCollection {
public:
    // Message numbers the widgets decode (x, y: the signed 16-bit low and
    // high halves of the data word).
    enum Message : UINT {
        kKilled = 2,
        kClicked = 4,
        kMouseMoveIn = 5,
        kMouseMoveOut = 6,
        kMouseDown = 7,
        kMouseRDown = 8,
        kMouseUp = 9,
        kMouseRUp = 10,
        kDrag = 11,
        kDrop = 12,
        kBeginDrag = 13,
        kArrange = 14,
        kRClicked = 15,
        kDoubleClicked = 16,
        kDoubleRClicked = 17,
        kChildPosChanged = 0xC001,
        kChildKilled = 0xC002,
        kChildClicked = 0xC004,
        kChildMouseMoveIn = 0xC005,
        kChildMouseMoveOut = 0xC006,
        kChildMouseDown = 0xC007,
        kChildMouseRDown = 0xC008,
        kChildMouseUp = 0xC009,
        kChildMouseRUp = 0xC00A,
        kChildDrag = 0xC00B,
        kChildDrop = 0xC00C,
        kChildBeginDrag = 0xC00D,
        kChildRClicked = 0xC00F,
        kChildAdded = 0xC010,
        kChildDoubleClicked = 0xC013,
        kChildDoubleRClicked = 0xC014,
    };
    // The range of widget reports: what no handler takes goes on upward.
    static constexpr UINT kFirstReport = 0xC000;
    static constexpr UINT kLastReport = 0xDFFF;

    explicit CommonObject(CommonObjectEventManager* manager);
    // A widget in a collection leaves its parent's child list.
    ~CommonObject() override;

    CommonObject* CastIfCommonObject() override;
    // The manager's page; null without manager.
    Page* GetCurrentPage();

    // The next child of the same parent; set by the collection that holds
    // the widget.
    void SetSibling(ICommonObject* sibling) { m_pSibling = sibling; }

    // Defaults for widgets that do not override.
    using ICommonObject::SetPos;
    void SetPos(tagPOINT32 pos) override;
    void SetPos(int x, int y) override;
    bool HasFixedWidth() override;
    bool HasFixedHeight() override;
    void SetWidth(int width) override;
    void SetHeight(int height) override;
    void SetCycle(int cycle) override;
    // An empty clip (0, 0, -1, -1): nothing of the widget is drawn.
    void Hide() override;
    // No clip, then reports 0xC010 with its own id.
    void Unhide() override;
    ICommonObject* GetSibling() override;
    // The first sibling after this widget that is not empty, or null.
    ICommonObject* GetNextLivingSibling() override;
    ICommonObject* GetChild() override;
    ICommonObject* GetFirstLivingChild() override;
    // Each answers false: a plain widget takes no page events.
    bool RequestPosChangedEvents() override;
    bool RequestKilledEvents(OnButton* button) override;
    bool RequestKilledEvents(ActiveObject* object) override;
    bool RequestClickEvents() override;
    bool RequestMouseMoveEvents() override;
    bool RequestDragNDropEvents() override;
    // Adds (removes) the widget at the "Broadcast" dispatcher; true.
    bool RequestBroadcasts() override;
    bool UnrequestBroadcasts() override;
    void Arrange() override;
    void ArrangeSelf() override;
    void Recalc() override;
    // Stores the alignment (two letters; anything else becomes "LB") under
    // "sLyXY" and the four distances under "bLyFO".
    void SetGenericLayoutInfo(const char* alignment, int left, int bottom, int right, int top) override;
    // The same with the distances to the parent's edges as they are now;
    // without parent only the alignment.
    void SetGenericLayoutInfo(const char* alignment) override;
    void Redraw() override;
    void KillObject() override;
    void ExportObject() override;
    // Null: a plain widget has no script form.
    char* DumpSequence(bool withData, char* buffer, int bufferLength) override;
    // A new text (free with delete[]): "<key>=value|" for every stored key in
    // ascending key order, then "|".  Keys starting with `b` give two
    // lower-case hex digits per byte, `n` the 32-bit number of a block of 4
    // bytes or more in decimal (a shorter block its text), `s` the text,
    // others "(null)".
    char* DumpAdditionalData() override;
    // Stores the entries of such a text.  Reading is bounded: an entry with a
    // key over 255 characters, a `b` value of odd length or with characters
    // outside 0-9 and a-f, an `n` value that is not a 32-bit decimal, or
    // another first letter is skipped; a missing ">", "=" or "|" ends reading.
    void ReadDumpedAdditionalData(const char* text) override;
    // The hook's Init decides: accepted, it becomes the head of the chain and
    // is answered; refused, it is destroyed and null answered.
    COHook* AddHook(COHook* hook) override;
    // Lowers the maximum wait of the page's run loop.
    void SetMaxWait(DWORD milliseconds) override;

    // Container operations on a widget that is not a collection: each writes
    // "ERROR: Collection-Function called on Object!!!" on the channel
    // "CommonObjectPrimitives"; KillChild answers true, GetGroupOffset
    // (0, 0), the others null or nothing.
    ICommonObject* AddChild(ICommonObject* child, ICommonObject* after) override;
    void AddObject(ICommonObject* child) override;
    void AddObjectAtPosition(ICommonObject* child, int x, int y) override;
    bool KillChild(ICommonObject* child) override;
    ICommonObject* ExportChild(ICommonObject* child) override;
    void GroupCollection(const char* matrixName) override;
    void GroupCollection(TransformMatrix* matrix) override;
    void SetLayout(COLayout* layout) override;
    tagPOINT32 GetGroupOffset() override;
    ICommonObject* FindChildByName(const char* name) override;

protected:
    // Decodes the message into a handler call (see Message); child reports
    // that their handler leaves, and other reports in 0xC000-0xDFFF, go on
    // through Notify; anything else goes to CommonObjectBase.
    bool HandleEvent(COEvent* event) override;

    bool OnChildArranged(LONG child) override;

    // The own handlers report upward (0xC001, 0xC004, ...) and answer the
    // report's result.
    bool OnPosChanged(int x, int y) override;
    bool OnDoubleClicked(int x, int y) override;
    bool OnDoubleRClicked(int x, int y) override;
    bool OnClicked(int x, int y) override;
    bool OnRClicked(int x, int y) override;
    bool OnMouseMoveIn(int x, int y) override;
    bool OnMouseMoveOut(int x, int y) override;
    bool OnMouseDown(int x, int y) override;
    bool OnMouseRDown(int x, int y) override;
    bool OnMouseUp(int x, int y) override;
    bool OnMouseRUp(int x, int y) override;
    bool OnDrag(DnDData* data) override;
    bool OnDrop(DnDData* data) override;
    // Reports 0xC00D with the widget's own id.
    bool OnBeginDrag(Page* page) override;

    // The child handlers leave the report to travel further up (false).
    bool OnChildPosChanged(LONG child, int x, int y) override;
    bool OnChildKilled(LONG child) override;
    bool OnChildAdded(LONG child) override;
    bool OnChildDoubleClicked(LONG child, int x, int y) override;
    bool OnChildDoubleRClicked(LONG child, int x, int y) override;
    bool OnChildClicked(LONG child, int x, int y) override;
    bool OnChildRClicked(LONG child, int x, int y) override;
    bool OnChildMouseMoveIn(LONG child, int x, int y) override;
    bool OnChildMouseMoveOut(LONG child, int x, int y) override;
    bool OnChildMouseDown(LONG child, int x, int y) override;
    bool OnChildMouseRDown(LONG child, int x, int y) override;
    bool OnChildMouseUp(LONG child, int x, int y) override;
    bool OnChildMouseRUp(LONG child, int x, int y) override;
    // Reports 0xC00D with the child's id.
    bool OnChildBeginDrag(LONG child) override;
    // Report upward; when nobody above takes the drag (drop), the drop
    // effect becomes 0 (for a drop after a message box); true.
    bool OnChildDrag(DnDData* data) override;
    bool OnChildDrop(DnDData* data) override;

private:
    ICommonObject* m_pSibling = nullptr;
};
