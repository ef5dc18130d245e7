#pragma once
// Layouts that size every child to the rectangle and push it to the right
// edge: COLayoutRightBottom at the y edge, COLayoutRightTop at the y + height
// edge.  Both arrange their collection at once when made and whenever the
// rectangle changes, and on every request.
#include "VodororDLL/widgets/layout/COLayout.h"

class COLayoutRightBottom : public COLayout {
public:
    COLayoutRightBottom(ICommonObjectCollection* collection, int x, int y, int width, int height);
    void Reinit(int x, int y, int width, int height) override;
    void ArrangeCollection(ICommonObjectCollection* collection) override;

private:
    ICommonObjectCollection* m_pCollection;  // not owned
};

class COLayoutRightTop : public COLayout {
public:
    COLayoutRightTop(ICommonObjectCollection* collection, int x, int y, int width, int height);
    void Reinit(int x, int y, int width, int height) override;
    void ArrangeCollection(ICommonObjectCollection* collection) override;

private:
    ICommonObjectCollection* m_pCollection;  // not owned
};
