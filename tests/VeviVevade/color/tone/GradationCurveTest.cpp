/*
 * Pins down the behaviour of CGradationCurve: its nodes and selection, the screen mapping,
 * insertion and removal, constraints, transforms and the spline table. SetNodes loads a list and
 * NodesOf reads it back for comparison. Within a test one curve usually runs through many steps,
 * so later expectations depend on the selection, mode, capacity or table left by earlier ones.
 */
#include <gtest/gtest.h>

#include <vector>

#include "VeviVevade/color/tone/GradationCurve.h"
#include "tests/VeviVevade/color/tone/CurveNodes.h"

namespace {

using curvetest::Nodes;
using curvetest::NodesOf;
using curvetest::SetNodes;

TEST(GradationCurve, FreshCurveAndNodeAccess) {
    CGradationCurve curve;
    EXPECT_EQ(NodesOf(curve), (Nodes{{0, 0}, {255, 255}}));
    EXPECT_EQ(curve.GetSelected(), 0);
    EXPECT_EQ(curve.GetCapacity(), 16);
    EXPECT_TRUE(curve.IsMinimal());
    EXPECT_FALSE(curve.IsFull());
    CurvePoint p;
    // A bad index gives -1, a good one is returned itself.
    EXPECT_EQ(curve.GetNode(2, &p), -1);
    EXPECT_EQ(curve.GetNode(1, &p), 1);
    EXPECT_EQ(p, (CurvePoint{255, 255}));
    EXPECT_EQ(curve.GetX(-1), 0);
    EXPECT_EQ(curve.GetY(5), 255);
    curve.SetX(7, 3);  // ignored
    EXPECT_EQ(NodesOf(curve), (Nodes{{0, 0}, {255, 255}}));
    EXPECT_EQ(curve.SetSelected(2), -1);
    EXPECT_EQ(curve.SetSelected(1), 1);

    // Screen mapping: value (0, 0) at the box's bottom-left corner.
    EXPECT_EQ(curve.ToScreen(0, 0), (CurvePoint{25, 305}));
    // Screen y grows downwards: the mapping is (25 + x, 305 - y), so the value 255 lands at y =
    // 50.
    EXPECT_EQ(curve.ToScreen(255, 255), (CurvePoint{280, 50}));
    EXPECT_EQ(curve.FromScreen(280, 50), (CurvePoint{255, 255}));
    EXPECT_EQ(curve.GetSelectedNodeScreen(&p), 1);
    EXPECT_EQ(p, (CurvePoint{280, 50}));
    // Moves node 1, selected above: x = 125 - 25 = 100 and y = 305 - 105 = 200.
    EXPECT_EQ(curve.SetSelectedNodeFromScreen({125, 105}), 1);
    EXPECT_EQ(NodesOf(curve), (Nodes{{0, 0}, {100, 200}}));
    double nx = 0, ny = 0;
    EXPECT_EQ(curve.GetNodeNormalised(1, &nx, &ny), 1);
    EXPECT_DOUBLE_EQ(nx, 100 / 255.0);
    EXPECT_EQ(curve.GetCurveRect(), (CurveRect{25, 50, 280, 305}));
    // The curve's box widened by 6 at the left and top and by 7 at the right and bottom.
    EXPECT_EQ(curve.GetBoundsRect(), (CurveRect{19, 44, 287, 312}));

    // The container use: counts and nodes set directly.
    curve.SetCount(4);
    EXPECT_EQ(NodesOf(curve), (Nodes{{0, 0}, {100, 200}, {0, 0}, {0, 0}}));
    // SetCount may go below the two nodes that RemoveNode insists on.
    curve.SetCount(1);
    EXPECT_EQ(NodesOf(curve), (Nodes{{0, 0}}));
}

TEST(GradationCurve, InsertAndRemove) {
    CGradationCurve curve;
    EXPECT_EQ(curve.RemoveNode(1), -1);  // two nodes stay
    SetNodes(curve, {{0, 0}, {10, 10}, {100, 100}, {255, 255}});
    // The end nodes cannot be removed: index 0 is moved up to 1, and index 9 below is moved down
    // to 2, the last inner node. The return value tells which node went.
    EXPECT_EQ(curve.RemoveNode(0), 1);
    EXPECT_EQ(NodesOf(curve), (Nodes{{0, 0}, {100, 100}, {255, 255}}));
    SetNodes(curve, {{0, 0}, {10, 10}, {100, 100}, {255, 255}});
    curve.SetSelected(3);
    EXPECT_EQ(curve.RemoveNode(9), 2);
    EXPECT_EQ(NodesOf(curve), (Nodes{{0, 0}, {10, 10}, {255, 255}}));
    EXPECT_EQ(curve.GetSelected(), 2);  // limited to the new last node

    SetNodes(curve, {{0, 0}, {100, 100}, {255, 255}});
    // The gaps are 100 and 155 wide; the result is the index of the node at the left of the widest
    // one.
    EXPECT_EQ(curve.FindLargestSpacing(), 1);
    EXPECT_EQ(curve.InsertAtLargestSpacing(), 1);
    EXPECT_EQ(NodesOf(curve), (Nodes{{0, 0}, {100, 100}, {177, 177}, {255, 255}}));

    SetNodes(curve, {{0, 0}, {10, 10}, {100, 100}, {255, 255}});
    // Of the two nodes around the narrowest gap the right one goes, here (10, 10). In the next
    // list the gap 100..110 loses (110, 110).
    EXPECT_EQ(curve.RemoveAtSmallestSpacing(), 1);
    EXPECT_EQ(NodesOf(curve), (Nodes{{0, 0}, {100, 100}, {255, 255}}));
    SetNodes(curve, {{0, 0}, {100, 100}, {110, 110}, {255, 255}});
    EXPECT_EQ(curve.RemoveAtSmallestSpacing(), 2);
    EXPECT_EQ(NodesOf(curve), (Nodes{{0, 0}, {100, 100}, {255, 255}}));

    // AddNodeAt: in x order, selected; refused at a used x, outside 0..255 and
    // on a full curve.
    SetNodes(curve, {{10, 10}, {100, 100}, {200, 200}});
    EXPECT_EQ(curve.AddNodeAt(5, 1), 0);
    EXPECT_EQ(curve.AddNodeAt(150, 90), 3);
    EXPECT_EQ(curve.GetSelected(), 3);
    EXPECT_EQ(curve.AddNodeAt(255, 255), 5);
    EXPECT_EQ(NodesOf(curve), (Nodes{{5, 1}, {10, 10}, {100, 100}, {150, 90}, {200, 200}, {255, 255}}));
    for (int x : {100, 300, -1}) EXPECT_EQ(curve.AddNodeAt(x, 0), -1) << x;
    while (!curve.IsFull()) ASSERT_GE(curve.InsertAtLargestSpacing(), 0);
    EXPECT_EQ(curve.GetCount(), 16);
    // x = 1 is unused and within range, so only the full curve can refuse it.
    EXPECT_EQ(curve.AddNodeAt(1, 0), -1);
    EXPECT_EQ(curve.InsertAfter(0), -1);

    // InsertAfter: the midpoint, truncated toward zero; selection kept.
    SetNodes(curve, {{0, 255}, {9, 0}});
    curve.SetSelected(1);
    // What is truncated is half the difference: y = 255 + (0 - 255) / 2 = 255 - 127 = 128, where
    // halving the sum would give 127.
    EXPECT_EQ(curve.InsertAfter(0), 0);
    EXPECT_EQ(NodesOf(curve), (Nodes{{0, 255}, {4, 128}, {9, 0}}));
    // The selection is kept as an index, so it now points at the inserted node.
    EXPECT_EQ(curve.GetSelected(), 1);
    // The last node has no right neighbour to form a midpoint with.
    EXPECT_EQ(curve.InsertAfter(2), -1);

    // A smaller capacity drops the closest nodes.
    SetNodes(curve, {{0, 0}, {10, 10}, {100, 100}, {110, 110}, {255, 255}});
    // Two of the five nodes must go. The two gaps of 10 are the narrowest, and each loses its
    // right node.
    curve.SetCapacity(3);
    EXPECT_EQ(NodesOf(curve), (Nodes{{0, 0}, {100, 100}, {255, 255}}));
}

TEST(GradationCurve, ConstraintAndHitTest) {
    CGradationCurve curve;
    SetNodes(curve, {{0, 0}, {100, 100}, {150, 150}, {255, 255}});
    curve.SetSelected(1);
    // One call makes one kind of correction and returns 1 if it changed something, so a caller has
    // to repeat it until it returns 0. Here 300 becomes 255 in the first call and 150 - 1 = 149 in
    // the second.
    curve.SetX(1, 300);
    EXPECT_EQ(curve.ApplyConstraint(), 1);  // the box first
    EXPECT_EQ(curve.GetX(1), 255);
    EXPECT_EQ(curve.ApplyConstraint(), 1);  // then one left of the right neighbour
    EXPECT_EQ(curve.GetX(1), 149);
    EXPECT_EQ(curve.ApplyConstraint(), 0);
    curve.SetX(1, 0);
    EXPECT_EQ(curve.ApplyConstraint(), 1);
    EXPECT_EQ(curve.GetX(1), 1);
    curve.SetY(1, -5);
    EXPECT_EQ(curve.ApplyConstraint(), 1);
    EXPECT_EQ(curve.GetY(1), 0);
    curve.SetSelected(0);
    // Node 1 was left at x = 1 above, so the first node can be no further right than 0.
    curve.SetX(0, 200);
    EXPECT_EQ(curve.ApplyConstraint(), 1);
    EXPECT_EQ(curve.GetX(0), 0);  // held at the second node's x - 1
    curve.SetSelected(3);
    curve.SetX(3, 100);
    EXPECT_EQ(curve.ApplyConstraint(), 1);
    EXPECT_EQ(curve.GetX(3), 151);
    // Mode 0 orders y; another mode keeps only the box.
    curve.SetConstraintMode(0);
    curve.SetSelected(2);
    // Node 1 has y = 0 from the step above, so node 2 is lifted to 0 + 1.
    curve.SetY(2, 0);
    EXPECT_EQ(curve.ApplyConstraint(), 1);
    EXPECT_EQ(curve.GetY(2), 1);
    curve.SetConstraintMode(2);
    // x = 0 is left of node 1 at x = 1, yet inside the box, so this mode accepts it.
    curve.SetX(2, 0);
    EXPECT_EQ(curve.ApplyConstraint(), 0);

    SetNodes(curve, {{0, 0}, {100, 100}, {255, 255}});
    EXPECT_EQ(curve.HitTest(100, 140), 1);  // exactly 40 away
    EXPECT_EQ(curve.HitTest(100, 141), -1);
    EXPECT_EQ(curve.HitTest(124, 132), 1);  // 24² + 32² = 40²
    const CurvePoint screen = curve.ToScreen(255, 250);
    EXPECT_EQ(curve.HitTestScreen(screen.x, screen.y), 2);
    SetNodes(curve, {{0, 0}, {20, 0}, {255, 255}});
    EXPECT_EQ(curve.HitTest(10, 0), 0);  // a tie: the first node
}

TEST(GradationCurve, TransformsSortAndReverse) {
    // The middle node (64, 128) shows each kind: 0 mirrors y (255 - 128 = 127), 1 mirrors x (255 -
    // 64 = 191), 2 gives (255 - y, 255 - x) = (127, 191) and 3 swaps x and y.
    struct Case {
        int kind;
        Nodes expected;
    } cases[] = {
        {0, {{0, 255}, {64, 127}, {255, 0}}},
        {1, {{255, 0}, {191, 128}, {0, 255}}},  // descending until sorted
        {2, {{0, 0}, {127, 191}, {255, 255}}},
        {3, {{0, 0}, {128, 64}, {255, 255}}},
    };
    for (const Case& c : cases) {
        CGradationCurve curve;
        SetNodes(curve, {{0, 0}, {64, 128}, {255, 255}});
        curve.TransformAll(c.kind);
        EXPECT_EQ(NodesOf(curve), c.expected) << c.kind;
    }
    CGradationCurve curve;
    SetNodes(curve, {{30, 1}, {10, 3}, {20, 2}});
    EXPECT_EQ(curve.TransformNode(3, 0), -1);
    EXPECT_EQ(curve.Sort(2), 0);
    // The results match a count of neighbour exchanges: 30, 10, 20 needs two to ascend, and 10,
    // 20, 30 needs three to descend. Nodes move whole, and an unknown order such as 2 above
    // changes nothing.
    EXPECT_EQ(curve.Sort(0), 2);
    EXPECT_EQ(NodesOf(curve), (Nodes{{10, 3}, {20, 2}, {30, 1}}));
    EXPECT_EQ(curve.Sort(1), 3);
    EXPECT_EQ(NodesOf(curve), (Nodes{{30, 1}, {20, 2}, {10, 3}}));
    // Only the x values trade places; each y stays at its index. SwapNodes with mode 2 below
    // exchanges both.
    EXPECT_EQ(curve.Reverse(0), 1);
    EXPECT_EQ(NodesOf(curve), (Nodes{{10, 1}, {20, 2}, {30, 3}}));
    EXPECT_EQ(curve.SwapNodes(0, 2, 2), 0);
    EXPECT_EQ(NodesOf(curve), (Nodes{{30, 3}, {20, 2}, {10, 1}}));
    EXPECT_EQ(curve.SwapNodes(0, 3, 2), -1);
}

TEST(GradationCurve, Spline) {
    CGradationCurve curve;
    SetNodes(curve, {{0, 0}, {128, 200}, {255, 255}});
    ASSERT_TRUE(curve.ComputeSpline());
    // The curve lies above the straight lines between the nodes: at 64 the line would give 100,
    // the spline 114.
    const int xs[] = {0, 32, 64, 96, 128, 160, 192, 224, 255};
    const int ys[] = {0, 59, 114, 162, 200, 226, 241, 250, 255};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(curve.Table()[xs[i]], ys[i]) << xs[i];

    // Two nodes: the straight line; outside the nodes nothing is written;
    // a shared x gives up.
    SetNodes(curve, {{20, 40}, {30, 60}});
    ASSERT_TRUE(curve.ComputeSpline());
    // The slope is 2, so 40 + 5 * 2 = 50.
    EXPECT_EQ(curve.Table()[25], 50);
    EXPECT_EQ(curve.Table()[224], 250);  // still from the first spline
    SetNodes(curve, {{0, 0}, {50, 10}, {50, 20}, {255, 255}});
    EXPECT_FALSE(curve.ComputeSpline());
    // The nodes themselves are met.
    SetNodes(curve, {{0, 0}, {20, 250}, {40, 0}, {255, 255}});
    ASSERT_TRUE(curve.ComputeSpline());
    EXPECT_EQ(curve.Table()[20], 250);
}

}  // namespace
