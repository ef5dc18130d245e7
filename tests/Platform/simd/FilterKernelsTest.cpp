#include "Platform/simd/FilterKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using platform::simd::Isa;

// The reference of the 3 x 3 sum, written out as the filter engine's scalar
// code computes it.
uint8_t Reference(const double k[9], double offset, double guard, const std::vector<double> rows[3], size_t b) {
    double s = k[0] * rows[0][b] + k[1] * rows[0][b + 3] + k[2] * rows[0][b + 6];
    s += k[3] * rows[1][b] + k[4] * rows[1][b + 3] + k[5] * rows[1][b + 6];
    s += k[6] * rows[2][b] + k[7] * rows[2][b + 3] + k[8] * rows[2][b + 6];
    double v = offset + s;
    v += guard;
    v = v < 0 ? 0 : v > 255 ? 255 : v;
    return static_cast<uint8_t>(static_cast<int>(v));
}

struct KernelCase {
    const char* name;
    double kernel[9];
    double offset;
};

// Kernels whose sums land on whole numbers (where the guard decides), run
// past 0 and 255 (where the clamp does), and carry thirds (where the order of
// the additions shows in the last bit).
const KernelCase kKernels[] = {
    {"sharpen", {0, -1, 0, -1, 5, -1, 0, -1, 0}, 0},
    {"blur", {4 / 37.0, 4 / 37.0, 4 / 37.0, 4 / 37.0, 5 / 37.0, 4 / 37.0, 4 / 37.0, 4 / 37.0, 4 / 37.0}, 0},
    {"emboss", {-2, -1, 0, -1, 1, 1, 0, 1, 2}, 128},
    {"thirds", {1 / 3.0, 0.1, 0.7, -0.3, 1.1, 0.2, 0.05, -0.45, 1 / 7.0}, -3.5},
};

TEST(FilterKernels, EveryLevelWeighsRowsAsTheReference) {
    std::mt19937 random(5);
    for (Isa isa : platform::simd::SupportedFilterIsas()) {
        platform::simd::ScopedFilterKernels level(isa);
        for (const KernelCase& c : kKernels) {
            // Lengths around the vector widths, and a row's worth.
            for (size_t n : {size_t{1}, size_t{15}, size_t{16}, size_t{17}, size_t{47}, size_t{3000}}) {
                std::vector<double> rows[3];
                for (auto& row : rows) {
                    row.resize(n + 6);
                    // Runs of one level (sums exact) and noise.
                    for (size_t i = 0; i < row.size(); ++i)
                        row[i] = (i / 9) % 2 == 0 ? 200 : static_cast<double>(random() % 256);
                }
                std::vector<uint8_t> out(n, 0xAB);
                platform::simd::WeighRow3x3(c.kernel, c.offset, 1e-9, rows[0].data(), rows[1].data(),
                                            rows[2].data(), out.data(), n);
                for (size_t b = 0; b < n; ++b) {
                    ASSERT_EQ(out[b], Reference(c.kernel, c.offset, 1e-9, rows, b))
                        << "level " << static_cast<int>(isa) << ", " << c.name << ", n " << n << ", byte " << b;
                }
            }
        }
    }
}

TEST(FilterKernels, EveryLevelWidensBytes) {
    std::vector<uint8_t> in(37);
    for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint8_t>(255 - 7 * i);
    for (Isa isa : platform::simd::SupportedFilterIsas()) {
        platform::simd::ScopedFilterKernels level(isa);
        std::vector<double> out(in.size() + 1, -1.0);
        platform::simd::BytesToDoubles(in.data(), out.data(), in.size());
        for (size_t i = 0; i < in.size(); ++i) EXPECT_EQ(out[i], in[i]) << "level " << static_cast<int>(isa);
        EXPECT_EQ(out[in.size()], -1.0);  // nothing past the end
    }
}

TEST(FilterKernels, TheFastestLevelRunsByDefault) {
    EXPECT_EQ(platform::simd::ActiveFilterIsa(), platform::simd::SupportedFilterIsas().back());
}

}  // namespace
