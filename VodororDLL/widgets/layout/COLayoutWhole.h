#pragma once
// Layouts that hand every child the whole rectangle: CONoLayout places and
// sizes each child to it, COLayoutSizeOnly only sizes them.  Both arrange
// only after a change.
#include "VodororDLL/widgets/layout/COLayout.h"

class CONoLayout : public COLayout {
public:
    CONoLayout(int x, int y, int width, int height) : COLayout(x, y, width, height) {}
    void ArrangeCollection(ICommonObjectCollection* collection) override;
};

class COLayoutSizeOnly : public COLayout {
public:
    COLayoutSizeOnly(int width, int height) : COLayout(0, 0, width, height) {}
    void ArrangeCollection(ICommonObjectCollection* collection) override;
};
