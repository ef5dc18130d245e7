#pragma once
// The container widget: it owns a chain of child widgets, moves, hides,
// clips and re-orders them together, keeps its own bounding rectangle up to
// date from theirs and places them through an optional layout manager.
// Collections nest; the reports of the children travel up through them.
#include "VodororDLL/widgets/base/CommonObject.h"

class COLayout;
class TransformMatrix;

class CommonObjectCollection : public CommonObject {
public:
    // Empty, no layout, not grouped, at (0, 0) with size 0 x 0.
    explicit CommonObjectCollection(CommonObjectEventManager* manager);
    // Destroys the layout and every child, then leaves its own parent.
    ~CommonObjectCollection() override;

    bool IsObjectType(int type) override;
    ICommonObject* GetChild() override;
    // The first child that is not empty, or null.
    ICommonObject* GetFirstLivingChild() override;
    COLayout* GetLayout() const { return m_pLayout; }

    // Tells the layout that the group changed, gives the child the group
    // matrix, links it behind `after` (null: first) and reports 0xC010 with
    // the child's id; answers the child.  A child still in a collection
    // leaves it first; a null child, or one to go behind itself, answers
    // null.
    ICommonObject* AddChild(ICommonObject* child, ICommonObject* after) override;
    // Appends behind the last child.
    void AddObject(ICommonObject* child) override;
    // Moves the child to (x, y); with a layout it is linked where the layout
    // places that point, else appended.
    void AddObjectAtPosition(ICommonObject* child, int x, int y) override;
    // Unlinks the child without destroying it; null when it is not a child.
    ICommonObject* ExportChild(ICommonObject* child) override;
    // Unlinks and destroys the child; false when it is not a child.
    bool KillChild(ICommonObject* child) override;
    // Destroys every child.
    void KillObject() override;
    void ExportObject() override;
    // The first object or button widget of that name among the living
    // children; null when none.
    ICommonObject* FindChildByName(const char* name) override;
    // Destroys the old layout and keeps the new one (null: none).
    void SetLayout(COLayout* layout) override;

    using CommonObject::SetPos;
    // (x, y), through the group matrix when grouped.
    tagPOINT32 GetPos() override;
    int GetWidth() override;
    int GetHeight() override;
    // Moves every child by the offset from the collection's own position
    // (this class's GetPos) to the new one.
    void SetPos(int x, int y) override;
    // Only tell the layout; the size fields follow Recalc and the view
    // setters.
    void SetWidth(int width) override;
    void SetHeight(int height) override;
    // SetWidth (SetHeight) of this class, then the field takes the value
    // whatever the layout did.
    void SetViewWidth(int width);
    void SetViewHeight(int height);

    void SetCycle(int cycle) override;
    void Hide() override;
    void Unhide() override;
    void SetZOrder(int z) override;
    // The last child's answer; -32768 for an empty collection.
    int AddZOrder(int delta) override;
    int GetZOrder() override;
    void SetTransformMatrix(TransformMatrix* matrix) override;
    void SetClipRect(ActiveObject* clip) override;
    void SetClipRect(CRect2* clip) override;
    // Only with a page: groups under the matrix (null: a new one at (0, 0)
    // that the page owns), or under the page's matrix of that name.
    void GroupCollection(TransformMatrix* matrix) override;
    void GroupCollection(const char* matrixName) override;
    // (0, 0) through the group matrix; (0, 0) when not grouped.
    tagPOINT32 GetGroupOffset() override;

    // The bounding rectangle of the living children of some size.
    void Recalc() override;
    // Arranges the whole subtree.
    void Arrange() override;
    // Lets the layout place the direct children and tells the parent.
    void ArrangeSelf() override;
    // The script text recreating the children, or null when a child has no
    // script form or the buffer is too short.  A null buffer gives a new[]
    // text.
    char* DumpSequence(bool withData, char* buffer, int bufferLength) override;

protected:
    bool InArrange() const { return m_bInArrange; }
    // For collections that arrange more than their layout does (scroll
    // collections): the group matrix, and the flag that keeps a child's
    // report from arranging the collection again meanwhile.
    TransformMatrix* GetGroupMatrix() const { return m_pGroupMatrix; }
    void SetInArrange(bool inArrange) { m_bInArrange = inArrange; }
    bool OnChildArranged(LONG child) override;
    // Shrinks and re-arranges, then lets the report go on upward.
    bool OnChildKilled(LONG child) override;

private:
    // Each child in chain order, empty ones included.
    template <typename Visit>
    void ForEachChild(Visit visit);
    void LayoutChanged();

    int32_t m_x = 0;
    int32_t m_y = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    COLayout* m_pLayout = nullptr;
    bool m_bInArrange = false;
    TransformMatrix* m_pGroupMatrix = nullptr;
    ICommonObject* m_pFirstChild = nullptr;
};
