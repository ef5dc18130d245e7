#include "Platform/simd/PixelKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

using platform::simd::Isa;
using platform::simd::ScopedPixelKernels;
using Bytes = std::vector<uint8_t>;

// Guard bytes around every row: a kernel that writes outside its row
// changes them.
constexpr size_t kGuard = 64;
constexpr size_t kMaxAlign = 32;

// Random bytes, weights and masks drawn so that 0 and 255 (the ends the
// kernels treat alike but callers do not) come up often, and now and then a
// whole row of one of them.
struct Rows {
    std::mt19937 random{2024};

    uint8_t Weight() {
        const unsigned pick = random() % 8;
        return pick == 0 ? 0 : pick == 1 ? 255 : static_cast<uint8_t>(random());
    }
    Bytes Fill(size_t n, bool weights) {
        Bytes row(n + 2 * kGuard + kMaxAlign);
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
        Bytes t(40, 200), s(40, 10), w(40);
        for (size_t i = 0; i < w.size(); ++i) w[i] = i % 3 == 0 ? 0 : i % 3 == 1 ? 255 : 128;
        platform::simd::MixBytes(t.data(), s.data(), w.data(), t.size());
        for (size_t i = 0; i < t.size(); ++i) EXPECT_EQ(t[i], i % 3 == 0 ? 10 : i % 3 == 1 ? 200 : 105) << i;
    }
}

// Every vector level against the scalar reference, every kernel, widths
// 0-67 and every start alignment of each row (target, source and weights
// at different offsets).
TEST(PixelKernelsTest, EveryLevelGivesTheReferenceBytesOnRandomRows) {
    Rows rows;
    for (Isa isa : VectorIsas()) {
        SCOPED_TRACE(platform::simd::IsaName(isa));
        for (size_t n = 0; n <= 67; ++n) {
            for (size_t align = 0; align < kMaxAlign; ++align) {
                const size_t ta = kGuard + align, sa = kGuard + (align * 7) % kMaxAlign,
                             wa = kGuard + (align * 13) % kMaxAlign;
                // Bytes and 24-bit pixels.
                for (size_t pixelBytes : {size_t{1}, size_t{3}}) {
                    const Bytes target = rows.Fill(n * pixelBytes, false);
                    const Bytes source = rows.Fill(n * pixelBytes, false);
                    const Bytes weights = rows.Fill(n, true);
                    Bytes expected = target, got = target;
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
                const Bytes mask = rows.Fill(n, true);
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

TEST(PixelKernelsTest, AnEmptyRowSummarisesAsBothEnds) {
    for (Isa isa : platform::simd::SupportedIsas()) {
        const ScopedPixelKernels level(isa);
        const platform::simd::ByteSummary none = platform::simd::SummariseBytes(nullptr, 0);
        EXPECT_EQ(none.all, 255);
        EXPECT_EQ(none.any, 0);
    }
}

}  // namespace
