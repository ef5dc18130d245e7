/*
 * Leaves children where they were put and moves them all by the change in height, so they follow
 * the upper edge. SetHeight starts the tracking and ArrangeCollection applies the difference.
 * m_lastHeight is the height already applied, so arranging twice moves nothing the second time.
 */
#include "VodororDLL/widgets/layout/COLayoutFree.h"

#include <algorithm>

#include "VodororDLL/widgets/collections/ChildBounds.h"
#include "VodororDLL/widgets/base/ICommonObject.h"

COLayoutFree::COLayoutFree(int x, int y, int width, int height)
    : COLayoutColumnsFormated(x, y, width, height, 0, 0, kLeft, kYTop), m_lastHeight(height) {}

void COLayoutFree::SetHeight(int height) {
    // Built with height 0, SetHeight(100) starts no tracking; SetHeight(150) takes 100 as the
    // baseline before Reinit overwrites it, and the next arrange shifts by 50.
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
    m_lastHeight = m_height;
}

ICommonObject* COLayoutFree::GetObjectBeforePosition(ICommonObjectCollection*, int, int) { return nullptr; }

bool COLayoutFree::Recalc(ICommonObjectCollection* collection, int& width, int& height, int, int) {
    const ChildBounds bounds = ChildBounds::OfRecalculated(collection);
    if (!bounds.any) {
        width = height = 0;
        return true;
    }
    const tagPOINT32 own = collection->GetPos();
    // height comes in as the present height and is read before being overwritten: own y 0, height
    // 100 and children from y 50 to 90 give 100 - 50 = 50.
    const int cornerY = own.y + height;
    width = std::max(bounds.maxX, own.x) - std::min(bounds.minX, own.x);
    height = std::max(bounds.maxY, cornerY) - std::min(bounds.minY, cornerY);
    return true;
}
