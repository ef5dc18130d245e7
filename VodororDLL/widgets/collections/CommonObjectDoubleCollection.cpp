/*
 * Couples two collections by offset: a move of this one is repeated on the dependent one, which
 * keeps its own place relative to it. Exporting ends the coupling, so later moves and the
 * destructor leave the dependent alone.
 */
#include "VodororDLL/widgets/collections/CommonObjectDoubleCollection.h"

CommonObjectDoubleCollection::CommonObjectDoubleCollection(CommonObjectEventManager* manager,
                                                           ICommonObjectCollection* dependent)
    : CommonObjectCollection(manager),
      m_pDependent(dependent != nullptr ? dependent : new CommonObjectCollection(manager)) {}

CommonObjectDoubleCollection::~CommonObjectDoubleCollection() {
    delete m_pDependent;
    m_pDependent = nullptr;
}

void CommonObjectDoubleCollection::ExportObject() {
    m_pDependent = nullptr;
    CommonObjectCollection::ExportObject();
}

void CommonObjectDoubleCollection::SetPos(int x, int y) {
    // Read before the base class moves anything, since the offset needs the old place: from (10,
    // 20) to (15, 18), a dependent at (100, 50) goes to (105, 48).
    const tagPOINT32 current = GetPos();
    if (current.x == x && current.y == y) return;
    CommonObjectCollection::SetPos(x, y);
    if (m_pDependent == nullptr) return;
    const tagPOINT32 dependent = m_pDependent->GetPos();
    m_pDependent->SetPos(dependent.x + x - current.x, dependent.y + y - current.y);
}

ICommonObjectCollection* CommonObjectDoubleCollection::GetDependentCollection() { return m_pDependent; }
