/*
 * Keeps the rectangle and the changed flag for the concrete layouts, and finds the drop place
 * among children stored row by row, upper rows first. The position and size setters go through the
 * virtual Reinit, so its comparison decides whether they count as a change.
 */
#include "VodororDLL/widgets/layout/COLayout.h"

#include "VodororDLL/widgets/base/ICommonObject.h"

void COLayout::Reinit(int x, int y, int width, int height) {
    // Must compare before storing. A flag already set stays set, so a repeated size cannot hide an
    // earlier change.
    if (!m_bChanged) m_bChanged = width != m_width || height != m_height;
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
}

void COLayout::SetPos(int x, int y) { Reinit(x, y, m_width, m_height); }
void COLayout::SetWidth(int width) { Reinit(m_x, m_y, width, m_height); }
void COLayout::SetHeight(int height) { Reinit(m_x, m_y, m_width, height); }
void COLayout::GroupChanged() { m_bChanged = true; }
void COLayout::SetScrollX(int, int) {}
void COLayout::SetScrollY(int, int) {}

ICommonObject* COLayout::GetObjectBeforePosition(ICommonObjectCollection* collection, int x, int y) {
    ICommonObject* answer = nullptr;
    ICommonObject* child = collection->GetFirstLivingChild();
    // Children above the point (greater y) come before it.
    while (child != nullptr && child->GetPos().y > y) {
        answer = child;
        child = child->GetNextLivingSibling();
    }
    if (child == nullptr) return answer;
    // Then the children of the row the point is in, left of it.
    const int rowY = child->GetPos().y;
    // Children at (0, 50), (30, 50), (0, 20) and point (40, 30): the first two lie above, the
    // third opens the row and is left of 40, so it is the answer.
    while (child != nullptr) {
        const tagPOINT32 pos = child->GetPos();
        if (pos.x > x || pos.y < rowY) break;
        answer = child;
        child = child->GetNextLivingSibling();
    }
    return answer;
}
