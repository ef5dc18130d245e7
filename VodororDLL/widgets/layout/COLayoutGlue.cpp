/*
 * Spreads the living children of a collection along one axis by turning the space left over into
 * equal gaps. Each arrangement walks the children twice, first to count and add up sizes, then to
 * place them, so nothing is kept between calls.
 */
#include "VodororDLL/widgets/layout/COLayoutGlue.h"

#include <algorithm>

#include "VodororDLL/widgets/base/ICommonObject.h"

void COLayoutHGlue::ArrangeCollection(ICommonObjectCollection* collection) {
    int count = 0;
    int totalWidth = 0;
    int greatestHeight = 0;
    for (ICommonObject* child = collection->GetFirstLivingChild(); child != nullptr;
         child = child->GetNextLivingSibling()) {
        ++count;
        totalWidth += child->GetWidth();
        greatestHeight = std::max(greatestHeight, child->GetHeight());
    }
    if (count == 0) return;
    // One child leaves no gap to compute, and count - 1 would divide by zero below.
    if (count == 1) {
        if (ICommonObject* first = collection->GetChild()) first->SetPos(m_x, m_y);
        return;
    }
    // Three children 70 wide in total in a width of 100 get (100 - 70) / 2 = 15 between them. A
    // total above the width makes the gap negative, so they overlap.
    const int gap = m_width == 0 ? 0 : (m_width - totalWidth) / (count - 1);
    int cx = m_x;
    for (ICommonObject* child = collection->GetFirstLivingChild(); child != nullptr;
         child = child->GetNextLivingSibling()) {
        const int width = child->GetWidth();
        child->SetPos(cx, m_y + (greatestHeight - child->GetHeight()) / 2);
        cx += width + gap;
    }
}

void COLayoutVGlue::ArrangeCollection(ICommonObjectCollection* collection) {
    int count = 0;
    int totalHeight = 0;
    for (ICommonObject* child = collection->GetFirstLivingChild(); child != nullptr;
         child = child->GetNextLivingSibling()) {
        // The width is set and the child arranged before its height is read, since arranging may
        // change that height.
        child->SetWidth(static_cast<int16_t>(m_width));
        child->Arrange();
        ++count;
        totalHeight += child->GetHeight();
    }
    if (count <= 1) return;
    const int gap = m_height == 0 ? 0 : (m_height - totalHeight) / (count - 1);
    int cy = m_y;
    for (ICommonObject* child = collection->GetFirstLivingChild(); child != nullptr;
         child = child->GetNextLivingSibling()) {
        const int height = child->GetHeight();
        child->SetPos(m_x, cy);
        cy += height + gap;
    }
}
