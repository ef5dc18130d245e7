#pragma once
// Glued rows and columns: COLayoutHGlue spreads the children over the width
// (centred on the row's greatest height), COLayoutVGlue over the height.
// With a size of 0 they are packed without gaps.  Both arrange always.
#include "VodororDLL/widgets/layout/COLayout.h"

class COLayoutHGlue : public COLayout {
public:
    COLayoutHGlue(int x, int y, int width, int height) : COLayout(x, y, width, height) {}
    // A single child goes to (x, y).
    void ArrangeCollection(ICommonObjectCollection* collection) override;
};

class COLayoutVGlue : public COLayout {
public:
    COLayoutVGlue(int x, int y, int width, int height) : COLayout(x, y, width, height) {}
    // Children get the width and arrange themselves; a single child stays
    // where it is.
    void ArrangeCollection(ICommonObjectCollection* collection) override;
};
