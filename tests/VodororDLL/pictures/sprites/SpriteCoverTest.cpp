// The covered pixels of a redraw: the stretches handed out against a plain
// pixel-by-pixel model, across word edges and past the target's sides; and
// sprites drawn by their visible stretches against whole blits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <random>
#include <vector>

#include "VodororDLL/pictures/base/RectWithZOrder.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/pictures/sprites/SpriteCover.h"
#include "tests/VodororDLL/doubles/MemoryBitmap.h"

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

// A narrow true-colour sprite (format C) like a soft-edged ball: each row
// draws one stretch of pixels (edges of weights of their own, a middle run
// sharing one weight, mostly 0), some reaching the sprite's sides, and
// every fifth row has a transparent gap inside.  The buffer ends at the
// last colour byte, so a read past the picture's bytes overflows it.
struct BallSprite {
    std::vector<unsigned char> buffer;
    ObjectPicture picture{nullptr, "ball", "ball.bmp", "ball_m.bmp"};

    BallSprite(int32_t width, int32_t height, std::mt19937& random) {
        const auto pick = [&random](int32_t low, int32_t high) {
            return low + static_cast<int32_t>(random() % static_cast<uint32_t>(high - low + 1));
        };
        const auto weight = [&] {
            const int32_t kind = pick(0, 3);
            return static_cast<unsigned char>(kind == 0 ? 0 : kind == 1 ? 255 : pick(1, 254));
        };
        std::vector<unsigned char> bytes;
        for (int32_t row = 0; row < height; ++row) {
            std::vector<unsigned char> codes;
            int32_t drawn = 0;
            const auto transparent = [&](int32_t n) {
                if (n > 0) codes.push_back(static_cast<unsigned char>(0xC0 | (n - 1)));
            };
            const auto own = [&](int32_t n) {
                codes.push_back(static_cast<unsigned char>(0x80 | (n - 1)));
                for (int32_t i = 0; i < n; ++i) codes.push_back(weight());
                drawn += n;
            };
            const int32_t first = pick(0, 2) == 0 ? 0 : pick(0, width / 3);
            const int32_t last = pick(0, 2) == 0 ? width - 1 : pick(first, width - 1);
            const int32_t n = last - first + 1;
            transparent(first);
            if (row % 5 == 4 && n >= 3) {
                const int32_t gap = pick(1, n - 2);
                own(gap);
                transparent(1);
                own(n - gap - 1);
            } else if (n >= 8) {
                const int32_t left = pick(1, 3), right = pick(1, 3);
                own(left);
                codes.push_back(static_cast<unsigned char>(n - left - right - 2));
                codes.push_back(pick(0, 2) == 0 ? weight() : 0);
                drawn += n - left - right;
                own(right);
            } else {
                own(n);
            }
            transparent(width - 1 - last);
            bytes.insert(bytes.end(), codes.begin(), codes.end());
            for (int32_t i = 0; i < 3 * drawn; ++i) bytes.push_back(static_cast<unsigned char>(random()));
        }
        buffer = bytes;  // exactly as long as the rows
        picture.SetPicGeometry(static_cast<short>(width), static_cast<short>(height), 0, 0, static_cast<short>(width),
                               static_cast<short>(height));
        unsigned char* cursor = buffer.data();
        picture.LoadData(nullptr, 1, &cursor, buffer.data() + buffer.size());
    }
};

// Balls of several widths up to 64 piled over each other, partly off every
// side of the target: found from front to back and drawn by their visible
// stretches from back to front, they give the bytes of blitting each whole
// in turn, and write nothing past the target's rows.
TEST(SpriteCoverDraw, VisibleStretchesGiveTheBytesOfWholeBlits) {
    constexpr int32_t kWidth = 120, kHeight = 50;
    std::mt19937 random(17);
    std::vector<std::unique_ptr<BallSprite>> balls;
    for (int32_t width : {64, 47, 16, 9, 1}) balls.push_back(std::make_unique<BallSprite>(width, 30, random));
    doubles::MemoryBitmap byStretches(kWidth, kHeight, Picture::kTrueColour | Picture::kNoAlpha);
    doubles::MemoryBitmap whole(kWidth, kHeight, Picture::kTrueColour | Picture::kNoAlpha);
    for (int32_t row = 0; row < kHeight; ++row) {
        std::vector<unsigned char> bytes(3 * kWidth);
        for (auto& b : bytes) b = static_cast<unsigned char>(random());
        byStretches.SetColourRow(row, bytes);
        whole.SetColourRow(row, bytes);
    }
    CRectWithZOrderList dirty;
    dirty.AddTail(new CRectWithZOrder(0, 0, kWidth - 1, kHeight - 1, CRectWithZOrder::kLowestZOrder));
    struct Placed {
        ObjectPicture* picture;
        int32_t x, y;
        size_t from = 0, to = 0;
    };
    std::vector<Placed> placed;
    for (int i = 0; i < 40; ++i) {
        placed.push_back({&balls[static_cast<size_t>(i) % balls.size()]->picture,
                          static_cast<int32_t>(random() % (kWidth + 60)) - 50,
                          static_cast<int32_t>(random() % (kHeight + 20)) - 20});
    }
    SpriteCover cover;
    cover.Reset(kWidth, kHeight);
    for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
        it->from = cover.Count();
        ASSERT_TRUE(it->picture->CoverDirty(cover, &byStretches, it->x, it->y, false, 0, dirty, nullptr));
        it->to = cover.Count();
    }
    for (const Placed& p : placed) {
        p.picture->DrawVisible(&byStretches, p.x, p.y, false, cover.Range(p.from, p.to));
        p.picture->Blit(&whole, p.x, p.y, nullptr, 0, dirty, nullptr);
    }
    for (int32_t row = 0; row < kHeight; ++row) ASSERT_EQ(byStretches.ColourRow(row), whole.ColourRow(row)) << row;
    EXPECT_TRUE(byStretches.PaddingIntact());
    while (!dirty.IsEmpty()) delete dirty.RemoveHead();
}

}  // namespace
