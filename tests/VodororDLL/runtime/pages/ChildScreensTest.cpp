#include <gtest/gtest.h>

#include <vector>

#include "VodororDLL/pictures/base/RectWithZOrder.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/runtime/pages/ChildScreens.h"

namespace {

struct Rect {
    int32_t left, bottom, right, top;
    int16_t z;
    friend bool operator==(const Rect&, const Rect&) = default;
};

std::vector<Rect> Drain(CRectWithZOrderList& list) {
    std::vector<Rect> rects;
    while (!list.IsEmpty()) {
        CRectWithZOrder* r = list.RemoveHead();
        rects.push_back({r->left, r->bottom, r->right, r->top, r->zOrder});
        delete r;
    }
    return rects;
}

void Fill(CRectWithZOrderList& list, const std::vector<Rect>& rects) {
    for (const Rect& r : rects) list.AddTail(new CRectWithZOrder(r.left, r.bottom, r.right, r.top, r.z));
}

constexpr int16_t kLow = CRectWithZOrder::kLowestZOrder;

// A 40 x 30 child with its lower-left corner at (100, 200) on a 640 x 480
// mother, z-order 7.
struct PassCase {
    const char* name;
    bool noAlpha;
    CRect2 clip;
    std::vector<Rect> local;
    std::vector<Rect> expected;
    CRect2 area;
};

TEST(ChildScreens, PassDirtyRectsMovesClipsAndGivesZOrder) {
    const CRect2 screen(0, 479, 639, 0);
    const CRect2 empty(0, -1, -1, 0);
    const PassCase cases[] = {
        {"unchanged child adds nothing", true, screen, {}, {}, CRect2(100, 229, 139, 200)},
        {"opaque child gives its z-order to lowest rectangles",
         true,
         screen,
         {{0, 0, 9, 9, kLow}},
         {{100, 200, 109, 209, 7}},
         CRect2(100, 229, 139, 200)},
        {"transparent child passes lowest rectangles on",
         false,
         screen,
         {{0, 0, 9, 9, kLow}},
         {{100, 200, 109, 209, kLow}},
         CRect2(100, 229, 139, 200)},
        {"transparent child gives its z-order to raised rectangles",
         false,
         screen,
         {{20, 20, 24, 24, 3}},
         {{120, 220, 124, 224, 7}},
         CRect2(100, 229, 139, 200)},
        {"rectangles are clipped to the child's visible area",
         true,
         CRect2(0, 479, 119, 0),
         {{-5, 25, 45, 35, kLow}, {30, 0, 35, 5, kLow}},
         {{100, 225, 119, 229, 7}},
         CRect2(100, 229, 119, 200)},
        {"a child outside the clip reports the empty area",
         true,
         CRect2(0, 100, 50, 0),
         {{0, 0, 9, 9, kLow}},
         {},
         empty},
    };
    for (const PassCase& c : cases) {
        SCOPED_TRACE(c.name);
        CRectWithZOrderList local(16);
        CRectWithZOrderList mother(16);
        Fill(local, c.local);
        CRect2 area;
        LiveScreenChild::PassDirtyRects(local, mother, area, CPoint32(100, 200), 40, 30, 7, c.noAlpha, c.clip);
        EXPECT_TRUE(local.IsEmpty());
        EXPECT_EQ(Drain(mother), c.expected);
        EXPECT_EQ(area, c.area);
    }
}

TEST(ChildScreens, PassDirtyRectsMergesWithTheMothersList) {
    // A rectangle already dirty on the mother at a higher z-order keeps the
    // common area: the list stays disjoint.
    CRectWithZOrderList local(16);
    CRectWithZOrderList mother(16);
    mother.AddTail(new CRectWithZOrder(100, 200, 109, 209, 9));
    Fill(local, {{0, 0, 9, 9, kLow}});
    CRect2 area;
    LiveScreenChild::PassDirtyRects(local, mother, area, CPoint32(100, 200), 40, 30, 7, true, CRect2(0, 479, 639, 0));
    EXPECT_EQ(Drain(mother), (std::vector<Rect>{{100, 200, 109, 209, 9}}));
}

TEST(ChildScreens, PassDirtyRectsDoesNotWrapAtTheEndsOfTheRange) {
    CRectWithZOrderList local(16);
    CRectWithZOrderList mother(16);
    Fill(local, {{0, 0, 9, 9, kLow}});
    CRect2 area;
    LiveScreenChild::PassDirtyRects(local, mother, area, CPoint32(INT32_MAX - 5, 0), 40, 30, 7, true,
                                    CRect2(0, 479, 639, 0));
    EXPECT_TRUE(Drain(mother).empty());
    EXPECT_EQ(area, CRect2(0, -1, -1, 0));
}

TEST(ChildScreens, VisibleRectIsTheBoxOfOpaqueMaskPixels) {
    PDibPicture picture(24, 8, 6, 1, 1);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) picture.GetMaskRowTable()[y][x] = 255;

    // All transparent: empty.
    CRect2 rect = ChildPageOnButton::VisibleRectOf(picture);
    EXPECT_EQ(rect, CRect2(8, 5, 0, 6));
    EXPECT_LT(rect.top, rect.bottom);
    EXPECT_LT(rect.right, rect.left);

    picture.GetMaskRowTable()[1][5] = 0;
    EXPECT_EQ(ChildPageOnButton::VisibleRectOf(picture), CRect2(5, 1, 5, 1));
    picture.GetMaskRowTable()[4][2] = 0;
    picture.GetMaskRowTable()[3][7] = 0;
    // A translucent pixel is not opaque.
    picture.GetMaskRowTable()[5][0] = 1;
    EXPECT_EQ(ChildPageOnButton::VisibleRectOf(picture), CRect2(2, 4, 7, 1));
}

TEST(ChildScreens, VisibleRectOfAPictureWithoutMaskIsWhole) {
    PDibPicture picture(24, 8, 6, 1, 0);
    EXPECT_EQ(ChildPageOnButton::VisibleRectOf(picture), CRect2(0, 5, 7, 0));
}

}  // namespace
