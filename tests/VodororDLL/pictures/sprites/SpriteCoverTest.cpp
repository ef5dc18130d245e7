// The covered pixels of a redraw: the stretches handed out against a plain
// pixel-by-pixel model, across word edges and past the target's sides; and
// sprites drawn by their visible stretches and by whole blits against
// their pixels mixed one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <latch>
#include <memory>
#include <ostream>
#include <random>
#include <thread>
#include <vector>

#include "Platform/simd/PixelKernels.h"
#include "VodororDLL/pictures/base/RectWithZOrder.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/pictures/sprites/SpriteCover.h"
#include "tests/VodororDLL/doubles/MemoryBitmap.h"

namespace {

using doubles::MemoryBitmap;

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

// What a true-colour sprite (format C) shows, pixel by pixel: each pixel's
// weight (255 transparent, 0 opaque) and colour, row 0 first; and its rows
// as the loader reads them, in a buffer that ends at the last colour byte,
// so that a read past the picture's bytes overflows it.
struct ModelSprite {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<unsigned char> weights;
    std::vector<unsigned char> colours;
    std::vector<unsigned char> buffer;
    ObjectPicture picture{nullptr, "sprite", "sprite.bmp", "sprite_m.bmp"};

    ModelSprite(int32_t w, int32_t h)
        : width(w), height(h), weights(static_cast<size_t>(w) * h, 255), colours(static_cast<size_t>(w) * h * 3) {}

    // One row's codes, written piece by piece from its left.
    struct Row {
        Row(ModelSprite& s, std::mt19937& r, int32_t at) : sprite(s), random(r), row(at) {}
        ModelSprite& sprite;
        std::mt19937& random;
        int32_t row;
        int32_t pos = 0;
        std::vector<unsigned char> codes;
        std::vector<int32_t> drawn;  // pixels with colours, left to right

        void Transparent(int32_t n) {  // 1 ... 64
            if (n > 0) codes.push_back(static_cast<unsigned char>(0xC0 | (n - 1)));
            pos += n;
        }
        void Own(int32_t n, const std::function<unsigned char()>& weight) {  // 1 ... 64
            codes.push_back(static_cast<unsigned char>(0x80 | (n - 1)));
            for (int32_t i = 0; i < n; ++i) codes.push_back(Put(weight()));
        }
        void Shared(int32_t n, unsigned char weight) {  // 2 ... 129
            codes.push_back(static_cast<unsigned char>(n - 2));
            codes.push_back(weight);
            for (int32_t i = 0; i < n; ++i) Put(weight);
        }
        unsigned char Put(unsigned char weight) {
            sprite.weights[static_cast<size_t>(row) * sprite.width + pos] = weight;
            drawn.push_back(pos++);
            return weight;
        }
        void End() {
            ASSERT_EQ(pos, sprite.width);
            sprite.buffer.insert(sprite.buffer.end(), codes.begin(), codes.end());
            for (int32_t x : drawn) {
                for (int c = 0; c < 3; ++c) {
                    const auto byte = static_cast<unsigned char>(random());
                    sprite.colours[(static_cast<size_t>(row) * sprite.width + x) * 3 + c] = byte;
                    sprite.buffer.push_back(byte);
                }
            }
        }
    };

    void Load() {
        picture.SetPicGeometry(static_cast<short>(width), static_cast<short>(height), 0, 0, static_cast<short>(width),
                               static_cast<short>(height));
        unsigned char* cursor = buffer.data();
        picture.LoadData(nullptr, 1, &cursor, buffer.data() + buffer.size());
    }

    // Paints the sprite at (x, y), mirrored or not, into `rows` (colours of
    // a target, row by row) within the rectangle, each pixel mixed alone.
    void Paint(std::vector<std::vector<unsigned char>>& rows, int32_t x, int32_t y, bool mirrored,
               const CRectWithZOrder& rect) const {
        const auto targetWidth = static_cast<int32_t>(rows[0].size() / 3);
        for (int32_t r = 0; r < height; ++r) {
            const int32_t ty = y + r;
            if (ty < std::max(rect.bottom, 0) || ty > std::min(rect.top, static_cast<int32_t>(rows.size()) - 1))
                continue;
            for (int32_t c = 0; c < width; ++c) {
                const int32_t tx = mirrored ? x + width - 1 - c : x + c;
                if (tx < std::max(rect.left, 0) || tx > std::min(rect.right, targetWidth - 1)) continue;
                const size_t at = static_cast<size_t>(r) * width + c;
                if (weights[at] == 255) continue;
                platform::simd::MixPixels24(&rows[static_cast<size_t>(ty)][3 * static_cast<size_t>(tx)],
                                            &colours[3 * at], &weights[at], 1);
            }
        }
    }
};

// A narrow sprite like a soft-edged ball: each row draws one stretch of
// pixels (edges of weights of their own, a middle run sharing one weight,
// mostly 0), some reaching the sprite's sides, and every fifth row has a
// transparent gap inside.
struct BallSprite : ModelSprite {
    BallSprite(int32_t w, int32_t h, std::mt19937& random) : ModelSprite(w, h) {
        const auto pick = [&random](int32_t low, int32_t high) {
            return low + static_cast<int32_t>(random() % static_cast<uint32_t>(high - low + 1));
        };
        const std::function<unsigned char()> weight = [&] {
            const int32_t kind = pick(0, 3);
            return static_cast<unsigned char>(kind == 0 ? 0 : kind == 1 ? 255 : pick(1, 254));
        };
        for (int32_t r = 0; r < height; ++r) {
            Row row(*this, random, r);
            const int32_t first = pick(0, 2) == 0 ? 0 : pick(0, width / 3);
            const int32_t last = pick(0, 2) == 0 ? width - 1 : pick(first, width - 1);
            const int32_t n = last - first + 1;
            row.Transparent(first);
            if (r % 5 == 4 && n >= 3) {
                const int32_t gap = pick(1, n - 2);
                row.Own(gap, weight);
                row.Transparent(1);
                row.Own(n - gap - 1, weight);
            } else if (n >= 8) {
                const int32_t left = pick(1, 3), right = pick(1, 3);
                row.Own(left, weight);
                row.Shared(n - left - right, pick(0, 2) == 0 ? weight() : 0);
                row.Own(right, weight);
            } else {
                row.Own(n, weight);
            }
            row.Transparent(width - 1 - last);
            row.End();
        }
        Load();
    }
};

// A sprite wider than 64 pixels, like a still background with holes: every
// other row opaque from end to end in runs of up to 129 pixels, the others
// a patchwork of transparent runs, runs sharing a weight (mostly 0) and
// pixels with weights of their own.
struct PatchworkSprite : ModelSprite {
    PatchworkSprite(int32_t w, int32_t h, std::mt19937& random) : ModelSprite(w, h) {
        const auto pick = [&random](int32_t low, int32_t high) {
            return low + static_cast<int32_t>(random() % static_cast<uint32_t>(high - low + 1));
        };
        const std::function<unsigned char()> weight = [&] { return static_cast<unsigned char>(pick(0, 255)); };
        for (int32_t r = 0; r < height; ++r) {
            Row row(*this, random, r);
            while (row.pos < width) {
                const int32_t left = width - row.pos;
                const int32_t kind = r % 2 == 0 ? 2 : pick(0, 2);
                if (kind == 2 && left >= 2) {
                    row.Shared(pick(2, std::min(129, left)), r % 2 == 0 || pick(0, 3) != 0 ? 0 : weight());
                } else if (kind == 1) {
                    row.Own(pick(1, std::min(64, left)), weight);
                } else {
                    row.Transparent(pick(1, std::min(64, left)));
                }
            }
            row.End();
        }
        Load();
    }
};

// A still background: every row opaque from end to end, in runs of up to
// 129 pixels that join into one.
struct OpaqueSprite : ModelSprite {
    OpaqueSprite(int32_t w, int32_t h, std::mt19937& random) : ModelSprite(w, h) {
        for (int32_t r = 0; r < height; ++r) {
            Row row(*this, random, r);
            while (row.pos < width) row.Shared(std::min(129, width - row.pos), 0);
            row.End();
        }
        Load();
    }
};

std::vector<std::vector<unsigned char>> RandomRows(MemoryBitmap& target, std::mt19937& random) {
    std::vector<std::vector<unsigned char>> rows;
    for (int32_t row = 0; row < target.GetYSize(); ++row) {
        std::vector<unsigned char> bytes(3 * static_cast<size_t>(target.GetXSize()));
        for (auto& b : bytes) b = static_cast<unsigned char>(random());
        target.SetColourRow(row, bytes);
        rows.push_back(bytes);
    }
    return rows;
}

// Balls of several widths up to 64 piled over each other, partly off every
// side of the target: found from front to back and drawn by their visible
// stretches from back to front, and blitted whole in turn, both give the
// bytes of mixing each ball pixel by pixel, and write nothing past the
// target's rows.
TEST(SpriteCoverDraw, VisibleStretchesAndWholeBlitsGiveThePixelByPixelPicture) {
    constexpr int32_t kWidth = 120, kHeight = 50;
    std::mt19937 random(17);
    std::vector<std::unique_ptr<BallSprite>> balls;
    for (int32_t width : {64, 47, 16, 9, 1}) balls.push_back(std::make_unique<BallSprite>(width, 30, random));
    MemoryBitmap byStretches(kWidth, kHeight, Picture::kTrueColour | Picture::kNoAlpha);
    MemoryBitmap whole(kWidth, kHeight, Picture::kTrueColour | Picture::kNoAlpha);
    std::vector<std::vector<unsigned char>> model = RandomRows(byStretches, random);
    for (int32_t row = 0; row < kHeight; ++row) whole.SetColourRow(row, model[static_cast<size_t>(row)]);
    CRectWithZOrderList dirty;
    dirty.AddTail(new CRectWithZOrder(0, 0, kWidth - 1, kHeight - 1, CRectWithZOrder::kLowestZOrder));
    struct Placed {
        const BallSprite* ball;
        int32_t x, y;
        size_t from = 0, to = 0;
    };
    std::vector<Placed> placed;
    for (int i = 0; i < 40; ++i) {
        placed.push_back({balls[static_cast<size_t>(i) % balls.size()].get(),
                          static_cast<int32_t>(random() % (kWidth + 60)) - 50,
                          static_cast<int32_t>(random() % (kHeight + 20)) - 20});
    }
    SpriteCover cover;
    cover.Reset(kWidth, kHeight);
    for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
        it->from = cover.Count();
        ObjectPicture& picture = const_cast<ObjectPicture&>(it->ball->picture);
        ASSERT_TRUE(picture.CoverDirty(cover, &byStretches, it->x, it->y, false, 0, dirty, nullptr));
        it->to = cover.Count();
    }
    for (const Placed& p : placed) {
        ObjectPicture& picture = const_cast<ObjectPicture&>(p.ball->picture);
        picture.DrawVisible(&byStretches, p.x, p.y, false, cover.Range(p.from, p.to));
        picture.Blit(&whole, p.x, p.y, nullptr, 0, dirty, nullptr);
        p.ball->Paint(model, p.x, p.y, false, *dirty.GetHead());
    }
    for (int32_t row = 0; row < kHeight; ++row) {
        ASSERT_EQ(byStretches.ColourRow(row), model[static_cast<size_t>(row)]) << row;
        ASSERT_EQ(whole.ColourRow(row), model[static_cast<size_t>(row)]) << row;
    }
    EXPECT_TRUE(byStretches.PaddingIntact());
    EXPECT_TRUE(whole.PaddingIntact());
    while (!dirty.IsEmpty()) delete dirty.RemoveHead();
}

// Sprites wider and narrower than 64 pixels, and an opaque one, blitted
// into dirty areas that cut their rows inside runs, forward and mirrored,
// partly off the target: the bytes of mixing each pixel alone, inside the
// areas only.
TEST(SpriteCoverDraw, BlitsIntoDirtyAreasGiveThePixelByPixelPicture) {
    constexpr int32_t kWidth = 300, kHeight = 40;
    std::mt19937 random(23);
    PatchworkSprite wide(200, 30, random);
    BallSprite narrow(64, 30, random);
    OpaqueSprite opaque(150, 20, random);
    MemoryBitmap target(kWidth, kHeight, Picture::kTrueColour | Picture::kNoAlpha);
    std::vector<std::vector<unsigned char>> model = RandomRows(target, random);
    CRectWithZOrderList dirty;
    dirty.AddTail(new CRectWithZOrder(5, 2, 60, 20, CRectWithZOrder::kLowestZOrder));
    dirty.AddTail(new CRectWithZOrder(97, 0, 171, kHeight - 1, CRectWithZOrder::kLowestZOrder));
    dirty.AddTail(new CRectWithZOrder(250, 10, kWidth + 20, 30, CRectWithZOrder::kLowestZOrder));
    struct Case {
        const ModelSprite* sprite;
        int32_t x, y;
        bool mirrored;
    };
    const Case cases[] = {{&wide, -30, -4, false},   {&wide, 80, 15, true},     {&narrow, 140, 3, false},
                          {&wide, 120, 5, false},    {&narrow, 30, -8, true},   {&wide, 1, 0, true},
                          {&opaque, -40, -6, false}, {&opaque, 200, 25, false}, {&opaque, 70, 4, true},
                          {&narrow, 100, 12, false}};
    for (const Case& c : cases) {
        ObjectPicture& picture = const_cast<ObjectPicture&>(c.sprite->picture);
        if (c.mirrored)
            picture.BlitInv(&target, c.x, c.y, nullptr, 0, dirty, nullptr);
        else
            picture.Blit(&target, c.x, c.y, nullptr, 0, dirty, nullptr);
        for (POSITION pos = dirty.GetHeadPosition(); pos != nullptr;)
            c.sprite->Paint(model, c.x, c.y, c.mirrored, *dirty.GetNext(pos));
    }
    for (int32_t row = 0; row < kHeight; ++row) ASSERT_EQ(target.ColourRow(row), model[static_cast<size_t>(row)]) << row;
    EXPECT_TRUE(target.PaddingIntact());
    while (!dirty.IsEmpty()) delete dirty.RemoveHead();
}

// Threads that draw the same pictures for their first time, each into a
// target of its own (a page draws a sprite while the job thread pulls it
// into a filter), all get the pixel-by-pixel picture.
TEST(SpriteCoverDraw, ThreadsDrawingFreshPicturesAllGetThePixelByPixelPicture) {
    constexpr int32_t kWidth = 240, kHeight = 40;
    constexpr int kThreads = 4;
    std::mt19937 random(29);
    PatchworkSprite wide(200, 30, random);
    BallSprite narrow(64, 30, random);
    std::vector<std::unique_ptr<MemoryBitmap>> targets;
    std::vector<std::vector<unsigned char>> start;
    for (int i = 0; i < kThreads; ++i) {
        targets.push_back(std::make_unique<MemoryBitmap>(kWidth, kHeight, Picture::kTrueColour | Picture::kNoAlpha));
        if (i == 0) {
            start = RandomRows(*targets[0], random);
        } else {
            for (int32_t row = 0; row < kHeight; ++row) targets.back()->SetColourRow(row, start[static_cast<size_t>(row)]);
        }
    }
    const CRectWithZOrder all(0, 0, kWidth - 1, kHeight - 1, CRectWithZOrder::kLowestZOrder);
    std::vector<std::vector<unsigned char>> model = start;
    wide.Paint(model, 20, 5, false, all);
    narrow.Paint(model, 150, 3, false, all);
    std::latch ready(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            ready.arrive_and_wait();
            wide.picture.Blit(targets[static_cast<size_t>(i)].get(), 20, 5, nullptr);
            narrow.picture.Blit(targets[static_cast<size_t>(i)].get(), 150, 3, nullptr);
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int i = 0; i < kThreads; ++i) {
        for (int32_t row = 0; row < kHeight; ++row)
            ASSERT_EQ(targets[static_cast<size_t>(i)]->ColourRow(row), model[static_cast<size_t>(row)]) << i << " " << row;
    }
}

}  // namespace
