/*
 * Gives living children the layout's full size, with or without its position, and skips the work
 * until m_bChanged is set again.
 */
#include "VodororDLL/widgets/layout/COLayoutWhole.h"

#include "VodororDLL/widgets/base/ICommonObject.h"

void CONoLayout::ArrangeCollection(ICommonObjectCollection* collection) {
    if (!m_bChanged) return;
    for (ICommonObject* child = collection->GetFirstLivingChild(); child != nullptr;
         child = child->GetNextLivingSibling()) {
        child->SetPos(m_x, m_y);
        child->SetWidth(m_width);
        child->SetHeight(m_height);
    }
    // Cleared only after the whole walk; children added later wait for the next change.
    m_bChanged = false;
}

void COLayoutSizeOnly::ArrangeCollection(ICommonObjectCollection* collection) {
    if (!m_bChanged) return;
    for (ICommonObject* child = collection->GetFirstLivingChild(); child != nullptr;
         child = child->GetNextLivingSibling()) {
        child->SetWidth(m_width);
        child->SetHeight(m_height);
    }
    m_bChanged = false;
}
