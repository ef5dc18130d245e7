#pragma once
// The widget collection of a page: the top widget of the page's event
// manager, which the manager destroys with itself.
#include "VodororDLL/widgets/CommonObjectBase.h"

class CommonObjectEventManager;
class Page;

class PageCommonObjectCollection : public ICommonObjectCollection {
public:
    PageCommonObjectCollection(CommonObjectEventManager* manager, Page* page);
    ~PageCommonObjectCollection() override = default;

    Page* GetCurrentPage() const { return m_pPage; }

private:
    Page* m_pPage;
};
