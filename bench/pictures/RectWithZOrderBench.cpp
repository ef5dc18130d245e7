// Collecting a frame's dirty rectangles: 1,000 random rectangles added to a
// dirty list, against pixman's union of the same rectangles into one region
// (which keeps no z-orders).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <random>
#include <vector>

#include "VodororDLL/pictures/base/RectWithZOrder.h"

namespace {

struct InclusiveRect {
    int32_t left, bottom, right, top;
    int16_t zOrder;
};

// Rectangles of 1 to 120 pixels a side on an 800 x 600 screen; z-orders all
// equal or spread over 0..15.
std::vector<InclusiveRect> MakeRects(bool mixedZOrders) {
    std::mt19937 random(1234u);
    std::vector<InclusiveRect> rects(1000);
    for (InclusiveRect& r : rects) {
        r.left = static_cast<int32_t>(random() % 800);
        r.bottom = static_cast<int32_t>(random() % 600);
        r.right = r.left + static_cast<int32_t>(random() % 120);
        r.top = r.bottom + static_cast<int32_t>(random() % 120);
        r.zOrder = mixedZOrders ? static_cast<int16_t>(random() % 16) : int16_t(0);
    }
    return rects;
}

void BM_DirtyList(benchmark::State& state) {
    const std::vector<InclusiveRect> rects = MakeRects(state.range(0) != 0);
    size_t elements = 0;
    for (auto _ : state) {
        CRectWithZOrderList list(1000);
        for (const InclusiveRect& r : rects)
            CRectWithZOrder::AddRectWithZOrder(list, new CRectWithZOrder(r.left, r.bottom, r.right, r.top, r.zOrder));
        elements = static_cast<size_t>(list.GetCount());
        while (!list.IsEmpty()) list.RemoveHead()->Kill();
    }
    state.counters["elements"] = static_cast<double>(elements);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rects.size()));
}
BENCHMARK(BM_DirtyList)->ArgName("mixed_z")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_PixmanRegionUnion(benchmark::State& state) {
    const std::vector<InclusiveRect> rects = MakeRects(state.range(0) != 0);
    size_t boxes = 0;
    for (auto _ : state) {
        pixman_region32_t region;
        pixman_region32_init(&region);
        // Inclusive edges become pixman's half-open boxes.
        for (const InclusiveRect& r : rects)
            pixman_region32_union_rect(&region, &region, r.left, r.bottom, static_cast<unsigned>(r.right - r.left + 1),
                                       static_cast<unsigned>(r.top - r.bottom + 1));
        boxes = static_cast<size_t>(pixman_region32_n_rects(&region));
        pixman_region32_fini(&region);
    }
    state.counters["elements"] = static_cast<double>(boxes);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rects.size()));
}
BENCHMARK(BM_PixmanRegionUnion)->ArgName("mixed_z")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
