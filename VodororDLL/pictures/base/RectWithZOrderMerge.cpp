// Merging the neighbouring areas of a dirty list.  A dirty area costs a
// fixed amount besides its pixels (clearing it, every object's test and
// blit against it, the copy to the window), and a moving object leaves its
// old and new places cut into several pieces: their bounding rectangle is
// hardly larger than the pieces together.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "VodororDLL/pictures/base/RectWithZOrder.h"

namespace {

// An inclusive rectangle with rows numbered upwards (b <= t).
struct Extent {
    int32_t l, b, r, t;

    int64_t Pixels() const { return (int64_t{r} - l + 1) * (int64_t{t} - b + 1); }
    bool Overlaps(const Extent& o) const { return r >= o.l && o.r >= l && t >= o.b && o.t >= b; }
    // Overlapping or side by side, with no pixel between them.
    bool Touches(const Extent& o) const {
        return int64_t{r} + 1 >= o.l && int64_t{o.r} + 1 >= l && int64_t{t} + 1 >= o.b && int64_t{o.t} + 1 >= b;
    }
    Extent Joined(const Extent& o) const {
        return {std::min(l, o.l), std::min(b, o.b), std::max(r, o.r), std::max(t, o.t)};
    }
};

Extent ExtentOf(const CRectWithZOrder& rect) { return {rect.left, rect.bottom, rect.right, rect.top}; }

// An element that may be merged; `rect` is null once it went into another.
struct Mergeable {
    CRectWithZOrder* rect;
    POSITION pos;
    Extent extent;
    int64_t pixels;
    uint32_t mark;
};

}  // namespace

namespace {

// The elements that may be merged, and the ones no merged area may reach.
class Merger {
public:
    Merger(CRectWithZOrderList& list, int64_t pixelsPerRect) : list_(list), pixelsPerRect_(pixelsPerRect) {}

    void Collect() {
        areas_.reserve(static_cast<size_t>(list_.GetCount()));
        for (POSITION pos = list_.GetHeadPosition(); pos != nullptr;) {
            const POSITION at = pos;
            CRectWithZOrder* rect = list_.GetNext(pos);
            const Extent extent = ExtentOf(*rect);
            if (rect->zOrder == CRectWithZOrder::kLowestZOrder)
                areas_.push_back(Mergeable{rect, at, extent, extent.Pixels(), 0});
            else
                fixed_.push_back(extent);
        }
    }

    // Groups of touching elements, each merged whole when that pays, else
    // pair by pair.
    void Run() {
        const size_t n = areas_.size();
        if (n < 2) return;
        std::vector<size_t> parent(n);
        for (size_t i = 0; i < n; ++i) parent[i] = i;
        const auto root = [&parent](size_t i) {
            while (parent[i] != i) i = parent[i] = parent[parent[i]];
            return i;
        };
        for (size_t i = 0; i < n; ++i) {
            for (size_t j = i + 1; j < n; ++j) {
                if (areas_[i].extent.Touches(areas_[j].extent)) parent[root(j)] = root(i);
            }
        }
        // The members of each group one after the other.
        std::vector<size_t> order(n);
        for (size_t i = 0; i < n; ++i) order[i] = i;
        for (size_t i = 0; i < n; ++i) parent[i] = root(i);
        std::sort(order.begin(), order.end(), [&parent](size_t a, size_t b) {
            return parent[a] != parent[b] ? parent[a] < parent[b] : a < b;
        });
        for (size_t first = 0; first < n;) {
            size_t end = first + 1;
            while (end < n && parent[order[end]] == parent[order[first]]) ++end;
            const std::span<const size_t> members(order.data() + first, end - first);
            if (members.size() >= 2 && !TryMerge(members)) MergePairs(members);
            first = end;
        }
    }

private:
    // Merges the given elements, and every element their bounding rectangle
    // reaches, when the pixels added are within the allowance.
    bool TryMerge(std::span<const size_t> members) {
        size_t keep = SIZE_MAX;
        Extent box{};
        ++mark_;
        group_.clear();
        int64_t covered = 0;
        for (const size_t k : members) {
            Mergeable& area = areas_[k];
            if (area.rect == nullptr || area.mark == mark_) continue;
            box = group_.empty() ? area.extent : box.Joined(area.extent);
            area.mark = mark_;
            group_.push_back(k);
            covered += area.pixels;
            if (keep == SIZE_MAX) keep = k;
        }
        if (group_.size() < 2) return false;
        // The bounding rectangle takes every element it reaches in whole, so
        // that the list stays disjoint without cutting.
        for (bool grew = true; grew;) {
            grew = false;
            for (size_t k = 0; k < areas_.size(); ++k) {
                Mergeable& area = areas_[k];
                if (area.rect == nullptr || area.mark == mark_ || !box.Overlaps(area.extent)) continue;
                area.mark = mark_;
                group_.push_back(k);
                covered += area.pixels;
                box = box.Joined(area.extent);
                grew = true;
            }
        }
        if (box.Pixels() - covered > pixelsPerRect_ * static_cast<int64_t>(group_.size() - 1)) return false;
        for (const Extent& other : fixed_) {
            if (box.Overlaps(other)) return false;
        }
        Mergeable& kept = areas_[keep];
        kept.rect->left = box.l;
        kept.rect->bottom = box.b;
        kept.rect->right = box.r;
        kept.rect->top = box.t;
        kept.extent = box;
        kept.pixels = box.Pixels();
        for (const size_t k : group_) {
            if (k == keep) continue;
            list_.RemoveAt(areas_[k].pos);
            delete areas_[k].rect;
            areas_[k].rect = nullptr;
        }
        return true;
    }

    // Within a group too spread out to merge whole: touching pairs, until
    // no pair merges.
    void MergePairs(std::span<const size_t> members) {
        for (bool merged = true; merged;) {
            merged = false;
            for (size_t a = 0; a < members.size(); ++a) {
                for (size_t b = a + 1; b < members.size(); ++b) {
                    const Mergeable& first = areas_[members[a]];
                    const Mergeable& second = areas_[members[b]];
                    if (first.rect == nullptr || second.rect == nullptr || !first.extent.Touches(second.extent))
                        continue;
                    // Taking in further elements rarely pays for a pair this far apart.
                    const Extent box = first.extent.Joined(second.extent);
                    if (box.Pixels() - first.pixels - second.pixels > pixelsPerRect_) continue;
                    const std::array<size_t, 2> pair{members[a], members[b]};
                    merged = TryMerge(pair) || merged;
                }
            }
        }
    }

    CRectWithZOrderList& list_;
    const int64_t pixelsPerRect_;
    std::vector<Mergeable> areas_;
    std::vector<Extent> fixed_;
    std::vector<size_t> group_;
    uint32_t mark_ = 0;
};

}  // namespace

void CRectWithZOrder::MergeNeighbours(CRectWithZOrderList& list, int64_t pixelsPerRect) {
    if (list.GetCount() < 2) return;
    Merger merger(list, pixelsPerRect);
    merger.Collect();
    merger.Run();
}
