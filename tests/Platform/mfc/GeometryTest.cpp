/*
 * Pins down the edge rules and integer arithmetic of the rectangle, point and size types.
 * Coordinates are given as left, top, right, bottom. The set-operation test reuses one result for
 * both calls, and the moving test carries one rectangle through successive edits, so its
 * expectations depend on the steps before them.
 */
#include "Platform/mfc/Geometry.h"

#include <gtest/gtest.h>

namespace {

TEST(CRect, MeasuresAndTestsPointsAsWindowsDoes) {
    const CRect rect(1, 2, 11, 22);
    EXPECT_EQ(rect.Width(), 10);
    EXPECT_EQ(rect.Height(), 20);
    EXPECT_EQ(rect.Size(), CSize(10, 20));
    EXPECT_EQ(rect.TopLeft(), CPoint(1, 2));
    EXPECT_EQ(rect.BottomRight(), CPoint(11, 22));
    EXPECT_TRUE(rect.PtInRect(CPoint(1, 2)));
    EXPECT_FALSE(rect.PtInRect(CPoint(11, 5))) << "the right edge lies outside";
    EXPECT_FALSE(rect.PtInRect(CPoint(5, 22))) << "the bottom edge lies outside";

    EXPECT_FALSE(rect.IsRectEmpty());
    EXPECT_TRUE(CRect(5, 0, 5, 10).IsRectEmpty());
    // A negative width is enough: -1 - 0 = -1, although the height is 1.
    EXPECT_TRUE(CRect(0, -1, -1, 0).IsRectEmpty());
    EXPECT_TRUE(CRect(0, 10, 10, 0).IsRectEmpty()) << "rows upwards count as empty here";
    // Null means four zero coordinates, which is stricter than having no area.
    EXPECT_FALSE(CRect(5, 5, 5, 5).IsRectNull());
    EXPECT_TRUE(CRect().IsRectNull());
}

TEST(CRect, SetOperationsAnswerZeroForEmptyResults) {
    struct Case {
        CRect a, b, intersection, unionRect;
        bool intersects, unites;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}, {0, 0, 20, 20}, true, true},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, {0, 0, 0, 0}, {0, 0, 20, 10}, false, true},  // edges only touch
        {{0, 0, 10, 10}, {3, 3, 3, 9}, {0, 0, 0, 0}, {0, 0, 10, 10}, false, true},     // empty one is ignored
        {{4, 4, 4, 9}, {3, 3, 3, 9}, {0, 0, 0, 0}, {0, 0, 0, 0}, false, false},
    };
    for (const Case& test : cases) {
        // No row expects 7s, so an IntersectRect that returned false without writing zeros would
        // show up.
        CRect result(7, 7, 7, 7);
        EXPECT_EQ(result.IntersectRect(&test.a, &test.b), test.intersects);
        EXPECT_EQ(result, test.intersection);
        EXPECT_EQ(result.UnionRect(&test.a, &test.b), test.unites);
        EXPECT_EQ(result, test.unionRect);
        EXPECT_EQ(test.a & test.b, test.intersection);
        EXPECT_EQ(test.a | test.b, test.unionRect);
    }
}

TEST(CRect, MovesResizesAndNormalises) {
    CRect rect(1, 2, 3, 4);
    rect.OffsetRect(10, 20);
    EXPECT_EQ(rect, CRect(11, 22, 13, 24));
    // Both sides of an axis move outwards: left 11 - 1 = 10 and right 13 + 1 = 14, so the width
    // grows by 2.
    rect.InflateRect(1, 2);
    EXPECT_EQ(rect, CRect(10, 20, 14, 26));
    rect.InflateRect(1, 2, 3, 4);
    EXPECT_EQ(rect, CRect(9, 18, 17, 30));
    rect.DeflateRect(1, 2, 3, 4);
    EXPECT_EQ(rect, CRect(10, 20, 14, 26));
    EXPECT_EQ(rect - CPoint(10, 20), CRect(0, 0, 4, 6));
    EXPECT_EQ(rect.CenterPoint(), CPoint(12, 23));

    // Both axes are reversed, so normalising must swap left with right and top with bottom.
    rect.SetRect(9, 8, 1, 2);
    rect.NormalizeRect();
    EXPECT_EQ(rect, CRect(1, 2, 9, 8));
    rect.SetRectEmpty();
    EXPECT_TRUE(rect.IsRectNull());

    EXPECT_EQ(CPoint(5, 7) - CPoint(1, 2), CSize(4, 5));
    EXPECT_EQ(CPoint(5, 7) + CSize(1, 2), CPoint(6, 9));
    EXPECT_NE(CRect(0, 0, 1, 1), CRect(0, 0, 1, 2));
}

}  // namespace
