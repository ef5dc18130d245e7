// Arranging 10,000 children of a collection under the formatted row layout
// and under the generic layout, each against the same placements computed
// in one loop over a std::vector of rectangles (the lower bound).  Before
// timing, each benchmark arranges the collection once and stops with an
// error unless every child sits where the vector places its rectangle.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "VodororDLL/widgets/base/CommonObjectEventManager.h"
#include "VodororDLL/widgets/collections/CommonObjectCollection.h"
#include "VodororDLL/widgets/layout/COGenericLayout.h"
#include "VodororDLL/widgets/layout/COLayoutColumnsFormated.h"
#include "bench/support/WorkMismatch.h"

namespace {

// Fill, Rects and the check in SamePlaces all count by this, so the collection and the vector
// always describe the same children.
constexpr int kChildren = 10000;
// Also serves as the height of the generic layout, which is a square of this side.
constexpr int kWidth = 1000;
constexpr int kSpacing = 5;

// A child reduced to a size and a stored position: the layout's SetPos is a plain store, and
// GetPos hands that position back for SamePlaces to compare. The empty overrides keep transform,
// clipping and z-order work out of the timing.
class Box : public CommonObject {
public:
    Box(CommonObjectEventManager* manager, int width, int height)
        : CommonObject(manager), m_width(width), m_height(height) {}
    tagPOINT32 GetPos() override { return m_pos; }
    int GetWidth() override { return m_width; }
    int GetHeight() override { return m_height; }
    using CommonObject::SetPos;
    void SetPos(int x, int y) override { m_pos = {x, y}; }
    void SetTransformMatrix(TransformMatrix*) override {}
    void SetClipRect(ActiveObject*) override {}
    void SetClipRect(CRect2*) override {}
    int AddZOrder(int) override { return 0; }
    void SetZOrder(int) override {}
    int GetZOrder() override { return 0; }
    bool IsObjectType(int type) override { return type == kObject; }

private:
    tagPOINT32 m_pos;
    int m_width;
    int m_height;
};

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

// Widths run from 10 to 16 and heights from 8 to 12. As 7 and 5 share no factor, the pair of sizes
// repeats only every 35 children.
int ChildWidth(int i) { return 10 + i % 7; }
int ChildHeight(int i) { return 8 + i % 5; }

void Fill(CommonObjectEventManager* manager, CommonObjectCollection& collection, const char* alignment) {
    for (int i = 0; i < kChildren; ++i) {
        auto* box = new Box(manager, ChildWidth(i), ChildHeight(i));
        // The four numbers are the left, bottom, right and top margins, in the order PlaceCentred
        // names them; change both together.
        if (alignment != nullptr) box->SetGenericLayoutInfo(alignment, 1, 2, 3, 4);
        collection.AddObject(box);
    }
}

std::vector<Rect> Rects() {
    std::vector<Rect> rects(kChildren);
    // Takes the sizes from the same functions and index as Fill, so rects[i] stands for the i-th
    // child added.
    for (int i = 0; i < kChildren; ++i) rects[i] = {0, 0, ChildWidth(i), ChildHeight(i)};
    return rects;
}

// The formatted row layout over a collection of the children, justified,
// rows toward the bottom.
COLayoutColumnsFormated* RowsLayout() {
    return new COLayoutColumnsFormated(0, 0, kWidth, 100000, kSpacing, kSpacing, COLayoutColumns::kJustified,
                                       COLayoutColumns::kYBottom);
}

// The same justified rows from a std::vector: collect a row, then place it.
void PlaceRows(std::vector<Rect>& rects) {
    // The bottom edge of the current row; it falls by the row's height plus the spacing, for
    // example from 100000 to 99983 after a first row 12 high.
    int base = 100000;
    size_t first = 0;
    int cursor = 0;
    // Places the children from first up to, but not including, end and returns the row's height.
    // It captures first by reference, so the caller may move first only after the call.
    auto placeRow = [&](size_t end) {
        const int count = static_cast<int>(end - first);
        int total = 0, height = 0;
        for (size_t k = first; k < end; ++k) {
            total += rects[k].width;
            height = std::max(height, rects[k].height);
        }
        const int gapTotal = kWidth - total;
        int running = 0;
        for (int j = 0; j < count; ++j) {
            Rect& r = rects[first + j];
            // Multiplying before dividing spreads the rounding over the row and gives the last
            // child the whole gap. The first row holds 55 children of total width 712, leaving
            // 288: child 1 lands at 10 + 288 / 54 = 15, and the last at 697 + 288 = 985, ending at
            // 1000. The test for j == 0 also avoids dividing by zero in a row of one.
            r.x = running + (j == 0 ? 0 : j * gapTotal / (count - 1));
            r.y = base - height;
            running += r.width;
        }
        return height;
    };
    for (size_t i = 0; i < rects.size(); ++i) {
        if (i != first) {
            cursor += kSpacing + rects[i].width;
            // The minimum spacing decides the break: children 0 to 54 need 982, and child 55 would
            // bring that to 1003, so it opens the next row.
            if (cursor > kWidth) {
                base -= placeRow(i) + kSpacing;
                first = i;
                cursor = rects[i].width;
            }
        } else {
            cursor = rects[i].width;
        }
    }
    // The last row has no overflowing child to trigger its placement; it is stretched to the full
    // width like the others.
    placeRow(rects.size());
}

// The same centred places from margins kept beside the rectangles.
void PlaceCentred(std::vector<Rect>& rects) {
    const int left = 1, bottom = 2, right = 3, top = 4;
    for (Rect& r : rects) {
        // Evaluated left to right, so the halving comes last and truncates. Child 0, 10 by 8,
        // lands at x = 1 + 986 / 2 = 494 and y = 4 + 986 / 2 = 497.
        r.x = left + (kWidth - r.width - left - right) * 1 / 2;
        r.y = top + (kWidth - r.height - top - bottom) * (2 - 1) / 2;
    }
}

// True when the collection, arranged once, holds its children where `place`
// puts the rectangles; otherwise the benchmark stops with the first child
// placed elsewhere.
bool SamePlaces(benchmark::State& state, COLayout* layout, const char* alignment, void (*place)(std::vector<Rect>&)) {
    // Declared before the collection, so it is destroyed after it.
    CommonObjectEventManager manager(nullptr);
    CommonObjectCollection collection(&manager);
    Fill(&manager, collection, alignment);
    collection.SetLayout(layout);
    collection.ArrangeSelf();
    std::vector<Rect> rects = Rects();
    place(rects);
    int i = 0;
    for (ICommonObject* child = collection.GetFirstLivingChild(); child != nullptr;
         child = child->GetNextLivingSibling(), ++i) {
        const tagPOINT32 at = child->GetPos();
        // The bound is tested first, so a surplus child is reported without reading past the end
        // of rects.
        if (i >= kChildren || at.x != rects[i].x || at.y != rects[i].y) {
            const std::string message =
                "child " + std::to_string(i) + " is at (" + std::to_string(at.x) + ", " + std::to_string(at.y) +
                "), the vector places it at " +
                (i < kChildren ? "(" + std::to_string(rects[i].x) + ", " + std::to_string(rects[i].y) + ")"
                               : std::string("nothing"));
            benchsupport::StopOnMismatch(state, message);
            return false;
        }
    }
    // A surplus child has already stopped the loop above, so this catches a collection that holds
    // too few.
    if (i != kChildren) {
        benchsupport::StopOnMismatch(
            state, "the collection placed " + std::to_string(i) + " children of " + std::to_string(kChildren));
        return false;
    }
    return true;
}

// Each call builds a fresh layout, so the checked collection shares nothing with the timed one.
bool SameRows(benchmark::State& state) { return SamePlaces(state, RowsLayout(), nullptr, PlaceRows); }
bool SameCentred(benchmark::State& state) {
    return SamePlaces(state, new COGenericLayout(0, 0, kWidth, kWidth), "CC", PlaceCentred);
}

void BM_ArrangeColumnsFormated(benchmark::State& state) {
    // Google Benchmark may call this function several times while choosing the iteration count;
    // the check and the filling then repeat, but outside the timed loop.
    if (!SameRows(state)) return;
    CommonObjectEventManager manager(nullptr);
    CommonObjectCollection collection(&manager);
    Fill(&manager, collection, nullptr);
    auto* layout = RowsLayout();
    collection.SetLayout(layout);
    for (auto _ : state) {
        // Runs inside the timed loop, so its cost counts towards each arrangement.
        layout->GroupChanged();
        collection.ArrangeSelf();
        benchmark::DoNotOptimize(collection.GetHeight());
    }
    state.SetItemsProcessed(state.iterations() * kChildren);
}
BENCHMARK(BM_ArrangeColumnsFormated)->Unit(benchmark::kMicrosecond);

void BM_Peer_VectorRows(benchmark::State& state) {
    if (!SameRows(state)) return;
    std::vector<Rect> rects = Rects();
    for (auto _ : state) {
        // Only x and y are written and the row state is local to the call, so every iteration does
        // the same work on the same rectangles.
        PlaceRows(rects);
        benchmark::DoNotOptimize(rects.data());
    }
    state.SetItemsProcessed(state.iterations() * kChildren);
}
BENCHMARK(BM_Peer_VectorRows)->Unit(benchmark::kMicrosecond);

void BM_ArrangeGeneric(benchmark::State& state) {
    if (!SameCentred(state)) return;
    CommonObjectEventManager manager(nullptr);
    CommonObjectCollection collection(&manager);
    // The alignment and the layout's size must match those in SameCentred, or the check would
    // cover a different arrangement from the timed one.
    Fill(&manager, collection, "CC");
    collection.SetLayout(new COGenericLayout(0, 0, kWidth, kWidth));
    for (auto _ : state) {
        collection.ArrangeSelf();
        benchmark::DoNotOptimize(collection.GetWidth());
    }
    state.SetItemsProcessed(state.iterations() * kChildren);
}
BENCHMARK(BM_ArrangeGeneric)->Unit(benchmark::kMicrosecond);

void BM_Peer_VectorCentred(benchmark::State& state) {
    if (!SameCentred(state)) return;
    std::vector<Rect> rects = Rects();
    for (auto _ : state) {
        PlaceCentred(rects);
        benchmark::DoNotOptimize(rects.data());
    }
    state.SetItemsProcessed(state.iterations() * kChildren);
}
BENCHMARK(BM_Peer_VectorCentred)->Unit(benchmark::kMicrosecond);

}  // namespace
