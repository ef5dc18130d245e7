/*
 * Fills fixed cells row by row, and does so only while m_bChanged is set.
 */
#include "VodororDLL/widgets/layout/COLayoutGrid.h"

#include <algorithm>

#include "VodororDLL/widgets/base/ICommonObject.h"

void COLayoutGrid::ArrangeCollection(ICommonObjectCollection* collection) {
    if (!m_bChanged) return;
    int cx = m_x;
    int cy = m_y;
    for (ICommonObject* child = collection->GetFirstLivingChild(); child != nullptr;
         child = child->GetNextLivingSibling()) {
        child->SetWidth(std::min(m_width, m_cellWidth));
        child->SetHeight(std::min(m_height, m_cellHeight));
        child->SetPos(cx, cy);
        cx += m_cellWidth;
        // Wraps when another whole cell no longer fits: at x 0, width 100 and cells of 40, cx 80
        // exceeds 60, so a row holds two.
        if (cx > m_x + m_width - m_cellWidth) {
            cx = m_x;
            cy -= m_cellHeight;
        }
    }
    m_bChanged = false;
}
