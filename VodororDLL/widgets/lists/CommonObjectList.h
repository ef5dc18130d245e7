#pragma once
// A plain list: a scroll collection whose children are the lines of a
// list.  A line factory holds the elements and builds one line widget per
// element; the list stacks the lines at a fixed line height (line i, from 1,
// at x 0, y = -i x line height, as wide as the window), turns clicks and
// mouse moves on its lines into item reports and sends those to its report
// receiver ("nLiNo").
#include <cstdint>

#include "VodororDLL/widgets/scroll/CommonObjectScrollCollection.h"

class ListElementData;
class ListElementFactory;

class CommonObjectList : public CommonObjectScrollCollection {
public:
    // Item reports to the receiver (data = the item's index).
    enum ItemMessage : UINT {
        kItemSelected = 0x3001,
        kItemRSelected = 0x3002,
        kItemDoubleSelected = 0x3004,
        kItemDoubleRSelected = 0x3005,
        kItemMouseIn = 0x3006,
        kItemMouseOut = 0x3007,
        kItemKeySelected = 0x3009,
        kTreeToggle = 0x300E,
        kRebuild = 0x2001,  // -> list: build the lines again
    };

    // A scroll collection at (x, y) with a window of width x height; a line
    // height of 0 or less becomes 1.  The list owns the factory.
    CommonObjectList(CommonObjectEventManager* manager, ListElementFactory* factory, int lineHeight, int x, int y,
                     int width, int height);
    // Deletes the factory with its elements (the lines go with the
    // collection).
    ~CommonObjectList() override;

    using CommonObjectScrollCollection::SetPos;
    // As the scroll collection, then the bounding rectangle again.
    void SetPos(int x, int y) override;
    // A new window width; a tree's line masks are widened at the next
    // arrangement.  The current width changes nothing.
    void SetWidth(int width) override;
    // Builds the lines when they need it, then arranges the collection and
    // widens a tree's line masks when their widths are dirty.
    void Arrange() override;

    // Appended operations.
    // Kills every line and builds one per element, in order.
    virtual void RedrawList();
    // Each line's mask and background become as wide as the wider of the
    // view and the window.
    virtual void ChangeMaskWidth();
    // The widget that gets the item reports (and the scroll collection's
    // key, focus and line reports); true.
    virtual bool RequestListEvents(LONG id);
    virtual void OnItemSelected(int index);
    virtual void OnItemKeySelected(int index);
    virtual void OnItemRSelected(int index);
    virtual void OnItemDoubleSelected(int index);
    virtual void OnItemDoubleRSelected(int index);
    // Deletes the current factory with its elements and takes the new one.
    virtual void SetListElementFactory(ListElementFactory* factory);
    virtual ListElementFactory* GetFactory();
    // Lets the factory go without deleting it (its elements forget their
    // lines), for a list widget that builds a new window around it.
    void ReleaseFactory();

    // Moves the lines that exist, builds the missing ones (when the list
    // needs it), then arranges the collection.
    void ArrangeList();
    // The child-click handlers answer false from now on, so that clicks also
    // reach the list's parent.
    void PassOnOnChildClicked() { m_bPassOnClicks = true; }
    // Marks the lines for building at the next arrangement; answers the
    // previous mark.
    bool SetChanged(bool changed);
    // The item at the window's top (from 1), and the number of lines the
    // window shows to the nearest whole line.
    int FirstVisibleIndex();
    int NumberOfLines();
    int GetLineHeight() const { return m_nLineHeight; }
    // The item last selected by click or key (from 1).
    int GetCurrentIndex() const { return m_nCurrentIndex; }
    void SetCurrentIndex(int index) { m_nCurrentIndex = index; }

protected:
    // 0x2001 builds the lines again; the rest goes to the scroll collection.
    bool HandleEvent(COEvent* event) override;
    bool OnChildDoubleClicked(LONG child, int x, int y) override;
    bool OnChildDoubleRClicked(LONG child, int x, int y) override;
    bool OnChildClicked(LONG child, int x, int y) override;
    bool OnChildRClicked(LONG child, int x, int y) override;
    bool OnChildMouseMoveIn(LONG child, int x, int y) override;
    bool OnChildMouseMoveOut(LONG child, int x, int y) override;

private:
    // Sends the report to the receiver and writes it to the debug monitor.
    void Report(UINT message, const char* name, int index);
    // A click on a tree node's expand/collapse button.
    void TreeButtonClicked(ListElementData* element, int index);
    // The line of element i (from 1) at its place; built when missing.
    void PlaceLine(ListElementData* element, int index, bool build);
    bool IsTree();

    int32_t m_nCurrentIndex = 1;
    int32_t m_nLineHeight;
    ListElementFactory* m_pFactory;
    bool m_bNeedsRebuild = true;
    bool m_bLineWidthsDirty = false;
    bool m_bPassOnClicks = false;
};
