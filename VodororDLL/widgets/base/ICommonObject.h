#pragma once
// The interfaces of widgets: ICommonObject is an object on a page with a
// position, a size, a z-order, visibility, a place in a tree of collections
// and handlers for the mouse, drag and drop and the reports of its children;
// ICommonObjectCollection adds the container operations.  Both are abstract;
// CommonObject implements what every widget shares.
//
// Other deliverables derive widgets from these classes, so the order of the
// virtual operations is part of the engine's interface: append, never
// reorder.
#include <cstdint>

#include "Platform/win32/WinTypes.h"
#include "VodororDLL/widgets/base/CommonObjectBase.h"

class ActiveObject;
class COLayout;
class CRect2;
class OnButton;
class Page;
class TransformMatrix;
struct IDataObject;

// A point of 32-bit coordinates: a widget's top-left corner in page
// coordinates.
struct tagPOINT32 {
    int32_t x = 0;
    int32_t y = 0;
};

class ICommonObject : public CommonObjectBase {
public:
    // What the drag-and-drop messages point to; made by the page button that
    // takes part in drag and drop.
    struct DnDData {
        IDataObject* data = nullptr;
        DWORD keyState = 0;  // key and mouse-button state
        LONG x = 0;          // mouse position in screen coordinates
        LONG y = 0;
        DWORD* effect = nullptr;  // the drop effect; a receiver that refuses writes 0
        LONG targetID = 0;        // the widget that registered for drag and drop
    };

    virtual tagPOINT32 GetPos() = 0;
    virtual void SetPos(tagPOINT32 pos) = 0;
    virtual void SetPos(int x, int y) = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    virtual bool HasFixedWidth() = 0;
    virtual bool HasFixedHeight() = 0;
    virtual void SetWidth(int width) = 0;
    virtual void SetHeight(int height) = 0;
    virtual void SetCycle(int cycle) = 0;
    virtual void Hide() = 0;
    virtual void Unhide() = 0;
    virtual ICommonObject* GetSibling() = 0;
    virtual ICommonObject* GetNextLivingSibling() = 0;
    virtual ICommonObject* GetChild() = 0;
    virtual ICommonObject* GetFirstLivingChild() = 0;
    virtual void SetTransformMatrix(TransformMatrix* matrix) = 0;
    virtual void SetClipRect(ActiveObject* clip) = 0;
    virtual void SetClipRect(CRect2* clip) = 0;
    virtual int AddZOrder(int delta) = 0;
    virtual void SetZOrder(int z) = 0;
    virtual int GetZOrder() = 0;
    virtual bool RequestPosChangedEvents() = 0;
    virtual bool RequestKilledEvents(OnButton* button) = 0;
    virtual bool RequestKilledEvents(ActiveObject* object) = 0;
    virtual bool RequestClickEvents() = 0;
    virtual bool RequestMouseMoveEvents() = 0;
    virtual bool RequestDragNDropEvents() = 0;
    virtual bool RequestBroadcasts() = 0;
    virtual bool UnrequestBroadcasts() = 0;
    virtual void Arrange() = 0;
    virtual void ArrangeSelf() = 0;
    virtual void Recalc() = 0;
    virtual void SetGenericLayoutInfo(const char* alignment, int left, int bottom, int right, int top) = 0;
    virtual void SetGenericLayoutInfo(const char* alignment) = 0;
    virtual void Redraw() = 0;
    virtual void KillObject() = 0;
    virtual char* DumpSequence(bool withData, char* buffer, int bufferLength) = 0;
    virtual char* DumpAdditionalData() = 0;
    virtual void ReadDumpedAdditionalData(const char* text) = 0;

protected:
    virtual bool OnPosChanged(int x, int y) = 0;
    virtual bool OnChildPosChanged(LONG child, int x, int y) = 0;
    virtual bool OnChildKilled(LONG child) = 0;
    virtual bool OnChildAdded(LONG child) = 0;
    virtual bool OnDoubleClicked(int x, int y) = 0;
    virtual bool OnDoubleRClicked(int x, int y) = 0;
    virtual bool OnChildDoubleClicked(LONG child, int x, int y) = 0;
    virtual bool OnChildDoubleRClicked(LONG child, int x, int y) = 0;
    virtual bool OnClicked(int x, int y) = 0;
    virtual bool OnRClicked(int x, int y) = 0;
    virtual bool OnChildClicked(LONG child, int x, int y) = 0;
    virtual bool OnChildRClicked(LONG child, int x, int y) = 0;
    virtual bool OnMouseMoveIn(int x, int y) = 0;
    virtual bool OnMouseMoveOut(int x, int y) = 0;
    virtual bool OnMouseDown(int x, int y) = 0;
    virtual bool OnMouseRDown(int x, int y) = 0;
    virtual bool OnMouseUp(int x, int y) = 0;
    virtual bool OnMouseRUp(int x, int y) = 0;
    virtual bool OnChildMouseMoveIn(LONG child, int x, int y) = 0;
    virtual bool OnChildMouseMoveOut(LONG child, int x, int y) = 0;
    virtual bool OnChildMouseDown(LONG child, int x, int y) = 0;
    virtual bool OnChildMouseRDown(LONG child, int x, int y) = 0;
    virtual bool OnChildMouseUp(LONG child, int x, int y) = 0;
    virtual bool OnChildMouseRUp(LONG child, int x, int y) = 0;
    virtual bool OnDrag(DnDData* data) = 0;
    virtual bool OnDrop(DnDData* data) = 0;
    virtual bool OnChildDrag(DnDData* data) = 0;
    virtual bool OnChildDrop(DnDData* data) = 0;
    virtual bool OnBeginDrag(Page* page) = 0;
    virtual bool OnChildBeginDrag(LONG child) = 0;

public:
    virtual COHook* AddHook(COHook* hook) = 0;
    virtual void SetMaxWait(DWORD milliseconds) = 0;
};

// The container interface; parent links everywhere are of this type.
class ICommonObjectCollection : public ICommonObject {
public:
    // Inserts the child after `after` (null: first); answers the child.
    virtual ICommonObject* AddChild(ICommonObject* child, ICommonObject* after) = 0;
    virtual void AddObject(ICommonObject* child) = 0;
    virtual void AddObjectAtPosition(ICommonObject* child, int x, int y) = 0;
    virtual bool KillChild(ICommonObject* child) = 0;
    // Takes the child out of the child list without destroying it.
    virtual ICommonObject* ExportChild(ICommonObject* child) = 0;
    virtual void GroupCollection(const char* matrixName) = 0;
    virtual void GroupCollection(TransformMatrix* matrix) = 0;
    virtual void SetLayout(COLayout* layout) = 0;

protected:
    // Collections tell their parent directly that they arranged themselves.
    friend class CommonObjectCollection;
    // A scroll thumb tells its parent when its length changed.
    friend class CommonObjectScroller;
    virtual bool OnChildArranged(LONG child) = 0;

public:
    virtual tagPOINT32 GetGroupOffset() = 0;
    virtual ICommonObject* FindChildByName(const char* name) = 0;
};
