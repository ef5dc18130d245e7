// The covered pixels of a redraw: the stretches handed out against a plain
// pixel-by-pixel model, across word edges and past the target's sides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <vector>

#include "VodororDLL/pictures/sprites/SpriteCover.h"

namespace {

constexpr int32_t kCoverWidth = 150;  // two and a bit words
constexpr int32_t kCoverHeight = 3;

struct CoverStretch {
    int32_t row, first, count;
    bool operator==(const CoverStretch&) const = default;
};

std::ostream& operator<<(std::ostream& out, const CoverStretch& s) {
    return out << "row " << s.row << " from " << s.first << " count " << s.count;
}

// The stretches of `open` columns (true) in order.
std::vector<CoverStretch> OpenStretches(int32_t row, const std::vector<bool>& open) {
    std::vector<CoverStretch> stretches;
    for (int32_t x = 0; x < kCoverWidth; ++x) {
        if (!open[x]) continue;
        if (!stretches.empty() && stretches.back().first + stretches.back().count == x)
            ++stretches.back().count;
        else
            stretches.push_back({row, x, 1});
    }
    return stretches;
}

std::vector<CoverStretch> AppendedStretches(const SpriteCover& cover, size_t from) {
    std::vector<CoverStretch> out;
    const SpriteSegments range = cover.Range(from, cover.Count());
    for (const SpriteSegment* s = range.begin; s != range.end; ++s) out.push_back({s->row, s->first, s->count});
    return out;
}

TEST(SpriteCover, HandsOutExactlyTheUncoveredPixelsAskedFor) {
    std::mt19937 random(5);
    const auto pick = [&random](int32_t low, int32_t high) {
        return low + static_cast<int32_t>(random() % static_cast<uint32_t>(high - low + 1));
    };
    // One cover for all rounds: each reset must forget the last round's pixels.
    SpriteCover cover;
    for (int round = 0; round < 40; ++round) {
        cover.Reset(kCoverWidth, kCoverHeight);
        std::vector<std::vector<bool>> covered(kCoverHeight, std::vector<bool>(kCoverWidth, false));
        for (int step = 0; step < 60; ++step) {
            const int32_t row = pick(0, kCoverHeight - 1);
            const size_t before = cover.Count();
            std::vector<bool> open(kCoverWidth, false);
            const int kind = pick(0, 2);
            if (kind == 0) {  // a range of columns, some of them whole words
                const int32_t a = pick(0, kCoverWidth - 1), b = pick(a, std::min(kCoverWidth - 1, a + pick(0, 2) * 70));
                for (int32_t x = a; x <= b; ++x) open[x] = !covered[row][x];
                const int then = pick(0, 2);  // cover the range afterwards, at once, or not
                if (then == 1) {
                    cover.AddVisibleAndCover(row, a, b);
                } else {
                    cover.AddVisible(row, a, b);
                }
                ASSERT_EQ(AppendedStretches(cover, before), OpenStretches(row, open))
                    << "round " << round << " step " << step;
                if (then == 0) cover.Cover(row, a, b);
                if (then != 2) {
                    for (int32_t x = a; x <= b; ++x) covered[row][x] = true;
                }
            } else {
                // 64 columns from `first`, which may start left of the target
                // or end right of it; only columns within it are drawn.
                const int32_t first = kind == 1 ? pick(-63, -1) : pick(0, kCoverWidth - 1);
                uint64_t draws = random() | static_cast<uint64_t>(random()) << 32;
                if (pick(0, 3) == 0) draws = ~uint64_t{0};
                uint64_t copies = draws & (random() | static_cast<uint64_t>(random()) << 32 | (pick(0, 1) ? ~0ull : 0));
                for (int b = 0; b < 64; ++b) {
                    const int32_t x = first + b;
                    if (x < 0 || x >= kCoverWidth) {
                        draws &= ~(uint64_t{1} << b);
                        copies &= ~(uint64_t{1} << b);
                    } else {
                        open[x] = (draws >> b & 1) && !covered[row][x];
                    }
                }
                cover.TakeRow64(row, first, draws, copies);
                ASSERT_EQ(AppendedStretches(cover, before), OpenStretches(row, open))
                    << "round " << round << " step " << step;
                for (int b = 0; b < 64; ++b)
                    if (copies >> b & 1) covered[row][first + b] = true;
            }
        }
    }
}

}  // namespace
