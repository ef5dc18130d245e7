/*
 * A layout that leaves children where they were put and shifts them vertically as a group when the
 * collection's height changes. SetHeight records the height to measure from, and a later
 * ArrangeCollection moves the children by the difference.
 */
#include "VodororDLL/widgets/COLayoutFree.h"

#include <algorithm>

#include "VodororDLL/widgets/ICommonObject.h"

COLayoutFree::COLayoutFree(int x, int y, int width, int height)
    : COLayoutColumnsFormated(x, y, width, height, 0, 0, kLeft, kYTop), m_lastHeight(height) {}

// Tracking starts at the first call that finds m_height different from m_lastHeight. With
// m_lastHeight 0 and m_height 100, SetHeight(150) keeps 100 as the base; once m_height is 150,
// arranging moves the children by 50.
void COLayoutFree::SetHeight(int height) {
    if (!m_bTracking && m_height != m_lastHeight) {
        m_lastHeight = m_height;
        m_bTracking = true;
    }
    Reinit(m_x, m_y, m_width, height);
}

void COLayoutFree::ArrangeCollection(ICommonObjectCollection* collection) {
    if (!m_bTracking) return;
    const int dy = m_height - m_lastHeight;
    for (ICommonObject* child = collection->GetFirstLivingChild(); child != nullptr;
         child = child->GetNextLivingSibling()) {
        const tagPOINT32 pos = child->GetPos();
        child->SetPos(pos.x, pos.y + dy);
    }
    // Makes the new height the base, so arranging again without a height change moves nothing.
    m_lastHeight = m_height;
}

ICommonObject* COLayoutFree::GetObjectBeforePosition(ICommonObjectCollection*, int, int) { return nullptr; }

// The incoming height is read before it is overwritten. With the collection at (10, 20), height
// 100 and one 40 x 20 child at (30, 90), the corner (10, 120) joins the child's box: width 70 - 10
// = 60, height 120 - 90 = 30.
bool COLayoutFree::Recalc(ICommonObjectCollection* collection, int& width, int& height, int, int) {
    bool any = false;
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (ICommonObject* child = collection->GetFirstLivingChild(); child != nullptr;
         child = child->GetNextLivingSibling()) {
        child->Recalc();
        const int w = child->GetWidth();
        const int h = child->GetHeight();
        if (w <= 0 || h <= 0) continue;
        const tagPOINT32 pos = child->GetPos();
        // The first sized child seeds the box; starting from the zeros would pull (0, 0) into it.
        minX = any ? std::min(minX, pos.x) : pos.x;
        minY = any ? std::min(minY, pos.y) : pos.y;
        maxX = any ? std::max(maxX, pos.x + w) : pos.x + w;
        maxY = any ? std::max(maxY, pos.y + h) : pos.y + h;
        any = true;
    }
    if (!any) {
        width = height = 0;
        return true;
    }
    const tagPOINT32 own = collection->GetPos();
    const int cornerY = own.y + height;
    minX = std::min(minX, own.x);
    maxX = std::max(maxX, own.x);
    minY = std::min(minY, cornerY);
    maxY = std::max(maxY, cornerY);
    width = maxX - minX;
    height = maxY - minY;
    return true;
}
