#pragma once
// The free layout: children keep their own places and only follow changes
// of the layout height, so that they keep their distance to the y + height
// edge.  Tracking starts once the height differs from the one it had when
// tracking was last off, so the first height change after construction
// moves nothing.  New children go to the front.
#include "VodororDLL/widgets/layout/COLayoutColumnsFormated.h"

class COLayoutFree : public COLayoutColumnsFormated {
public:
    COLayoutFree(int x, int y, int width, int height);

    void SetHeight(int height) override;
    void ArrangeCollection(ICommonObjectCollection* collection) override;
    ICommonObject* GetObjectBeforePosition(ICommonObjectCollection* collection, int x, int y) override;
    // The box of the children of some size together with the point (the
    // collection's x, its y + height); the additions are ignored.
    bool Recalc(ICommonObjectCollection* collection, int& width, int& height, int addWidth, int addHeight) override;

private:
    int32_t m_lastHeight;
    bool m_bTracking = false;
};
