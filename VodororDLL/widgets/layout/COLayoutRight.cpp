/*
 * Sizes and right-aligns children through one shared helper, with a flag choosing the lower or the
 * upper edge. The constructors and Reinit work on the stored collection, ArrangeCollection on the
 * one it is given.
 */
#include "VodororDLL/widgets/layout/COLayoutRight.h"

#include "VodororDLL/widgets/base/ICommonObject.h"

namespace {

// Sizes each living child to the rectangle and puts its right edge on the
// rectangle's; `top` puts its upper edge on y + height, else it sits on y.
void PlaceRight(ICommonObjectCollection* collection, int x, int y, int width, int height, bool top) {
    // The stored collection may be null; the layout then merely keeps its rectangle.
    if (collection == nullptr) return;
    for (ICommonObject* child = collection->GetFirstLivingChild(); child != nullptr;
         child = child->GetNextLivingSibling()) {
        child->SetWidth(width);
        child->SetHeight(height);
        // Height and width are read back after being set, so a child that ends up with another
        // size still touches the edges: y 0, height 100 and a child of 30 give 70.
        const int childY = top ? y + height - child->GetHeight() : y;
        child->SetPos(x + width - child->GetWidth(), childY);
    }
}

}  // namespace

COLayoutRightBottom::COLayoutRightBottom(ICommonObjectCollection* collection, int x, int y, int width, int height)
    : COLayout(x, y, width, height), m_pCollection(collection) {
    PlaceRight(m_pCollection, m_x, m_y, m_width, m_height, false);
}

void COLayoutRightBottom::Reinit(int x, int y, int width, int height) {
    // The base takes the new rectangle first, because the placing reads it from the members.
    COLayout::Reinit(x, y, width, height);
    PlaceRight(m_pCollection, m_x, m_y, m_width, m_height, false);
}

void COLayoutRightBottom::ArrangeCollection(ICommonObjectCollection* collection) {
    PlaceRight(collection, m_x, m_y, m_width, m_height, false);
}

COLayoutRightTop::COLayoutRightTop(ICommonObjectCollection* collection, int x, int y, int width, int height)
    : COLayout(x, y, width, height), m_pCollection(collection) {
    PlaceRight(m_pCollection, m_x, m_y, m_width, m_height, true);
}

void COLayoutRightTop::Reinit(int x, int y, int width, int height) {
    COLayout::Reinit(x, y, width, height);
    PlaceRight(m_pCollection, m_x, m_y, m_width, m_height, true);
}

void COLayoutRightTop::ArrangeCollection(ICommonObjectCollection* collection) {
    PlaceRight(collection, m_x, m_y, m_width, m_height, true);
}
