/*
 * Tests the dirty-rectangle lists: adding, subtracting and merging elements with z-orders, the
 * simpler CRect2 list, and the pools that both rectangle types are allocated from. Fixed cases pin
 * down which rectangle is cut and into which pieces. Random sequences then compare each list with
 * a plain grid of cells, which is slow but easy to trust as a model. Elements must never overlap,
 * and since edges are inclusive, neighbours meet at 9 and 10. The static allocation counters are
 * read before and after, so an element that is not given back shows up as a difference.
 */
#include "VodororDLL/pictures/base/RectWithZOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using ZRect = std::tuple<int32_t, int32_t, int32_t, int32_t, int16_t>;  // left, bottom, right, top, z

// Owns a dirty list, adds to it as the engine merges rectangles, and gives
// its elements back at the end.
struct MergingDirtyList {
    CRectWithZOrderList list{10};

    ~MergingDirtyList() {
        while (!list.IsEmpty()) list.RemoveHead()->Kill();
    }
    // The list takes over the new rectangle, which may be cut or dropped at once when it meets
    // others. The returned pointer therefore serves to ask Holds whether that object survived and
    // must not be dereferenced without that check.
    CRectWithZOrder* Add(int32_t l, int32_t b, int32_t r, int32_t t, int16_t z) {
        auto* rect = new CRectWithZOrder(l, b, r, t, z);
        CRectWithZOrder::AddRectWithZOrder(list, rect);
        return rect;
    }
    // A multiset ignores the order of the list but keeps duplicates visible, so a rectangle held
    // twice would not pass as one.
    std::multiset<ZRect> Contents() const {
        std::multiset<ZRect> contents;
        for (POSITION pos = list.GetHeadPosition(); pos;) {
            const CRectWithZOrder* r = list.GetNext(pos);
            contents.emplace(r->left, r->bottom, r->right, r->top, r->zOrder);
        }
        return contents;
    }
    // Compares addresses, not coordinates. The cast is needed because the list stores non-const
    // pointers.
    bool Holds(const CRectWithZOrder* rect) const { return list.Find(const_cast<CRectWithZOrder*>(rect)) != nullptr; }
};

TEST(RectWithZOrder, DefaultsAndConstruction) {
    CRectWithZOrder rect;
    EXPECT_EQ(ZRect(rect.left, rect.bottom, rect.right, rect.top, rect.zOrder), ZRect(0, 0, 0, 0, -32768));
    CRectWithZOrder given(1, 2, 3, 4, 5);
    EXPECT_EQ(ZRect(given.left, given.bottom, given.right, given.top, given.zOrder), ZRect(1, 2, 3, 4, 5));
}

TEST(RectWithZOrder, AddingKeepsTheHigherZOrder) {
    {
        MergingDirtyList d;
        d.Add(0, 0, 10, 10, 5);
        EXPECT_EQ(d.Contents(), (std::multiset<ZRect>{{0, 0, 10, 10, 5}}));
    }
    // The second z-order is 10 - first, so the pair is added as 3, 7 and as 7, 3; both orders must
    // leave the 7.
    for (int16_t first : {int16_t(3), int16_t(7)}) {
        MergingDirtyList d;
        d.Add(0, 0, 10, 10, first);
        d.Add(0, 0, 10, 10, int16_t(10 - first));
        EXPECT_EQ(d.Contents(), (std::multiset<ZRect>{{0, 0, 10, 10, 7}})) << first;
    }
    {  // a lower rectangle inside a higher one disappears
        MergingDirtyList d;
        d.Add(0, 0, 30, 30, 5);
        d.Add(10, 10, 20, 20, 4);
        EXPECT_EQ(d.Contents(), (std::multiset<ZRect>{{0, 0, 30, 30, 5}}));
    }
    {  // a higher one inside cuts the outer one into four pieces around it
        MergingDirtyList d;
        d.Add(0, 0, 30, 30, 4);
        d.Add(10, 10, 20, 20, 5);
        // The rows below (0..9) and above (21..30) keep the full width, and the two side pieces
        // fill rows 10..20. Together with the inner 11 x 11 that is 310 + 310 + 110 + 110 + 121 =
        // 961 cells, the original 31 x 31.
        EXPECT_EQ(d.Contents(), (std::multiset<ZRect>{{0, 0, 30, 9, 4},
                                                     {0, 21, 30, 30, 4},
                                                     {0, 10, 9, 20, 4},
                                                     {21, 10, 30, 20, 4},
                                                     {10, 10, 20, 20, 5}}));
    }
    {  // the topmost of a stack stays whole even where it would need more pieces
        MergingDirtyList d;
        d.Add(5, 5, 8, 8, 9);
        d.Add(0, 0, 30, 30, 1);
        EXPECT_EQ(d.Contents().count({5, 5, 8, 8, 9}), 1u);
        // The newcomer is the lower one here, so it is cut into four pieces around the small
        // rectangle, which makes five elements.
        EXPECT_EQ(d.Contents().size(), 5u);
    }
}

// Two overlapping rectangles of one z-order: E is in the list, C is added.
// The table decides which of the two is cut; the area is the same either way.
TEST(RectWithZOrder, EqualZOrdersCutTheRectangleTheTableChooses) {
    struct Case {
        const char* name;
        ZRect e, c;
        std::multiset<ZRect> expected;
    };
    // The choice often follows the number of pieces: with C at (5, -5, 20, 20), cutting E leaves
    // one piece while cutting C would leave three. It is not a general rule. For E below C on C's
    // left edge, C is cut into two pieces although E would have left one. On a tie either may be
    // cut: E in "two pieces each", C in "one piece each".
    const Case cases[] = {
        {"identical", {0, 0, 9, 9, 1}, {0, 0, 9, 9, 1}, {{0, 0, 9, 9, 1}}},
        {"C inside E", {0, 0, 9, 9, 1}, {2, 2, 5, 9, 1}, {{0, 0, 9, 9, 1}}},
        {"E inside C", {2, 0, 5, 5, 1}, {0, 0, 9, 9, 1}, {{0, 0, 9, 9, 1}}},
        {"E needs fewer pieces", {0, 0, 9, 9, 1}, {5, -5, 20, 20, 1}, {{0, 0, 4, 9, 1}, {5, -5, 20, 20, 1}}},
        {"E below C on C's left edge",
         {0, 0, 9, 9, 1},
         {0, 5, 20, 20, 1},
         {{0, 0, 9, 9, 1}, {0, 10, 20, 20, 1}, {10, 5, 20, 9, 1}}},
        {"C needs fewer pieces", {5, -5, 20, 20, 1}, {0, 0, 9, 9, 1}, {{5, -5, 20, 20, 1}, {0, 0, 4, 9, 1}}},
        {"two pieces each", {0, 0, 9, 9, 1}, {5, 5, 20, 20, 1}, {{0, 0, 9, 4, 1}, {0, 5, 4, 9, 1}, {5, 5, 20, 20, 1}}},
        {"E across C within its rows",
         {-5, 3, 15, 6, 1},
         {0, 0, 9, 9, 1},
         {{-5, 3, 15, 6, 1}, {0, 0, 9, 2, 1}, {0, 7, 9, 9, 1}}},
        {"one piece each", {0, 0, 9, 9, 1}, {5, 0, 9, 20, 1}, {{0, 0, 9, 9, 1}, {5, 10, 9, 20, 1}}},
        {"E left of C in the same rows", {0, 0, 10, 10, 5}, {5, 0, 20, 10, 5}, {{0, 0, 4, 10, 5}, {5, 0, 20, 10, 5}}},
        {"E above C's lower right", {5, 0, 9, 20, 1}, {0, 0, 9, 9, 1}, {{5, 10, 9, 20, 1}, {0, 0, 9, 9, 1}}},
        {"E below C's upper right", {5, -10, 9, 9, 1}, {0, 0, 9, 9, 1}, {{5, -10, 9, -1, 1}, {0, 0, 9, 9, 1}}},
    };
    for (const Case& test : cases) {
        MergingDirtyList d;
        auto [el, eb, er, et, ez] = test.e;
        auto [cl, cb, cr, ct, cz] = test.c;
        CRectWithZOrder* e = d.Add(el, eb, er, et, ez);
        d.Add(cl, cb, cr, ct, cz);
        EXPECT_EQ(d.Contents(), test.expected) << test.name;
        // The contents look the same whichever of two equal rectangles goes, so the address has to
        // show that the older one stayed.
        if (std::string(test.name) == "identical") {
            EXPECT_TRUE(d.Holds(e)) << "the added one goes";
        }
    }
}

TEST(RectWithZOrder, SubtractingCutsEveryElement) {
    MergingDirtyList d;
    d.Add(0, 0, 30, 30, 3);
    CRectWithZOrder::SubRectWithZOrder(d.list, CRectWithZOrder(10, 10, 20, 20, -32767));
    EXPECT_EQ(d.Contents(), (std::multiset<ZRect>{{0, 0, 30, 30, 3}})) << "z-order -32767 subtracts nothing";

    // The z-order of the subtracted rectangle is not compared with the elements: 0 cuts an element
    // of 3. Of the values used here, just -32767 switches the subtraction off.
    CRectWithZOrder::SubRectWithZOrder(d.list, CRectWithZOrder(10, 10, 20, 20, 0));
    EXPECT_EQ(d.Contents(), (std::multiset<ZRect>{{0, 0, 30, 9, 3}, {0, 21, 30, 30, 3}, {0, 10, 9, 20, 3}, {21, 10, 30, 20, 3}}));

    const int before = CRectWithZOrder::sm_BufferedNewNetAllocs;
    CRectWithZOrder::SubRectWithZOrder(d.list, CRectWithZOrder(-5, -5, 35, 15, 0));
    // Rows up to 15 go. The bottom piece (rows 0..9) vanishes, the side pieces shrink from rows
    // 10..20 to 16..20, and the top piece is untouched, so four elements become three.
    EXPECT_EQ(d.Contents(), (std::multiset<ZRect>{{0, 21, 30, 30, 3}, {0, 16, 9, 20, 3}, {21, 16, 30, 20, 3}}));
    EXPECT_EQ(CRectWithZOrder::sm_BufferedNewNetAllocs, before - 1) << "the element wholly inside went back";

    CRectWithZOrder::SubRectWithZOrder(d.list, CRectWithZOrder(-100, -100, 100, 100, 0));
    EXPECT_TRUE(d.list.IsEmpty());
    CRectWithZOrder::SubRectWithZOrder(d.list, CRectWithZOrder(0, 0, 1, 1, 0));
    EXPECT_TRUE(d.list.IsEmpty());
}

// The model of a dirty list on a small grid: for each cell the greatest
// z-order added over it since it was last subtracted, or none.
constexpr int kGrid = 16;
using Cells = std::array<std::optional<int16_t>, kGrid * kGrid>;

// Every element lies in the grid and is not empty, no cell is covered twice,
// and the covered cells and their z-orders are those of the model.
void ExpectListMatches(const CRectWithZOrderList& list, const Cells& model, int round) {
    Cells seen;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        const CRectWithZOrder* r = list.GetNext(pos);
        // The range has to be checked before the loops, because the coordinates index the array.
        ASSERT_TRUE(0 <= r->left && r->left <= r->right && r->right < kGrid && 0 <= r->bottom &&
                    r->bottom <= r->top && r->top < kGrid)
            << "round " << round;
        for (int y = r->bottom; y <= r->top; ++y)
            for (int x = r->left; x <= r->right; ++x) {
                // A cell already set means that two elements overlap. The comparison at the end
                // would miss this if both had the same z-order.
                ASSERT_FALSE(seen[y * kGrid + x]) << "round " << round << " overlap at " << x << "," << y;
                seen[y * kGrid + x] = r->zOrder;
            }
    }
    ASSERT_EQ(seen, model) << "round " << round;
}

TEST(RectWithZOrder, RandomSequencesKeepTheListDisjointAndTheGreatestZOrders) {
    // A fixed seed and plain remainders instead of a library distribution repeat the same sequence
    // on each run, so the round number in a failure is enough to find it again.
    std::mt19937 random(20240601u);
    const int16_t zOrders[] = {-32768, 0, 1, 2};
    auto coordinate = [&] { return static_cast<int32_t>(random() % kGrid); };
    const int start = CRectWithZOrder::sm_BufferedNewNetAllocs;
    for (int round = 0; round < 400; ++round) {
        MergingDirtyList d;
        Cells model;
        const int steps = 1 + static_cast<int>(random() % 12);
        for (int step = 0; step < steps; ++step) {
            int32_t l = coordinate(), r = coordinate(), b = coordinate(), t = coordinate();
            if (l > r) std::swap(l, r);
            if (b > t) std::swap(b, t);
            const bool subtract = random() % 5 == 0;
            // About one step in five subtracts, and a quarter of those use -32767, which must
            // change nothing. The other values, -32768 included, do subtract.
            const int16_t z = subtract && random() % 4 == 0 ? int16_t(-32767) : zOrders[random() % 4];
            for (int y = b; y <= t; ++y)
                for (int x = l; x <= r; ++x) {
                    // Adding keeps the greater z-order, and value_or(z) lets an uncovered cell
                    // take the new one. Subtracting uncovers the cell whatever its z-order was.
                    std::optional<int16_t>& cell = model[y * kGrid + x];
                    if (!subtract)
                        cell = std::max(cell.value_or(z), z);
                    else if (z != -32767)
                        cell.reset();
                }
            if (subtract)
                CRectWithZOrder::SubRectWithZOrder(d.list, CRectWithZOrder(l, b, r, t, z));
            else
                d.Add(l, b, r, t, z);
            ExpectListMatches(d.list, model, round);
            // A failed ASSERT in the helper leaves the helper and not this test, so the loop must
            // be stopped here.
            if (HasFatalFailure()) return;
        }
    }
    // Each round's list has been destroyed by now, so a difference means a piece was dropped
    // without being given back.
    EXPECT_EQ(CRectWithZOrder::sm_BufferedNewNetAllocs, start) << "every piece went back to the pool";
}

TEST(RectWithZOrder, MergingJoinsAMovedAreaButNotFarOrFixedOnes) {
    {
        MergingDirtyList d;  // a 64 x 64 area left for one moved by (2, 3): pieces of one block
        d.Add(100, 200, 163, 263, -32768);
        d.Add(102, 203, 165, 266, -32768);
        ASSERT_GT(d.list.GetCount(), 1);
        CRectWithZOrder::MergeNeighbours(d.list, 4096);
        // The bounding box has 66 x 67 = 4422 cells and the two areas cover 4410. Joining all
        // pieces adds 12 cells, two corners of 2 x 3, far below the allowance.
        EXPECT_EQ(d.Contents(), (std::multiset<ZRect>{{100, 200, 165, 266, -32768}}));
    }
    {
        MergingDirtyList d;  // apart (one free column between), or joined only at great cost
        // Joining the first two would add just the ten cells of column 10, less than the allowance
        // of 50, but they do not touch. The strip in row 10 does touch the second one; their
        // common box of 391 x 11 = 4301 cells against 491 covered costs far too much.
        d.Add(0, 0, 9, 9, -32768);
        d.Add(11, 0, 20, 9, -32768);
        d.Add(10, 10, 400, 10, -32768);
        const std::multiset<ZRect> before = d.Contents();
        CRectWithZOrder::MergeNeighbours(d.list, 50);
        EXPECT_EQ(d.Contents(), before);
    }
    {
        MergingDirtyList d;  // an area of another z-order is neither taken in nor reached over
        d.Add(0, 0, 9, 9, -32768);
        d.Add(10, 2, 19, 11, -32768);
        // This sits in row 11, inside the box 0..19 by 0..11 that joining the other two would
        // need. It overlaps neither of them, so it is what blocks the merge.
        d.Add(3, 11, 5, 11, 7);
        const std::multiset<ZRect> before = d.Contents();
        CRectWithZOrder::MergeNeighbours(d.list, 4096);
        EXPECT_EQ(d.Contents(), before);
        d.list.RemoveTail()->Kill();  // the fixed one went in last and stayed whole
        CRectWithZOrder::MergeNeighbours(d.list, 4096);
        // With the obstacle gone the box of 20 x 12 = 240 cells replaces two areas of 100 cells,
        // adding 40.
        EXPECT_EQ(d.Contents(), (std::multiset<ZRect>{{0, 0, 19, 11, -32768}}));
    }
}

TEST(RectWithZOrder, MergingKeepsTheListDisjointAndOnlyAddsAreaOfTheLowestZOrder) {
    std::mt19937 random(20251216u);
    // Three in four rectangles have the lowest z-order, the one that may be merged; the 4 supplies
    // obstacles.
    const int16_t zOrders[] = {-32768, -32768, -32768, 4};
    auto coordinate = [&] { return static_cast<int32_t>(random() % kGrid); };
    const int start = CRectWithZOrder::sm_BufferedNewNetAllocs;
    for (int round = 0; round < 400; ++round) {
        MergingDirtyList d;
        Cells model;
        const int steps = 1 + static_cast<int>(random() % 10);
        for (int step = 0; step < steps; ++step) {
            int32_t l = coordinate(), b = coordinate();
            // Sides of one to five cells, cut off at the grid edge, leave gaps between rectangles
            // that a merge can fill.
            const int32_t r = std::min(kGrid - 1, l + static_cast<int32_t>(random() % 5));
            const int32_t t = std::min(kGrid - 1, b + static_cast<int32_t>(random() % 5));
            const int16_t z = zOrders[random() % 4];
            for (int y = b; y <= t; ++y)
                for (int x = l; x <= r; ++x) model[y * kGrid + x] = std::max(model[y * kGrid + x].value_or(z), z);
            d.Add(l, b, r, t, z);
        }
        const int count = d.list.GetCount();
        const int64_t allowance = random() % 20;
        CRectWithZOrder::MergeNeighbours(d.list, allowance);
        // What the merge added: cells of the lowest z-order, at most the
        // allowance for each element it saved.
        Cells merged;
        for (POSITION pos = d.list.GetHeadPosition(); pos;) {
            const CRectWithZOrder* r = d.list.GetNext(pos);
            for (int y = r->bottom; y <= r->top; ++y)
                for (int x = r->left; x <= r->right; ++x) {
                    ASSERT_FALSE(merged[y * kGrid + x]) << "round " << round << " overlap at " << x << "," << y;
                    merged[y * kGrid + x] = r->zOrder;
                }
        }
        int64_t added = 0;
        for (int cell = 0; cell < kGrid * kGrid; ++cell) {
            // Three cases per cell: a higher z-order must be unchanged, any other covered cell
            // must have the lowest z-order and counts as added if the model had none, and an
            // uncovered cell must have been uncovered before.
            if (model[cell] && *model[cell] != -32768) {
                ASSERT_EQ(merged[cell], model[cell]) << "round " << round << " cell " << cell;
            } else if (merged[cell]) {
                ASSERT_EQ(*merged[cell], -32768) << "round " << round << " cell " << cell;
                added += model[cell] ? 0 : 1;
            } else {
                ASSERT_FALSE(model[cell]) << "round " << round << " lost cell " << cell;
            }
        }
        // If seven elements become five with an allowance of 12, at most 24 cells may be new. With
        // an allowance of 0, merging may not add a cell.
        EXPECT_LE(added, allowance * (count - d.list.GetCount())) << "round " << round;
    }
    EXPECT_EQ(CRectWithZOrder::sm_BufferedNewNetAllocs, start) << "every merged element went back to the pool";
}

TEST(Rect2, Add2OptRectsKeepsTheListDisjointAndMerges) {
    // Returns the covered cells. EXPECT is used rather than ASSERT because a lambda that returns a
    // value cannot leave through ASSERT.
    auto contents = [](const CPtrList& list) {
        std::set<std::pair<int32_t, int32_t>> cells;  // x, y covered
        size_t area = 0;
        for (POSITION pos = list.GetHeadPosition(); pos;) {
            const auto* r = static_cast<const CRect2*>(list.GetNext(pos));
            EXPECT_LE(r->bottom, r->top);
            EXPECT_LE(r->left, r->right);
            for (int y = r->bottom; y <= r->top; ++y)
                for (int x = r->left; x <= r->right; ++x) cells.emplace(x, y), ++area;
        }
        // The area counts a cell once for each element covering it and the set counts it once in
        // total, so the two agree exactly when the elements are disjoint.
        EXPECT_EQ(area, cells.size()) << "elements overlap";
        return cells;
    };
    auto release = [](CPtrList& list) {
        while (!list.IsEmpty()) delete static_cast<CRect2*>(list.RemoveHead());
    };
    const int start = CRect2::sm_BufferedNewNetAllocs;
    {  // the same columns merge; the rectangle is normalised first
        CPtrList list;
        // These temporaries end with the statement, so the list must hold objects of its own,
        // which release deletes. The arguments are left, top, right, bottom: rows 0..9 and 5..15
        // over the same columns join to 0..15.
        CRect2(0, 9, 9, 0).Add2OptRects(list);
        CRect2(0, 5, 9, 15).Add2OptRects(list);
        ASSERT_EQ(list.GetCount(), 1);
        EXPECT_EQ(*static_cast<CRect2*>(list.GetHead()), CRect(0, 15, 9, 0));
        release(list);
    }
    std::mt19937 random(7u);
    for (int round = 0; round < 200; ++round) {
        CPtrList list;
        std::set<std::pair<int32_t, int32_t>> expected;
        for (int step = 1 + static_cast<int>(random() % 10); step > 0; --step) {
            const int32_t l = random() % 12, r = l + random() % 6, b = random() % 12, t = b + random() % 6;
            for (int y = b; y <= t; ++y)
                for (int x = l; x <= r; ++x) expected.emplace(x, y);
            CRect2(l, t, r, b).Add2OptRects(list);
            // Checking after each step, and not just at the end, catches an overlap or a lost cell
            // in the step that caused it.
            ASSERT_EQ(contents(list), expected) << "round " << round;
        }
        release(list);
    }
    EXPECT_EQ(CRect2::sm_BufferedNewNetAllocs, start);
}

TEST(RectPools, CountTakeAndReuseObjects) {
    const int start = CRectWithZOrder::sm_BufferedNewNetAllocs;
    auto* first = new CRectWithZOrder(1, 2, 3, 4, 5);
    EXPECT_EQ(CRectWithZOrder::sm_BufferedNewNetAllocs, start + 1);
    first->Kill();
    CRectWithZOrder::Kill(nullptr);
    EXPECT_EQ(CRectWithZOrder::sm_BufferedNewNetAllocs, start);
    // The old pointer is compared as an address and not dereferenced, since its object is already
    // back in the pool.
    auto* again = new CRectWithZOrder;
    EXPECT_EQ(again, first) << "the last object released is taken next";
    delete again;

    // More objects than a block holds: all distinct, aligned and writable.
    const int startRects = CRect2::sm_BufferedNewNetAllocs;
    // Two more than a block holds forces the pool to get another block while the first is still in
    // use.
    const int count = CRect2::sm_BufferedNewBlockLen + 2;
    std::vector<CRect2*> rects;
    for (int i = 0; i < count; ++i) rects.push_back(new CRect2(i, i, i, i));
    std::set<CRect2*> distinct(rects.begin(), rects.end());
    EXPECT_EQ(distinct.size(), rects.size());
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(rects[i]) % alignof(CRect2), 0u);
        // Each object was filled with its own index, so a wrong value here would mean that objects
        // share memory.
        EXPECT_EQ(rects[i]->left, i);
        delete rects[i];
    }
    EXPECT_EQ(CRect2::sm_BufferedNewNetAllocs, startRects);
}

TEST(RectPools, ServeSeveralThreads) {
    const int start = CRectWithZOrder::sm_BufferedNewNetAllocs;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            std::vector<CRectWithZOrder*> held;
            for (int i = 0; i < 5000; ++i) {
                held.push_back(new CRectWithZOrder(t, i, t, i, 0));
                if (i % 3 == 0) {
                    for (CRectWithZOrder* r : held) r->Kill();
                    held.clear();
                }
            }
            // The last index, 4999, is not divisible by 3, so one object is still held here.
            for (CRectWithZOrder* r : held) r->Kill();
        });
    // The counter is compared after all threads have ended; read earlier, it would include objects
    // still held.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(CRectWithZOrder::sm_BufferedNewNetAllocs, start);
}

}  // namespace
