#pragma once
// A page's components (Page::m_components): the runnables by name and the
// page component's page interface (one reference each), and the component
// objects made for the page.  The page holds the references and tells the
// component objects when it ends.  Page thread only.
#include <vector>

#include "Platform/mfc/MapStringToPtr.h"

class COAnimPage;
struct IAnimComPage;

struct PageComponentState {
    CMapStringToPtr m_Runnables;  // name -> IAnimRunnable*
    IAnimComPage* m_pComPage = nullptr;
    std::vector<COAnimPage*> m_ComponentObjects;
};
