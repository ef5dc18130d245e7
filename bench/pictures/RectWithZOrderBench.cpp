// Collecting a frame's dirty rectangles: 1,000 random rectangles added to a
// dirty list, against pixman's union of the same rectangles into one region
// (which keeps no z-orders).  Before timing, each benchmark builds both
// once and stops with an error unless they cover the same pixels: the
// list's elements, disjoint (their areas add up to the region's), cover
// exactly pixman's region.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "VodororDLL/pictures/base/RectWithZOrder.h"
#include "bench/support/WorkMismatch.h"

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

// pixman's union of the rectangles (inclusive edges become pixman's
// half-open boxes) into `region`, which must be initialised.
void UnionInto(pixman_region32_t& region, const std::vector<InclusiveRect>& rects) {
    for (const InclusiveRect& r : rects)
        pixman_region32_union_rect(&region, &region, r.left, r.bottom, static_cast<unsigned>(r.right - r.left + 1),
                                   static_cast<unsigned>(r.top - r.bottom + 1));
}

int64_t Area(const pixman_region32_t& region) {
    int count = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(const_cast<pixman_region32_t*>(&region), &count);
    int64_t area = 0;
    for (int i = 0; i < count; ++i) area += int64_t{boxes[i].x2 - boxes[i].x1} * (boxes[i].y2 - boxes[i].y1);
    return area;
}

// True when the dirty list and pixman's region of the rectangles cover the
// same pixels, the list's elements without overlaps.
bool SameCover(benchmark::State& state, const std::vector<InclusiveRect>& rects) {
    CRectWithZOrderList list(1000);
    for (const InclusiveRect& r : rects)
        CRectWithZOrder::AddRectWithZOrder(list, new CRectWithZOrder(r.left, r.bottom, r.right, r.top, r.zOrder));
    std::vector<InclusiveRect> elements;
    int64_t elementArea = 0;
    for (POSITION at = list.GetHeadPosition(); at != nullptr;) {
        const CRectWithZOrder* e = list.GetNext(at);
        elements.push_back({e->left, e->bottom, e->right, e->top, e->zOrder});
        elementArea += int64_t{e->right - e->left + 1} * (e->top - e->bottom + 1);
    }
    while (!list.IsEmpty()) list.RemoveHead()->Kill();
    pixman_region32_t ours, peer;
    pixman_region32_init(&ours);
    pixman_region32_init(&peer);
    UnionInto(ours, elements);
    UnionInto(peer, rects);
    const bool same = pixman_region32_equal(&ours, &peer) && elementArea == Area(peer);
    if (!same)
        benchsupport::StopOnMismatch(
            state, "the dirty list's " + std::to_string(elements.size()) + " elements cover " +
                       std::to_string(Area(ours)) + " pixels (areas adding up to " + std::to_string(elementArea) +
                       "), pixman's region " + std::to_string(Area(peer)) +
                       (pixman_region32_equal(&ours, &peer) ? ", the same pixels" : ", other pixels"));
    pixman_region32_fini(&ours);
    pixman_region32_fini(&peer);
    return same;
}

void BM_DirtyList(benchmark::State& state) {
    const std::vector<InclusiveRect> rects = MakeRects(state.range(0) != 0);
    if (!SameCover(state, rects)) return;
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
    if (!SameCover(state, rects)) return;
    size_t boxes = 0;
    for (auto _ : state) {
        pixman_region32_t region;
        pixman_region32_init(&region);
        UnionInto(region, rects);
        boxes = static_cast<size_t>(pixman_region32_n_rects(&region));
        pixman_region32_fini(&region);
    }
    state.counters["elements"] = static_cast<double>(boxes);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rects.size()));
}
BENCHMARK(BM_PixmanRegionUnion)->ArgName("mixed_z")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
