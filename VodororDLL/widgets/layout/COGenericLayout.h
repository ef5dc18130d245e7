#pragma once
// The generic layout places each child by its own placement data: the
// alignment letters under "sLyXY" (default "LB") and the distances left,
// bottom, right, top to the edges under "bLyFO" (default 0).  After a change
// each child is sized to the rectangle less its distances.  "S" children
// follow the scroll position.  COLayoutFixedWidth ignores width changes.
#include "VodororDLL/widgets/layout/COLayout.h"

class COGenericLayout : public COLayout {
public:
    COGenericLayout(int x, int y, int width, int height) : COLayout(x, y, width, height) {}
    void ArrangeCollection(ICommonObjectCollection* collection) override;
    void SetScrollX(int position, int range) override;
    void SetScrollY(int position, int range) override;

private:
    int32_t m_scrollXPosition = 0;
    int32_t m_scrollXRange = 2;
    int32_t m_scrollYPosition = 0;
    int32_t m_scrollYRange = 2;
};

class COLayoutFixedWidth : public COGenericLayout {
public:
    COLayoutFixedWidth(int x, int y, int width, int height) : COGenericLayout(x, y, width, height) {}
    void SetWidth(int width) override;
};
