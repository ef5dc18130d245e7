#include "VodororDLL/runtime/pages/ChildScreens.h"

#include <algorithm>

#include "VodororDLL/pictures/dib/PDibPicture.h"

void LiveScreenChild::PassDirtyRects(CRectWithZOrderList& local, CRectWithZOrderList& mother, CRect2& area,
                                     CPoint32 origin, int32_t width, int32_t height, short zOrder, bool noAlpha,
                                     const CRect2& clip) {
    // Wide arithmetic: an origin near the ends of the int range must not
    // wrap the child's area around.
    const int64_t left = std::max<int64_t>(origin.x, clip.left);
    const int64_t bottom = std::max<int64_t>(origin.y, clip.bottom);
    const int64_t right = std::min<int64_t>(int64_t{origin.x} + width - 1, clip.right);
    const int64_t top = std::min<int64_t>(int64_t{origin.y} + height - 1, clip.top);
    if (left > right || bottom > top) {
        area = CRect2(0, -1, -1, 0);
        while (!local.IsEmpty()) delete local.RemoveHead();
        return;
    }
    area = CRect2(static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
                  static_cast<int32_t>(bottom));
    while (!local.IsEmpty()) {
        CRectWithZOrder* rect = local.RemoveHead();
        const int64_t l = std::max<int64_t>(int64_t{rect->left} + origin.x, left);
        const int64_t b = std::max<int64_t>(int64_t{rect->bottom} + origin.y, bottom);
        const int64_t r = std::min<int64_t>(int64_t{rect->right} + origin.x, right);
        const int64_t t = std::min<int64_t>(int64_t{rect->top} + origin.y, top);
        if (l > r || b > t) {
            delete rect;
            continue;
        }
        rect->left = static_cast<int32_t>(l);
        rect->bottom = static_cast<int32_t>(b);
        rect->right = static_cast<int32_t>(r);
        rect->top = static_cast<int32_t>(t);
        if (noAlpha || rect->zOrder > CRectWithZOrder::kLowestZOrder) rect->zOrder = zOrder;
        CRectWithZOrder::AddRectWithZOrder(mother, rect);
    }
}

CRect2 ChildPageOnButton::VisibleRectOf(const PDibPicture& picture) {
    const int32_t width = picture.GetXSize();
    const int32_t height = picture.GetYSize();
    unsigned char** maskRows = picture.GetMaskRowTable();
    if (maskRows == nullptr) return CRect2(0, height - 1, width - 1, 0);
    int32_t left = width;
    int32_t right = 0;
    int32_t bottom = height;
    int32_t top = height - 1;
    bool found = false;
    for (int32_t y = 0; y < height; ++y) {
        const unsigned char* row = maskRows[y];
        const unsigned char* first = std::find(row, row + width, 0);
        if (first == row + width) continue;
        const auto last = std::find(std::make_reverse_iterator(row + width), std::make_reverse_iterator(row), 0);
        if (!found) bottom = y;
        found = true;
        top = y;
        left = std::min<int32_t>(left, static_cast<int32_t>(first - row));
        right = std::max<int32_t>(right, static_cast<int32_t>(last.base() - row) - 1);
    }
    return CRect2(left, top, right, bottom);
}
