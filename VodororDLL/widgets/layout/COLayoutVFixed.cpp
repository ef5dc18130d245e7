/*
 * Stacks living children at a constant distance, whatever their heights.
 */
#include "VodororDLL/widgets/layout/COLayoutVFixed.h"

#include "VodororDLL/widgets/base/ICommonObject.h"

void COLayoutVFixed::ArrangeCollection(ICommonObjectCollection* collection) {
    int cy = m_y;
    for (ICommonObject* child = collection->GetFirstLivingChild(); child != nullptr;
         child = child->GetNextLivingSibling()) {
        child->SetWidth(static_cast<int16_t>(m_width));
        child->Arrange();
        child->SetPos(m_x, cy);
        // Only the step counts: y 10 and step 25 give 10, 35, 60.
        cy += m_step;
    }
}
