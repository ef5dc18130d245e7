#pragma once
// A column of fixed steps: every child gets the width, arranges itself and
// goes to (x, y + k * step).  Arranges always.
#include "VodororDLL/widgets/layout/COLayout.h"

class COLayoutVFixed : public COLayout {
public:
    COLayoutVFixed(int x, int y, int width, int height, int step) : COLayout(x, y, width, height), m_step(step) {}
    void ArrangeCollection(ICommonObjectCollection* collection) override;

private:
    int32_t m_step;
};
