#pragma once
// A grid of equal cells: children fill a row from x to the right, then the
// next row one cell height lower (smaller y).  Each child is sized to its
// cell, or to the rectangle when that is smaller.  Arranges after a change.
#include "VodororDLL/widgets/layout/COLayout.h"

class COLayoutGrid : public COLayout {
public:
    COLayoutGrid(int x, int y, int width, int height, int cellWidth, int cellHeight)
        : COLayout(x, y, width, height), m_cellWidth(cellWidth), m_cellHeight(cellHeight) {}
    void ArrangeCollection(ICommonObjectCollection* collection) override;

private:
    int32_t m_cellWidth;
    int32_t m_cellHeight;
};
