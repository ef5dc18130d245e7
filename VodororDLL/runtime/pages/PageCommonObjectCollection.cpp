#include "VodororDLL/runtime/pages/PageCommonObjectCollection.h"

PageCommonObjectCollection::PageCommonObjectCollection(CommonObjectEventManager* manager, Page* page) : m_pPage(page) {
    m_pManager = manager;
}
