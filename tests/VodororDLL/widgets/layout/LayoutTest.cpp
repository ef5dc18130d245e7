// Layout managers: where each layout puts (and how it sizes) a collection's
// children, when it arranges, and where a dropped child belongs.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "VodororDLL/widgets/layout/COGenericLayout.h"
#include "VodororDLL/widgets/layout/COLayoutColumns.h"
#include "VodororDLL/widgets/layout/COLayoutColumnsFormated.h"
#include "VodororDLL/widgets/layout/COLayoutFree.h"
#include "VodororDLL/widgets/layout/COLayoutGlue.h"
#include "VodororDLL/widgets/layout/COLayoutGrid.h"
#include "VodororDLL/widgets/layout/COLayoutRight.h"
#include "VodororDLL/widgets/layout/COLayoutVFixed.h"
#include "VodororDLL/widgets/layout/COLayoutWhole.h"
#include "VodororDLL/widgets/collections/CommonObjectCollection.h"
#include "tests/VodororDLL/widgets/base/EventTestObjects.h"
#include "tests/VodororDLL/widgets/layout/LayoutTestObjects.h"

namespace {

using layouttest::Leaf;

// An aggregate with defaults after the size, so a case lists only the fields it needs. The first
// alignment letter is for the horizontal direction, the second for the vertical one. The margins
// follow in the order left, bottom, right, top.
struct ChildSpec {
    int x, y, width, height;
    // A child that is not sizable has both its width and its height fixed, so a layout may move it
    // but not resize it.
    bool sizable = false;
    const char* alignment = nullptr;  // "sLyXY"; null: none stored
    int left = 0, bottom = 0, right = 0, top = 0;
    const char* flags = nullptr;  // "sLyJI"; null: none stored
};

// Where a child ended up and how large it is, compared field by field.
struct Placed {
    int x, y, width, height;
    bool operator==(const Placed&) const = default;
};

// Lets a failed comparison print rectangles such as (5,17 10x10) instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Placed& p) {
    return out << "(" << p.x << "," << p.y << " " << p.width << "x" << p.height << ")";
}

struct LayoutCase {
    const char* name;
    // A factory rather than a finished layout, because some layouts take the collection in their
    // constructor and each case gets a new one.
    std::function<COLayout*(ICommonObjectCollection*)> make;
    std::vector<ChildSpec> children;
    std::vector<Placed> expected;
};

class LayoutTest : public eventtest::EventTest {
protected:
    // The collection's children as placed by one ArrangeCollection.
    std::vector<Placed> Arrange(const LayoutCase& c) {
        CommonObjectCollection collection(Manager());
        // Keeps the children in the order of the specs, so that expected can be compared by index.
        std::vector<Leaf*> leaves;
        for (const ChildSpec& spec : c.children) {
            auto* leaf = new Leaf(Manager(), spec.x, spec.y, spec.width, spec.height);
            leaf->fixedWidth = leaf->fixedHeight = !spec.sizable;
            if (spec.alignment != nullptr) {
                leaf->SetGenericLayoutInfo(spec.alignment, spec.left, spec.bottom, spec.right, spec.top);
            }
            if (spec.flags != nullptr) leaf->SetAdditionalData("sLyJI", spec.flags);
            collection.AddObject(leaf);
            leaves.push_back(leaf);
        }
        // Made only after all children are in, so a layout that is given the collection sees it
        // filled. It is destroyed before the collection, which was declared earlier.
        std::unique_ptr<COLayout> layout(c.make(&collection));
        layout->ArrangeCollection(&collection);
        std::vector<Placed> placed;
        // The leaves are read while the collection still exists.
        for (Leaf* leaf : leaves) placed.push_back({leaf->pos.x, leaf->pos.y, leaf->width, leaf->height});
        return placed;
    }
};

// HGlue shares the free room among the gaps: widths of 10, 20 and 30 leave 40 of 100, so each of
// the two gaps gets 20 and the children stand at 5, 35 and 75. Across the row, a height of 10 in a
// row of 30 is raised by 10, from 7 to 17. VGlue does the same upward, with gaps of 20 that give
// 7, 37 and 77.
TEST_F(LayoutTest, EachLayoutPlacesAndSizesTheChildren) {
    // Generic placement counts margins from the edge a letter names: R with a right margin of 7
    // gives 100 - 7 - 20 = 73. C halves the free room, 10 + (100 - 20) / 2 = 50. A sizable child
    // with unknown letters fills what its margins leave, 100 - 5 - 7 = 88 by 50 - 6 - 8 = 36.
    // RightTop measures from both far edges: x is 100 - 20 = 80 and y is 10 + 50 - 10 = 50.
    const LayoutCase cases[] = {
        {"HGlue spreads over the width, centred on the greatest height",
         [](auto*) { return new COLayoutHGlue(5, 7, 100, 0); },
         {{0, 0, 10, 10}, {0, 0, 20, 20}, {0, 0, 30, 30}},
         {{5, 17, 10, 10}, {35, 12, 20, 20}, {75, 7, 30, 30}}},
        {"HGlue of width 0 packs",
         [](auto*) { return new COLayoutHGlue(5, 7, 0, 0); },
         {{0, 0, 10, 10}, {0, 0, 20, 10}, {0, 0, 30, 10}},
         {{5, 7, 10, 10}, {15, 7, 20, 10}, {35, 7, 30, 10}}},
        {"HGlue moves a single child to (x, y)",
         [](auto*) { return new COLayoutHGlue(5, 7, 100, 0); },
         {{50, 60, 10, 10}},
         {{5, 7, 10, 10}}},
        {"VGlue leaves a single child",
         [](auto*) { return new COLayoutVGlue(5, 7, 0, 100); },
         {{50, 60, 10, 10}},
         {{50, 60, 10, 10}}},
        {"VGlue spreads over the height and sizes the width",
         [](auto*) { return new COLayoutVGlue(5, 7, 40, 100); },
         {{0, 0, 10, 10, true}, {0, 0, 10, 20, true}, {0, 0, 10, 30, true}},
         {{5, 7, 40, 10}, {5, 37, 40, 20}, {5, 77, 40, 30}}},
        {"Generic RB with margins keeps the right distance",
         [](auto*) { return new COGenericLayout(0, 0, 100, 50); },
         {{0, 0, 20, 10, false, "RB", 5, 0, 7, 0}},
         {{73, 0, 20, 10}}},
        {"Generic CC centres; LT sits on the top edge less its margin",
         [](auto*) { return new COGenericLayout(10, 20, 100, 50); },
         {{0, 0, 20, 10, false, "CC"}, {0, 0, 20, 10, false, "LT", 3, 0, 0, 4}},
         {{50, 40, 20, 10}, {13, 60, 20, 10}}},
        {"Generic unknown letters keep the place but resize",
         [](auto*) { return new COGenericLayout(0, 0, 100, 50); },
         {{3, 4, 10, 10, true, "XZ", 5, 6, 7, 8}},
         {{3, 4, 88, 36}}},
        {"Generic without placement data is LB",
         [](auto*) { return new COGenericLayout(10, 20, 100, 50); },
         {{0, 0, 20, 10}},
         {{10, 20, 20, 10}}},
        {"Grid puts two cells of 40 in a row of 100, the third a row lower",
         [](auto*) { return new COLayoutGrid(0, 100, 100, 30, 40, 20); },
         {{0, 0, 5, 5, true}, {0, 0, 5, 5, true}, {0, 0, 5, 5, true}},
         {{0, 100, 40, 20}, {40, 100, 40, 20}, {0, 80, 40, 20}}},
        {"VFixed steps and sizes the width",
         [](auto*) { return new COLayoutVFixed(3, 50, 60, 0, -15); },
         {{0, 0, 5, 5, true}, {0, 0, 5, 5, true}},
         {{3, 50, 60, 5}, {3, 35, 60, 5}}},
        {"NoLayout gives every child the whole rectangle",
         [](auto*) { return new CONoLayout(3, 4, 50, 60); },
         {{0, 0, 5, 5, true}, {9, 9, 5, 5, true}},
         {{3, 4, 50, 60}, {3, 4, 50, 60}}},
        {"SizeOnly sizes and leaves the places",
         [](auto*) { return new COLayoutSizeOnly(50, 60); },
         {{9, 8, 5, 5, true}},
         {{9, 8, 50, 60}}},
        {"RightBottom",
         [](ICommonObjectCollection* c) { return new COLayoutRightBottom(c, 0, 10, 100, 50); },
         {{0, 0, 20, 10}},
         {{80, 10, 20, 10}}},
        {"RightTop",
         [](ICommonObjectCollection* c) { return new COLayoutRightTop(c, 0, 10, 100, 50); },
         {{0, 0, 20, 10}},
         {{80, 50, 20, 10}}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Arrange(c), c.expected);
    }
}

// Rows start at y + height and go down, so a child 10 high in a layout of 100 starts at 90. With a
// spacing of 2 the next rows are at 78 and 66. Only a row that a further row follows is centred by
// the plain column layout: (30 - 20) / 2 = 5 for the first two, and 0 for the last.
TEST_F(LayoutTest, RowLayoutsFlowTheChildrenIntoRowsFromTheTopEdge) {
    using C = COLayoutColumns;
    // Justified rows ignore the nominal spacing of 5 and share the rest: 100 - 30 = 70 over two
    // gaps is 35, which gives 7, 52 and 97. In a row 20 high whose top is 40, a child 10 high
    // stands at 30 when aligned to the top. In one between 30 and 50, it stands at 35 when
    // centred. Fixed line heights round up to whole units: 20 needs two units of 16, so the base
    // is 100 - 32 = 68.
    const LayoutCase cases[] = {
        {"Columns centred with one row stays left",
         [](auto*) { return new COLayoutColumns(0, 0, 100, 100, 5, 2, C::kCentre, C::kYBottom); },
         {{0, 0, 10, 10}, {0, 0, 10, 10}, {0, 0, 10, 10}},
         {{0, 90, 10, 10}, {15, 90, 10, 10}, {30, 90, 10, 10}}},
        {"Columns centre finished rows and lower each by its height and the spacing",
         [](auto*) { return new COLayoutColumns(0, 0, 30, 100, 0, 2, C::kCentre, C::kYBottom); },
         {{0, 0, 20, 10}, {0, 0, 20, 10}, {0, 0, 20, 10}},
         {{5, 90, 20, 10}, {5, 78, 20, 10}, {0, 66, 20, 10}}},
        {"Columns margins and a forced break",
         [](auto*) { return new COLayoutColumns(0, 0, 100, 100, 0, 0, C::kLeft, C::kYBottom); },
         {{0, 0, 10, 10, false, "LB", 3, 1, 2, 4}, {0, 0, 10, 10, false, nullptr, 0, 0, 0, 0, "p"}},
         {{3, 87, 10, 10}, {0, 76, 10, 10}}},
        {"Formated justified: spacing 5, available 100, three 10 wide",
         [](auto*) { return new COLayoutColumnsFormated(7, 0, 100, 50, 5, 0, C::kJustified, C::kYBottom); },
         {{0, 0, 10, 10}, {0, 0, 10, 10}, {0, 0, 10, 10}},
         {{7, 40, 10, 10}, {52, 40, 10, 10}, {97, 40, 10, 10}}},
        {"Formated c on the last row does not centre it",
         [](auto*) { return new COLayoutColumnsFormated(0, 0, 30, 50, 0, 0, C::kLeft, C::kYBottom); },
         {{0, 0, 20, 10}, {0, 0, 20, 10, false, nullptr, 0, 0, 0, 0, "c"}},
         {{0, 40, 20, 10}, {0, 30, 20, 10}}},
        {"Formated C centres its row and the following ones",
         [](auto*) { return new COLayoutColumnsFormated(0, 0, 30, 50, 0, 0, C::kLeft, C::kYBottom); },
         {{0, 0, 20, 10}, {0, 0, 20, 10, false, nullptr, 0, 0, 0, 0, "C"}, {0, 0, 20, 10}},
         {{0, 40, 20, 10}, {5, 30, 20, 10}, {5, 20, 20, 10}}},
        {"Formated q breaks after the child; y alignment 1 puts children on the row top",
         [](auto*) { return new COLayoutColumnsFormated(0, 0, 100, 50, 0, 0, C::kLeft, C::kYTop); },
         {{0, 0, 10, 10, false, nullptr, 0, 0, 0, 0, "q"}, {0, 0, 10, 20}, {0, 0, 10, 10}},
         {{0, 40, 10, 10}, {0, 20, 10, 20}, {10, 30, 10, 10}}},
        {"Formated y alignment 3 centres children in their row",
         [](auto*) { return new COLayoutColumnsFormated(0, 0, 100, 50, 0, 0, C::kLeft, C::kYCentre); },
         {{0, 0, 10, 10}, {0, 0, 10, 20}},
         {{0, 35, 10, 10}, {10, 30, 10, 20}}},
        {"FixedLineHeight: unit 16, a child 20 high makes a row of 32",
         [](auto*) { return new COLayoutColumnsFixedLineHeight(0, 0, 100, 100, 0, 16, C::kLeft); },
         {{0, 0, 10, 20}, {0, 0, 10, 5}},
         {{0, 68, 10, 20}, {10, 68, 10, 5}}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Arrange(c), c.expected);
    }
}

// The result is the child after which a dropped one belongs, and null means the very front. A drop
// left of d therefore names c, the last child of the row before.
TEST_F(LayoutTest, TheFormatedLayoutPlacesADropByItsRecordedRows) {
    CommonObjectCollection collection(Manager());
    std::vector<Leaf*> leaves;
    for (int i = 0; i < 5; ++i) {
        leaves.push_back(new Leaf(Manager(), 0, 0, 10, 10));
        collection.AddObject(leaves.back());
    }
    // Rows: a b c (base 100, far 90) and d e (base 86, far 76).
    COLayoutColumnsFormated layout(0, 0, 30, 100, 0, 4, COLayoutColumns::kLeft, COLayoutColumns::kYBottom);
    const struct {
        int x, y;
        ICommonObject* expected;
    } cases[] = {
        {15, 102, nullptr},   // the gap before the first row
        {15, 105, nullptr},   // above every row
        {15, 95, leaves[1]},  // in the first row, right of b
        {0, 95, nullptr},     // in the first row, before a
        {5, 88, leaves[2]},   // the gap before the second row
        {0, 80, leaves[2]},   // in the second row, before d
        {25, 80, leaves[4]},  // in the second row, right of e
        {5, 50, leaves[4]},   // below the last row
    };
    for (const auto& c : cases) {
        // The test never arranges the collection, so the query itself has to work out the rows it
        // searches.
        EXPECT_EQ(layout.GetObjectBeforePosition(&collection, c.x, c.y), c.expected) << c.x << "," << c.y;
    }
    EXPECT_EQ(layout.GetLines(), 2);
    // Rows count from 0. The second one runs from 86 down to 76, and its two children end at x =
    // 20.
    EXPECT_EQ(layout.GetLine(1).far, 76);
    EXPECT_EQ(layout.GetLine(1).endX, 20);
}

TEST_F(LayoutTest, RowLayoutsMeasureTheChildrenOfSomeSize) {
    CommonObjectCollection collection(Manager());
    collection.AddObject(new Leaf(Manager(), 0, 0, 10, 10));
    collection.AddObject(new Leaf(Manager(), 20, 30, 5, 5));
    // Has no width, so it must not count. If it did, the measured size would reach beyond 500.
    collection.AddObject(new Leaf(Manager(), 500, 500, 0, 5));
    int width = -1, height = -1;
    COLayoutColumnsFormated formated(0, 0, 100, 50, 0, 0, COLayoutColumns::kLeft, COLayoutColumns::kYBottom);
    // The outermost child ends at 20 + 5 = 25 and 30 + 5 = 35. The last two arguments are added on
    // top, which gives 26 and 37.
    EXPECT_TRUE(formated.Recalc(&collection, width, height, 1, 2));
    EXPECT_EQ(width, 26);
    EXPECT_EQ(height, 37);

    // The free layout's box also holds the collection's corner at y + height.
    COLayoutFree free(0, 0, 100, 50);
    // The height is read as well as written by the free layout, so the 37 from the call before has
    // to be replaced first.
    height = 100;
    EXPECT_TRUE(free.Recalc(&collection, width, height, 1, 2));
    // The free layout does not add the extra 1 to the width, unlike the row layout above.
    EXPECT_EQ(width, 25);
    EXPECT_EQ(height, 100);

    CommonObjectCollection empty(Manager());
    // Without children only the two extra amounts remain, and the call still succeeds.
    EXPECT_TRUE(formated.Recalc(&empty, width, height, 1, 2));
    EXPECT_EQ(width, 1);
    EXPECT_EQ(height, 2);
}

TEST_F(LayoutTest, TheFreeLayoutFollowsHeightChangesAfterTheFirst) {
    CommonObjectCollection collection(Manager());
    auto* leaf = new Leaf(Manager(), 5, 50, 10, 10);
    collection.AddObject(leaf);
    COLayoutFree layout(0, 0, 100, 100);
    // The first change, from 100 to 120, leaves the child at 50. After that the child keeps its
    // distance from the top edge: 150 - 120 lifts it by 30 to 80, and 140 - 150 lowers it by 10 to
    // 70. The steps build on each other and cannot be reordered.
    const struct { int height, y; } steps[] = {{120, 50}, {150, 80}, {140, 70}};
    for (const auto& step : steps) {
        layout.SetHeight(step.height);
        layout.ArrangeCollection(&collection);
        EXPECT_EQ(leaf->pos.y, step.y) << step.height;
        EXPECT_EQ(leaf->pos.x, 5);
    }
    // The free layout has no order to offer, so it answers null even for a point inside the range
    // of its child.
    EXPECT_EQ(layout.GetObjectBeforePosition(&collection, 5, 50), nullptr);
}

TEST_F(LayoutTest, AMoveAloneKeepsChangedAndLayoutsThatWaitForAChangeStayPut) {
    CommonObjectCollection collection(Manager());
    auto* leaf = new Leaf(Manager(), 0, 0, 5, 5);
    collection.AddObject(leaf);
    CONoLayout layout(0, 0, 10, 10);
    // Arranging clears the changed state that a new layout starts with. Without this step the move
    // below could not be told apart from the first arrangement.
    layout.ArrangeCollection(&collection);
    ASSERT_FALSE(layout.IsChanged());

    // The same size at a new place. The layout stores the place but does not count as changed, so
    // the next arrangement skips the child and it stays at 0.
    layout.Reinit(30, 40, 10, 10);
    EXPECT_FALSE(layout.IsChanged());
    layout.ArrangeCollection(&collection);
    EXPECT_EQ(leaf->pos.x, 0);

    // Marks the layout as changed by hand. The arrangement that follows uses the place stored by
    // Reinit, so the child jumps to (30, 40).
    layout.GroupChanged();
    layout.ArrangeCollection(&collection);
    EXPECT_EQ(leaf->pos.x, 30);
    EXPECT_EQ(leaf->pos.y, 40);

    // A different size, 11 instead of 10, is a change in itself.
    layout.SetHeight(11);
    EXPECT_TRUE(layout.IsChanged());

    COLayoutFixedWidth fixed(0, 0, 10, 10);
    // Clears the changed state first, so that the last check shows that SetWidth had no effect,
    // neither on the width nor on the state.
    fixed.ArrangeCollection(&collection);
    fixed.SetWidth(99);
    EXPECT_EQ(fixed.GetWidth(), 10);
    EXPECT_FALSE(fixed.IsChanged());
}

TEST_F(LayoutTest, GenericScrollPositionsMoveScrollingChildrenBetweenTheEdges) {
    CommonObjectCollection collection(Manager());
    auto* leaf = new Leaf(Manager(), 0, 0, 20, 10);
    // S in both directions makes the child scroll across the free room instead of holding to an
    // edge.
    leaf->SetGenericLayoutInfo("SS", 0, 0, 0, 0);
    collection.AddObject(leaf);
    COGenericLayout layout(0, 0, 100, 50);
    // The free room is 100 - 20 = 80 across and 50 - 10 = 40 upward. Position 2 of 8 is a quarter
    // of the way: x = 20, and y = 40 - 10 = 30, because vertical scrolling starts at the top. A
    // range of 0 must not lead to a division and puts the child at (0, 0).
    const struct { int position, range, x, y; } cases[] = {{0, 8, 0, 40}, {8, 8, 80, 0}, {2, 8, 20, 30}, {5, 0, 0, 0}};
    for (const auto& c : cases) {
        layout.SetScrollX(c.position, c.range);
        layout.SetScrollY(c.position, c.range);
        layout.ArrangeCollection(&collection);
        EXPECT_EQ(leaf->pos.x, c.x) << c.position << "/" << c.range;
        EXPECT_EQ(leaf->pos.y, c.y) << c.position << "/" << c.range;
    }
}

TEST_F(LayoutTest, ADroppedChildGoesBehindTheLastChildAboveOrLeftOfThePoint) {
    CommonObjectCollection collection(Manager());
    // Two rows: y 50 (x 0, 20) and y 30 (x 0, 20).  Children of a greater y
    // than the point come before it, then those of its row left of it.
    std::vector<Leaf*> leaves;
    // The children are added in reading order, top row first, which is the order the answers rely
    // on.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 50}, {20, 50}, {0, 30}, {20, 30}}) {
        leaves.push_back(new Leaf(Manager(), x, y, 10, 10));
        collection.AddObject(leaves.back());
    }
    // The layout's own rectangle plays no part here; the answers come from where the children
    // stand.
    CONoLayout layout(0, 0, 0, 0);
    // For (-5, 40) both children at y = 50 lie above the point, so the answer is the second of
    // them although the point is left of everything. For (25, 35) the point falls within the lower
    // row, which spans 30 to 40, and the child at x = 20 is the last one left of it. At (-5, 60)
    // no child is above or to the left, hence null.
    const struct {
        int x, y;
        ICommonObject* expected;
    } cases[] = {
        {-5, 60, nullptr},   {25, 55, leaves[1]}, {5, 50, leaves[0]},  {25, 50, leaves[1]},
        {-5, 40, leaves[1]}, {25, 35, leaves[3]}, {15, 30, leaves[2]}, {30, 0, leaves[3]},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(layout.GetObjectBeforePosition(&collection, c.x, c.y), c.expected) << c.x << "," << c.y;
    }
}

TEST_F(LayoutTest, AddingAtAPositionAsksTheLayoutWhereTheChildGoes) {
    CommonObjectCollection collection(Manager());
    auto* a = new Leaf(Manager(), 0, 50, 10, 10);
    auto* b = new Leaf(Manager(), 20, 50, 10, 10);
    collection.AddObject(a);
    collection.AddObject(b);
    auto* dropped = new Leaf(Manager(), 0, 0, 10, 10);
    // Needed before the first drop, because the layout decides the place in the order.
    collection.SetLayout(new CONoLayout(0, 0, 0, 0));
    // The point lies in the row of a and b, right of a at 0 and left of b at 20, so the child goes
    // between them. It also takes the x of the point. This layout would put every child at 0 if it
    // arranged, so 15 shows that adding has not arranged yet.
    collection.AddObjectAtPosition(dropped, 15, 50);
    EXPECT_EQ(dropped->pos.x, 15);
    EXPECT_EQ(a->GetSibling(), dropped);
    EXPECT_EQ(dropped->GetSibling(), b);

    auto* front = new Leaf(Manager(), 0, 0, 10, 10);
    // No child stands above y = 90 or left of x = -5, so the layout answers null, and null puts
    // the new child at the head of the collection.
    collection.AddObjectAtPosition(front, -5, 90);
    EXPECT_EQ(collection.GetChild(), front);
}

}  // namespace
