#pragma once
// A page's components and COM side (Page::m_components): the runnables by
// name and the page component's page interface (one reference each), the
// component objects made for the page, the page's drop target and drop
// source with their registration, the drag flag, and the page's reference
// count.  The page holds the references and tells the component objects
// when it ends.  Page thread only.
#include <vector>

#include "Platform/mfc/MapStringToPtr.h"

class COAnimPage;
class CPageDropSource;
class CPageDropTarget;
struct IAnimComPage;

struct PageComponentState {
    CMapStringToPtr m_Runnables;  // name -> IAnimRunnable*
    IAnimComPage* m_pComPage = nullptr;
    std::vector<COAnimPage*> m_ComponentObjects;
    CPageDropTarget* m_pDropTarget = nullptr;  // counted; the page holds one reference
    CPageDropSource* m_pDropSource = nullptr;  // counted; the page holds one reference
    int m_bDropTargetRegistered = 0;
    int m_bInDrag = 0;  // on the top page: an OLE drag the page started runs
    int m_nRefCount = 0;
};
