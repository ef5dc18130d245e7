#pragma once
// A page's COM face (Page::m_dragDrop): its reference count, its drop
// target and drop source with their registration, and the drag flag.  The
// page holds one reference to each drop object and tells them when it ends.
// Page thread only.
class CPageDropSource;
class CPageDropTarget;

struct PageDragDropState {
    CPageDropTarget* m_pDropTarget = nullptr;  // counted; the page holds one reference
    CPageDropSource* m_pDropSource = nullptr;  // counted; the page holds one reference
    int m_bDropTargetRegistered = 0;
    int m_bInDrag = 0;  // on the top page: an OLE drag the page started runs
    int m_nRefCount = 0;
};
