#include "Platform/simd/PixelKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

#include "Platform/testing/ScopedKernelLevels.h"

namespace {

using platform::simd::Isa;
using platform::simd::ScopedPixelKernels;
using ByteRow = std::vector<uint8_t>;

// Guard bytes around every row: a kernel that writes outside its row
// changes them.
constexpr size_t kGuard = 64;
constexpr size_t kMaxAlign = 32;

// Random bytes, weights and masks drawn so that 0 and 255 (the ends the
// kernels treat alike but callers do not) come up often, and now and then a
// whole row of one of them.
struct RandomRows {
    std::mt19937 random{2024};

    uint8_t Weight() {
        const unsigned pick = random() % 8;
        return pick == 0 ? 0 : pick == 1 ? 255 : static_cast<uint8_t>(random());
    }
    ByteRow Fill(size_t n, bool weights) {
        ByteRow row(n + 2 * kGuard + kMaxAlign);
        for (auto& b : row) b = static_cast<uint8_t>(random());
        const unsigned shape = random() % 6;
        if (weights) {
            for (auto& b : row) b = shape == 0 ? 0 : shape == 1 ? 255 : Weight();
        }
        return row;
    }
};

std::vector<Isa> VectorIsas() {
    std::vector<Isa> isas = platform::simd::SupportedIsas();
    isas.erase(isas.begin());  // the scalar reference
    return isas;
}

TEST(PixelKernelsTest, TheScalarReferenceIsAlwaysThereAndTheFastestRunsByDefault) {
    const std::vector<Isa> isas = platform::simd::SupportedIsas();
    ASSERT_FALSE(isas.empty());
    EXPECT_EQ(isas.front(), Isa::kScalar);
    EXPECT_EQ(platform::simd::ActiveIsa(), isas.back());
    {
        const ScopedPixelKernels scalar(Isa::kScalar);
        EXPECT_EQ(platform::simd::ActiveIsa(), Isa::kScalar);
    }
    EXPECT_EQ(platform::simd::ActiveIsa(), isas.back());
}

TEST(PixelKernelsTest, ALevelTheProcessorLacksIsRefused) {
    const std::vector<Isa> isas = platform::simd::SupportedIsas();
    for (Isa isa : {Isa::kSsse3, Isa::kAvx2, Isa::kAvx512}) {
        if (std::find(isas.begin(), isas.end(), isa) != isas.end()) continue;
        EXPECT_THROW(ScopedPixelKernels{isa}, std::invalid_argument) << platform::simd::IsaName(isa);
    }
}

TEST(PixelKernelsTest, TheMixRoundsToNearestAtTheEnds) {
    // 255 keeps the target, 0 takes the source, 128 rounds (s 127 + t 128) / 255.
    for (Isa isa : platform::simd::SupportedIsas()) {
        SCOPED_TRACE(platform::simd::IsaName(isa));
        const ScopedPixelKernels level(isa);
        ByteRow t(40, 200), s(40, 10), w(40);
        for (size_t i = 0; i < w.size(); ++i) w[i] = i % 3 == 0 ? 0 : i % 3 == 1 ? 255 : 128;
        platform::simd::MixBytes(t.data(), s.data(), w.data(), t.size());
        for (size_t i = 0; i < t.size(); ++i) EXPECT_EQ(t[i], i % 3 == 0 ? 10 : i % 3 == 1 ? 200 : 105) << i;
    }
}

// Every vector level against the scalar reference, every kernel, widths
// 0-67 and every start alignment of each row (target, source and weights
// at different offsets).
TEST(PixelKernelsTest, EveryLevelGivesTheReferenceBytesOnRandomRows) {
    RandomRows rows;
    for (Isa isa : VectorIsas()) {
        SCOPED_TRACE(platform::simd::IsaName(isa));
        for (size_t n = 0; n <= 67; ++n) {
            for (size_t align = 0; align < kMaxAlign; ++align) {
                const size_t ta = kGuard + align, sa = kGuard + (align * 7) % kMaxAlign,
                             wa = kGuard + (align * 13) % kMaxAlign;
                // Bytes and 24-bit pixels.
                for (size_t pixelBytes : {size_t{1}, size_t{3}}) {
                    const ByteRow target = rows.Fill(n * pixelBytes, false);
                    const ByteRow source = rows.Fill(n * pixelBytes, false);
                    const ByteRow weights = rows.Fill(n, true);
                    ByteRow expected = target, got = target;
                    {
                        const ScopedPixelKernels scalar(Isa::kScalar);
                        if (pixelBytes == 1)
                            platform::simd::MixBytes(&expected[ta], &source[sa], &weights[wa], n);
                        else
                            platform::simd::MixPixels24(&expected[ta], &source[sa], &weights[wa], n);
                    }
                    {
                        const ScopedPixelKernels level(isa);
                        if (pixelBytes == 1)
                            platform::simd::MixBytes(&got[ta], &source[sa], &weights[wa], n);
                        else
                            platform::simd::MixPixels24(&got[ta], &source[sa], &weights[wa], n);
                    }
                    ASSERT_EQ(got, expected) << "pixel bytes " << pixelBytes << ", width " << n << ", align " << align;
                }
                const ByteRow mask = rows.Fill(n, true);
                platform::simd::ByteSummary expected{}, got{};
                {
                    const ScopedPixelKernels scalar(Isa::kScalar);
                    expected = platform::simd::SummariseBytes(&mask[wa], n);
                }
                {
                    const ScopedPixelKernels level(isa);
                    got = platform::simd::SummariseBytes(&mask[wa], n);
                }
                ASSERT_EQ(got.all, expected.all) << "width " << n << ", align " << align;
                ASSERT_EQ(got.any, expected.any) << "width " << n << ", align " << align;
            }
        }
    }
}

// Rows of a run-length sprite with transparencies: the codes and colours
// DrawSpriteRows24 reads, and the same pixels unpacked.
struct SpriteRow {
    ByteRow codes, colours;
    ByteRow pixelColours, transparency;  // per pixel (3 bytes, 1 byte)
};

SpriteRow RandomSpriteRow(std::mt19937& random, int width) {
    SpriteRow row;
    const auto pick = [&random](int low, int high) { return low + static_cast<int>(random() % (high - low + 1)); };
    const auto shade = [&] {
        const int kind = pick(0, 3);
        return static_cast<uint8_t>(kind == 0 ? 0 : kind == 1 ? 255 : pick(1, 254));
    };
    const auto pixel = [&](uint8_t t, bool coloured) {
        row.transparency.push_back(t);
        for (int c = 0; c < 3; ++c) {
            const auto b = static_cast<uint8_t>(random());
            row.pixelColours.push_back(b);
            if (coloured) row.colours.push_back(b);
        }
    };
    int x = 0;
    while (x < width) {
        const int left = width - x;
        const int kind = left == 1 ? pick(0, 1) * 2 : pick(0, 2);
        if (kind == 0) {  // transparent
            const int n = std::min(left, pick(1, 64));
            row.codes.push_back(static_cast<uint8_t>(0xC0 | (n - 1)));
            for (int k = 0; k < n; ++k) pixel(255, false);
            x += n;
        } else if (kind == 1) {  // a run sharing one transparency (255 too)
            const int n = std::min(left, pick(2, 129));
            const uint8_t t = shade();
            row.codes.push_back(static_cast<uint8_t>(n - 2));
            row.codes.push_back(t);
            for (int k = 0; k < n; ++k) pixel(t, true);
            x += n;
        } else {  // one transparency per pixel
            const int n = std::min(left, pick(1, 64));
            row.codes.push_back(static_cast<uint8_t>(0x80 | (n - 1)));
            for (int k = 0; k < n; ++k) {
                const uint8_t t = shade();
                row.codes.push_back(t);
                pixel(t, true);
            }
            x += n;
        }
    }
    return row;
}

// A block of sprite rows drawn into target rows at one level.  Each target
// row sits in its own buffer between guard bytes; `align` moves the target,
// code and colour bytes to different offsets.
struct SpriteBlock {
    static constexpr int kRows = 3;
    std::vector<SpriteRow> rows;
    std::vector<ByteRow> codeBuffers, colourBuffers;
    std::vector<ByteRow> targets;
    size_t align = 0;

    SpriteBlock(std::mt19937& random, int width, size_t alignment) : align(alignment) {
        for (int r = 0; r < kRows; ++r) {
            rows.push_back(RandomSpriteRow(random, width));
            const auto place = [&](const ByteRow& bytes, size_t at) {
                ByteRow buffer(bytes.size() + 2 * kGuard + kMaxAlign, 0xA5);
                std::copy(bytes.begin(), bytes.end(), buffer.begin() + static_cast<ptrdiff_t>(kGuard + at));
                return buffer;
            };
            codeBuffers.push_back(place(rows.back().codes, (align * 5) % kMaxAlign));
            colourBuffers.push_back(place(rows.back().colours, (align * 11) % kMaxAlign));
            ByteRow target(static_cast<size_t>(width) * 3 + 2 * kGuard + kMaxAlign);
            for (auto& b : target) b = static_cast<uint8_t>(random());
            targets.push_back(target);
        }
    }

    // Draws sprite pixels skip ... skip + count - 1 into each target row
    // (row `missing` gets a null target pointer) and gives the targets.
    std::vector<ByteRow> Draw(int32_t skip, int32_t count, bool mirrored, int missing = -1) const {
        std::vector<ByteRow> out = targets;
        std::vector<uint8_t*> t;
        std::vector<const uint8_t*> codes, colours;
        for (int r = 0; r < kRows; ++r) {
            uint8_t* first = &out[r][kGuard + align] + (mirrored && count > 0 ? 3 * (count - 1) : 0);
            t.push_back(r == missing ? nullptr : first);
            codes.push_back(&codeBuffers[r][kGuard + (align * 5) % kMaxAlign]);
            colours.push_back(&colourBuffers[r][kGuard + (align * 11) % kMaxAlign]);
        }
        platform::simd::DrawSpriteRows24({t.data(), codes.data(), colours.data(), kRows, skip, count, mirrored});
        return out;
    }

    // The same by the pixel rule, one pixel at a time.
    std::vector<ByteRow> Expected(int32_t skip, int32_t count, bool mirrored, int missing = -1) const {
        std::vector<ByteRow> out = targets;
        for (int r = 0; r < kRows; ++r) {
            if (r == missing) continue;
            for (int32_t j = 0; j < count; ++j) {
                const size_t from = static_cast<size_t>(skip + j);
                const size_t to = kGuard + align + 3 * static_cast<size_t>(mirrored ? count - 1 - j : j);
                const unsigned a = rows[r].transparency[from];
                for (size_t c = 0; c < 3; ++c) {
                    uint8_t& t = out[r][to + c];
                    t = static_cast<uint8_t>((rows[r].pixelColours[3 * from + c] * (255 - a) + t * a) / 255);
                }
            }
        }
        return out;
    }
};

// Every level, the scalar reference included, against the pixel rule:
// widths 0-67 and 150, entered at the left edge and inside, cut on the
// right, forward and mirrored, every alignment of target, codes and colours.
TEST(PixelKernelsTest, SpriteRowsGiveThePixelRuleAtEveryLevel) {
    std::mt19937 random(99);
    std::vector<int> widths;
    for (int w = 0; w <= 67; ++w) widths.push_back(w);
    widths.push_back(150);
    for (Isa isa : platform::simd::SupportedIsas()) {
        SCOPED_TRACE(platform::simd::IsaName(isa));
        const ScopedPixelKernels level(isa);
        for (int width : widths) {
            for (size_t align = 0; align < kMaxAlign; ++align) {
                const SpriteBlock block(random, width, align);
                const int32_t skip = width == 0 ? 0 : static_cast<int32_t>(random() % static_cast<unsigned>(width));
                const int32_t cut = width - skip == 0 ? 0 : static_cast<int32_t>(random() % (width - skip));
                const struct {
                    int32_t skip, count;
                } blocks[] = {{0, width}, {skip, width - skip}, {skip, width - skip - cut}};
                for (const auto& b : blocks) {
                    for (bool mirrored : {false, true}) {
                        ASSERT_EQ(block.Draw(b.skip, b.count, mirrored), block.Expected(b.skip, b.count, mirrored))
                            << "width " << width << ", align " << align << ", skip " << b.skip << ", count " << b.count
                            << (mirrored ? ", mirrored" : "");
                    }
                }
            }
        }
    }
}

TEST(PixelKernelsTest, SpriteRowsWithoutATargetAreLeftOut) {
    std::mt19937 random(5);
    const SpriteBlock block(random, 40, 3);
    for (Isa isa : platform::simd::SupportedIsas()) {
        SCOPED_TRACE(platform::simd::IsaName(isa));
        const ScopedPixelKernels level(isa);
        EXPECT_EQ(block.Draw(2, 30, false, 1), block.Expected(2, 30, false, 1));
        EXPECT_EQ(block.Draw(2, 30, true, 0), block.Expected(2, 30, true, 0));
    }
}

// Stretches mixed in one call, each in buffers of its own that end right
// after its spare pixels (so a read past them is an overflow), against the
// pixel rule: lengths 0-40 with every number of spare pixels up to 17, and
// one stretch without a target.  Bytes past a stretch must come back as
// they were.
TEST(PixelKernelsTest, PixelStretchesGiveThePixelRuleAtEveryLevel) {
    std::mt19937 random(31);
    RandomRows rows;
    struct Stretch {
        ByteRow target, colours, weights;
        int32_t count, spare;
    };
    std::vector<Stretch> stretches;
    for (int32_t count = 0; count <= 40; ++count) {
        for (int32_t spare = 0; spare <= 17; ++spare) {
            const auto bytes = static_cast<size_t>(3 * (count + spare));
            Stretch s{ByteRow(bytes), ByteRow(bytes), ByteRow(static_cast<size_t>(count + spare)), count, spare};
            for (auto& b : s.target) b = static_cast<uint8_t>(random());
            for (auto& b : s.colours) b = static_cast<uint8_t>(random());
            // Now and then a stretch of one weight (0 copies throughout).
            const unsigned shape = random() % 4;
            for (auto& b : s.weights) b = shape == 0 ? 0 : shape == 1 ? 255 : rows.Weight();
            stretches.push_back(std::move(s));
        }
    }
    std::vector<ByteRow> expected;
    for (const Stretch& s : stretches) {
        ByteRow t = s.target;
        for (size_t j = 0; j < static_cast<size_t>(s.count); ++j) {
            const unsigned a = s.weights[j];
            for (size_t c = 3 * j; c < 3 * j + 3; ++c)
                t[c] = static_cast<uint8_t>((s.colours[c] * (255 - a) + t[c] * a) / 255);
        }
        expected.push_back(t);
    }
    for (Isa isa : platform::simd::SupportedIsas()) {
        SCOPED_TRACE(platform::simd::IsaName(isa));
        const ScopedPixelKernels level(isa);
        std::vector<ByteRow> got;
        for (const Stretch& s : stretches) got.push_back(s.target);
        std::vector<uint8_t*> targets;
        std::vector<const uint8_t*> colours, weights;
        std::vector<int32_t> counts, spare;
        for (size_t i = 0; i < stretches.size(); ++i) {
            targets.push_back(got[i].data());
            colours.push_back(stretches[i].colours.data());
            weights.push_back(stretches[i].weights.data());
            counts.push_back(stretches[i].count);
            spare.push_back(stretches[i].spare);
        }
        const ByteRow untouched = got[100];
        targets[100] = nullptr;
        platform::simd::MixPixelStretches24(
            {targets.data(), colours.data(), weights.data(), counts.data(), spare.data(), targets.size()});
        for (size_t i = 0; i < stretches.size(); ++i) {
            ASSERT_EQ(got[i], i == 100 ? untouched : expected[i])
                << "count " << stretches[i].count << ", spare " << stretches[i].spare;
        }
    }
}

TEST(PixelKernelsTest, AnEmptyRowSummarisesAsBothEnds) {
    for (Isa isa : platform::simd::SupportedIsas()) {
        const ScopedPixelKernels level(isa);
        const platform::simd::ByteSummary none = platform::simd::SummariseBytes(nullptr, 0);
        EXPECT_EQ(none.all, 255);
        EXPECT_EQ(none.any, 0);
    }
}

}  // namespace
