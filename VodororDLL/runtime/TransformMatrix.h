#pragma once
// A placement of a page's objects.  The runtime grows the class; the
// members here are those the active objects call.
#include "VodororDLL/pictures/base/RectWithZOrder.h"

class TransformMatrix {
public:
    virtual ~TransformMatrix() = default;
    CPoint32 Apply(CPoint32 point) const;
    CPoint32 ApplyInverse(CPoint32 point) const;
};
