/*
 * Checks the filter kernels bit for bit against plain scalar arithmetic written out here, at each
 * instruction-set level that SupportedFilterIsas reports. A test builds its rows, weights and
 * taps, then selects a level through a ScopedFilterKernels that lives for one loop pass, calls the
 * kernel and compares its output with the expected values. Random input comes from generators with
 * fixed seeds, so a failure repeats. Most output buffers carry one spare element holding a marker
 * value, which must survive the call. The masked tests cover two stages joined by
 * MaskedColumnSums: rows are first summed into columns, then columns are gathered into pixels.
 */
#include "Platform/simd/FilterKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "Platform/testing/ScopedKernelLevels.h"

namespace {

using platform::simd::Isa;

// The reference of the 3 x 3 sum, written out as the filter engine's scalar
// code computes it.
uint8_t Reference(const double k[9], double offset, double guard, const std::vector<double> rows[3], size_t b) {
    // The step of 3 bytes reaches the same colour channel of the next pixel, so byte b weighs b, b
    // + 3 and b + 6 of each row. The three products of a row are added together before they join
    // s. Floating-point addition is not associative, so regrouping these terms could change the
    // last bit and, after truncation, the byte.
    double s = k[0] * rows[0][b] + k[1] * rows[0][b + 3] + k[2] * rows[0][b + 6];
    s += k[3] * rows[1][b] + k[4] * rows[1][b + 3] + k[5] * rows[1][b + 6];
    s += k[6] * rows[2][b] + k[7] * rows[2][b + 3] + k[8] * rows[2][b + 6];
    double v = offset + s;
    // The cast below truncates, so a sum that should be 200 but comes out as 199.99999999999997
    // would give 199. The guard of 1e-9 lifts it over the whole number, and is far too small to
    // move sums that lie clearly between two.
    v += guard;
    // The clamp has to come before the casts, which would otherwise wrap. Emboss over a flat 200
    // gives 200 x 1 + 128 = 328, which becomes 255 here but would become 72 as a bare byte.
    v = v < 0 ? 0 : v > 255 ? 255 : v;
    return static_cast<uint8_t>(static_cast<int>(v));
}

struct KernelCase {
    const char* name;
    double kernel[9];
    // Added to the finished sum before the guard and the clamp, in units of byte levels.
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

// ASSERT_EQ leaves the whole test at the first differing byte, so the message names the level,
// kernel, length and byte where the trouble starts.
TEST(FilterKernels, EveryLevelWeighsRowsAsTheReference) {
    std::mt19937 random(5);
    for (Isa isa : platform::simd::SupportedFilterIsas()) {
        // The level applies to the kernel calls made while this object lives, so it must be
        // declared before them and inside the loop over levels.
        platform::simd::ScopedFilterKernels level(isa);
        for (const KernelCase& c : kKernels) {
            // Lengths around the vector widths, and a row's worth.
            for (size_t n : {size_t{1}, size_t{15}, size_t{16}, size_t{17}, size_t{47}, size_t{3000}}) {
                std::vector<double> rows[3];
                // The last output byte, n - 1, reads up to n + 5, hence the 6 extra bytes. Blocks
                // of nine bytes are three pixels, and the flat blocks lie at the same place in all
                // three rows, so some windows see nothing but 200 and their sums test the guard.
                for (auto& row : rows) {
                    row.resize(n + 6);
                    // Runs of one level (sums exact) and noise.
                    for (size_t i = 0; i < row.size(); ++i)
                        row[i] = (i / 9) % 2 == 0 ? 200 : static_cast<double>(random() % 256);
                }
                std::vector<uint8_t> out(n, 0xAB);
                // The length n counts bytes, not pixels, which is why lengths that are no multiple
                // of 3 are valid here.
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
    // Runs from 255 down to 255 - 7 x 36 = 3 without wrapping. Values above 127 would turn
    // negative if a level widened the bytes as signed, and 37 elements leave a tail after blocks
    // of 4, 8, 16 or 32.
    for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint8_t>(255 - 7 * i);
    for (Isa isa : platform::simd::SupportedFilterIsas()) {
        platform::simd::ScopedFilterKernels level(isa);
        // No byte widens to -1.0, so the spare last element shows a write past the end.
        std::vector<double> out(in.size() + 1, -1.0);
        platform::simd::BytesToDoubles(in.data(), out.data(), in.size());
        for (size_t i = 0; i < in.size(); ++i) EXPECT_EQ(out[i], in[i]) << "level " << static_cast<int>(isa);
        EXPECT_EQ(out[in.size()], -1.0);  // nothing past the end
    }
}

// The reduction's pixel as written out in 64-bit sums.
void ReduceReference(const std::vector<std::vector<uint8_t>>& rows, const int32_t* weights, int first, int count,
                     unsigned shift, bool rowShift, bool opaqueMask, uint8_t out[3], uint8_t* outMask) {
    // 64-bit sums hold the largest case without overflow: 65536 taps of 65535 x 255 come to about
    // 1.1 x 10^12.
    long long weight = 0, sums[3] = {0, 0, 0};
    for (std::size_t r = 0; r < rows.size(); ++r) {
        long long rowSums[3] = {0, 0, 0};
        for (int c = 0; c < count; ++c) {
            // The weights of one pixel are packed row after row, count to a row, so with a count
            // of 4 row 2 starts at index 8. The columns start at pixel first, three bytes to a
            // pixel.
            const long long w = weights[r * static_cast<std::size_t>(count) + static_cast<std::size_t>(c)];
            weight += w;
            for (int ch = 0; ch < 3; ++ch) {
                const long long term = w * rows[r][static_cast<std::size_t>(3 * (first + c) + ch)];
                // Where the shift is applied changes the result, because each shift drops a
                // fraction. Two products of 200 and 100 with a shift of 8 give 0 + 0 = 0 when
                // shifted one by one, but 300 >> 8 = 1 when shifted as a row.
                if (rowShift) {
                    rowSums[ch] += term;
                } else {
                    sums[ch] += term >> shift;
                }
            }
        }
        if (rowShift)
            for (int ch = 0; ch < 3; ++ch) sums[ch] += rowSums[ch] >> shift;
    }
    // The weight is shifted once, after the whole total. A small total such as 200 with a shift of
    // 8 becomes 0, and the pixel then counts as having no weight: its colour is black and its mask
    // 255, unless opaqueMask forces the mask to 0.
    weight >>= shift;
    for (int ch = 0; ch < 3; ++ch) {
        // Adding half the weight rounds to nearest, halves upwards: a sum of 7 over a weight of 3
        // gives (7 + 1) / 3 = 2. The cap at 255 is needed because the sum and the weight lose
        // different fractions. One tap of weight 511 on a byte of 255 with a shift of 8 gives
        // 130305 >> 8 = 509 over a weight of 1.
        const long long v = weight != 0 ? (sums[ch] + weight / 2) / weight : 0;
        out[ch] = static_cast<uint8_t>(v > 255 ? 255 : v);
    }
    *outMask = opaqueMask || weight != 0 ? 0 : 255;
}

struct ReduceCase {
    const char* name;
    int columns;  // taps a row of each pixel (the pixels' counts vary around it)
    // May be 0, which leaves the pixels without weights although their counts are not 0.
    int rows;
    unsigned shift;
    // True shifts the sum of each row, false shifts each product. The two agree when shift is 0.
    bool rowShift;
    // One such tap adds 65535 x 255 = 16711425. A row of 257 taps sums to 4294836225, just under
    // 2^32, but adding half the weight, 8421247, for the rounding already passes it. With 258 taps
    // the sum itself does.
    bool extreme;  // every weight 65535 and every byte 255: the sums' bounds
    // A division done in floating point could land a hair below the whole number and truncate to
    // one less, so exact quotients are worth testing on their own.
    bool unitWeights;  // every weight 1: many quotients fall exactly on a whole number
};

// The half-size case, tails of fewer than four taps, no taps, no rows, the
// shifted sums of strong reductions, spans at and past the bounds of 32-bit
// sums (where the vector level must fall back to 64 bits), and quotients
// that are whole numbers (sum + weight / 2 a multiple of the weight).
const ReduceCase kReduceCases[] = {
    {"half", 4, 4, 0, false, false, false},
    {"tails", 7, 3, 0, true, false, false},
    {"no rows", 4, 0, 0, false, false, false},
    {"shifted", 23, 17, 8, false, false, false},
    {"shifted by row", 41, 9, 8, true, false, false},
    {"257 taps", 257, 1, 0, false, true, false},
    {"258 taps", 258, 1, 0, false, true, false},
    {"256 taps in fours", 256, 1, 0, false, true, false},
    {"64 rows of 4 taps", 4, 64, 0, false, true, false},
    {"65536 taps", 256, 256, 8, false, true, false},
    {"row of 300", 300, 3, 8, true, true, false},
    {"whole quotients", 2, 1, 0, false, false, true},
    {"whole quotients of 4 x 4", 4, 4, 0, false, false, true},
};

TEST(FilterKernels, EveryLevelReducesAsTheReference) {
    std::mt19937 random(9);
    for (const ReduceCase& c : kReduceCases) {
        const int outWidth = 13;
        // Pixels other than the last start at 2 * x, at most 22, and take at most c.columns taps,
        // so they end inside the row.
        const int sourceWidth = 2 * outWidth + c.columns + 8;
        std::vector<std::vector<uint8_t>> rows(static_cast<std::size_t>(c.rows));
        std::vector<const uint8_t*> rowPointers;
        for (auto& row : rows) {
            // Each row exactly as long as its pixels: a read past it shows
            // under the address sanitizer.
            row.resize(3 * static_cast<std::size_t>(sourceWidth));
            for (auto& b : row) b = c.extreme ? 255 : static_cast<uint8_t>(random() % 256);
            // The pointers stay good because rows has its full size from the start and no row is
            // resized after this.
            rowPointers.push_back(row.data());
        }
        // Sized up front, since the spans keep raw pointers into the inner vectors and both must
        // outlive the kernel calls below.
        std::vector<std::vector<int32_t>> weights(outWidth);
        std::vector<platform::simd::ReduceSpan> spans;
        for (int x = 0; x < outWidth; ++x) {
            // Counts around the case's (and one pixel without taps); the last
            // pixel's taps end at the row's end.
            int count = x == 1 ? 0 : std::max(c.columns - (x % 4), 1);
            // Extreme cases keep the exact count for each pixel, the one without taps included.
            // One tap fewer would take the sums off the bound being tested.
            if (c.extreme) count = c.columns;
            const int first = x == outWidth - 1 ? sourceWidth - count : 2 * x;
            auto& w = weights[static_cast<std::size_t>(x)];
            for (int k = 0; k < count * c.rows; ++k)
                w.push_back(c.extreme       ? 65535
                            : c.unitWeights ? 1
                                            : static_cast<int32_t>(random() % 65536));
            // w.data() is taken after the last push_back, which could have moved the weights.
            spans.push_back({first, count, w.data(), c.shift});
        }
        // Both settings must give the same colours. They differ in the mask of pixels without
        // weight: 255 when false, 0 when true.
        for (bool opaqueMask : {false, true}) {
            for (Isa isa : platform::simd::SupportedFilterIsas()) {
                platform::simd::ScopedFilterKernels level(isa);
                std::vector<uint8_t> out(3 * outWidth + 1, 0xAB), mask(outWidth + 1, 0xAB);
                platform::simd::ReduceOpaqueRow(rowPointers.data(), c.rows, spans.data(), spans.size(), c.rowShift,
                                                opaqueMask, out.data(), mask.data());
                // The spare bytes are checked before the pixels, because a failing ASSERT_EQ below
                // would end the test and hide an overrun.
                EXPECT_EQ(out.back(), 0xAB) << c.name;
                EXPECT_EQ(mask.back(), 0xAB) << c.name;
                for (int x = 0; x < outWidth; ++x) {
                    uint8_t expected[3], expectedMask;
                    const auto& s = spans[static_cast<std::size_t>(x)];
                    ReduceReference(rows, s.weights, s.first, s.count, c.shift, c.rowShift, opaqueMask, expected,
                                    &expectedMask);
                    for (int ch = 0; ch < 3; ++ch) {
                        ASSERT_EQ(out[static_cast<std::size_t>(3 * x + ch)], expected[ch])
                            << "level " << static_cast<int>(isa) << ", " << c.name << ", pixel " << x;
                    }
                    ASSERT_EQ(mask[static_cast<std::size_t>(x)], expectedMask)
                        << "level " << static_cast<int>(isa) << ", " << c.name << ", pixel " << x;
                }
            }
        }
    }
}

// Each byte is a weighted sum of the centre and its four neighbours, in fixed point with 16
// fractional bits.
TEST(FilterKernels, EveryLevelSharpensAsTheReference) {
    // The strongest reduction's weights and weaker ones, and the kernel's
    // bounds; lengths around the vector width.
    const int32_t weights[][2] = {{131072, -16384}, {98304, -8192}, {65536, 0}, {1 << 21, -(1 << 20)}, {-(1 << 21), 1 << 20}};
    // In the first three pairs the centre plus four times the side weight is 65536, which stands
    // for 1, so flat areas keep their value. The last two pairs push results far outside 0 to 255:
    // four neighbours of 255 around a centre of 0 with a side weight of 1 << 20 give 16320 before
    // the clamp.
    std::mt19937 random(3);
    for (size_t n : {size_t{1}, size_t{7}, size_t{8}, size_t{9}, size_t{42}, size_t{301}}) {
        // cur has one extra pixel at each end, and the kernel gets a pointer 3 bytes in, so it may
        // read 3 bytes before and after the n centre bytes.
        std::vector<uint8_t> prev(n), cur(n + 6), next(n);
        for (auto* row : {&prev, &cur, &next})
            for (size_t i = 0; i < row->size(); ++i) (*row)[i] = i % 5 == 0 ? 255 : static_cast<uint8_t>(random() % 256);
        for (const auto& w : weights) {
            for (Isa isa : platform::simd::SupportedFilterIsas()) {
                platform::simd::ScopedFilterKernels level(isa);
                std::vector<uint8_t> out(n + 1, 0xAB);
                platform::simd::SharpenCrossRow(prev.data(), cur.data() + 3, next.data(), w[0], w[1], out.data(), n);
                for (size_t b = 0; b < n; ++b) {
                    // cur is indexed from its real start here, so b is the left neighbour, b + 3
                    // the centre and b + 6 the right one. In prev and next, b is already the byte
                    // above or below.
                    const long long s = cur[b] + cur[b + 6] + prev[b] + next[b];
                    // With weights 131072 and -16384, a centre of 100 among neighbours of 90 gives
                    // (13107200 - 360 x 16384) >> 16 = 110, so the contrast to the neighbours
                    // doubles from 10 to 20.
                    const long long v = (s * w[1] + static_cast<long long>(cur[b + 3]) * w[0]) >> 16;
                    ASSERT_EQ(out[b], v < 0 ? 0 : v > 255 ? 255 : v)
                        << "level " << static_cast<int>(isa) << ", n " << n << ", byte " << b << ", centre " << w[0];
                }
                EXPECT_EQ(out[n], 0xAB);
            }
        }
    }
}

// Several weight sets are applied to the same rows in one call, each set giving its own row of
// undivided 32-bit sums.
TEST(FilterKernels, EveryLevelWeighsColumnsAsTheReference) {
    // Up to 255 taps of the heaviest weight over bytes of 255 (the largest
    // sums the reduction hands over), and lengths around the vector width.
    std::mt19937 random(5);
    for (int rowCount : {1, 4, 15}) {
        for (size_t n : {size_t{1}, size_t{7}, size_t{8}, size_t{9}, size_t{301}}) {
            std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(rowCount), std::vector<uint8_t>(n));
            std::vector<const uint8_t*> rowPointers;
            for (auto& row : rows) {
                for (size_t i = 0; i < n; ++i) row[i] = i % 3 == 0 ? 255 : static_cast<uint8_t>(random() % 256);
                rowPointers.push_back(row.data());
            }
            const int sets = 3;
            // Sets lie one after another with rowCount weights each: with 4 rows, row 1 of set 2
            // is at index 2 x 4 + 1 = 9.
            std::vector<int32_t> weights(static_cast<size_t>(sets * rowCount));
            for (size_t k = 0; k < weights.size(); ++k) weights[k] = k % 4 == 0 ? 65535 : static_cast<int32_t>(random() % 65536);
            for (Isa isa : platform::simd::SupportedFilterIsas()) {
                platform::simd::ScopedFilterKernels level(isa);
                // The marker fills the whole array and not just the spare element, so a kernel
                // that added to its output instead of overwriting it would fail too.
                std::vector<std::vector<uint32_t>> sums(sets, std::vector<uint32_t>(n + 1, 0xABCD));
                uint32_t* sumPointers[sets] = {sums[0].data(), sums[1].data(), sums[2].data()};
                platform::simd::WeighColumns(rowPointers.data(), rowCount, weights.data(), sets, n, sumPointers);
                for (int set = 0; set < sets; ++set) {
                    for (size_t b = 0; b < n; ++b) {
                        // Summed in 64 bits, so a 32-bit sum that wrapped could not match. The
                        // largest here, 15 rows of 65535 x 255, is 250671375 and fits.
                        uint64_t expected = 0;
                        for (int r = 0; r < rowCount; ++r) {
                            expected += static_cast<uint64_t>(weights[static_cast<size_t>(set * rowCount + r)]) *
                                        rows[static_cast<size_t>(r)][b];
                        }
                        ASSERT_EQ(sums[static_cast<size_t>(set)][b], expected)
                            << "level " << static_cast<int>(isa) << ", rows " << rowCount << ", n " << n << ", set "
                            << set << ", byte " << b;
                    }
                    EXPECT_EQ(sums[static_cast<size_t>(set)][n], 0xABCDu);
                }
            }
        }
    }
}

TEST(FilterKernels, EveryLevelWeighsMaskedColumnsAsTheReference) {
    // Masks with absent (255), opaque (0) and partial bytes, in runs and
    // alone, so that the spread of each mask byte to its three pixel bytes
    // shows; the heaviest weights over bytes of 255; lengths around the
    // vector width of eight columns.
    std::mt19937 random(9);
    for (int rowCount : {1, 4, 15}) {
        for (size_t columns : {size_t{1}, size_t{7}, size_t{8}, size_t{9}, size_t{17}, size_t{203}}) {
            std::vector<std::vector<uint8_t>> pixels(static_cast<size_t>(rowCount), std::vector<uint8_t>(3 * columns));
            std::vector<std::vector<uint8_t>> masks(static_cast<size_t>(rowCount), std::vector<uint8_t>(columns));
            std::vector<const uint8_t*> pixelRows, maskRows;
            for (int r = 0; r < rowCount; ++r) {
                auto& p = pixels[static_cast<size_t>(r)];
                auto& m = masks[static_cast<size_t>(r)];
                for (size_t i = 0; i < p.size(); ++i) p[i] = i % 4 == 0 ? 255 : static_cast<uint8_t>(random() % 256);
                for (size_t j = 0; j < columns; ++j) {
                    // A third of the draws give 255, a third 0 and the rest a random byte.
                    const unsigned pick = random() % 6;
                    m[j] = pick < 2 ? 255 : pick < 4 ? 0 : static_cast<uint8_t>(random() % 256);
                    // Makes three neighbouring columns absent in every eleven, overriding the draw
                    // above. Adding r moves the run by one column per row, so a column is absent
                    // in some rows and present in others.
                    if ((j + static_cast<size_t>(r)) % 11 < 3) m[j] = 255;  // runs of absent pixels
                }
                pixelRows.push_back(p.data());
                maskRows.push_back(m.data());
            }
            constexpr int kSets = 3;
            std::vector<int32_t> weights(static_cast<size_t>(kSets * rowCount));
            for (size_t k = 0; k < weights.size(); ++k) weights[k] = k % 3 == 0 ? 65535 : static_cast<int32_t>(random() % 65536);
            for (Isa isa : platform::simd::SupportedFilterIsas()) {
                platform::simd::ScopedFilterKernels level(isa);
                // One spare value after each array: nothing is written past the end.
                std::vector<std::vector<uint32_t>> colour(kSets, std::vector<uint32_t>(3 * columns + 1, 0xABCD));
                std::vector<std::vector<uint32_t>> weight(kSets, std::vector<uint32_t>(columns + 1, 0xABCD));
                std::vector<std::vector<uint32_t>> mask(kSets, std::vector<uint32_t>(columns + 1, 0xABCD));
                platform::simd::MaskedColumnSums sums[kSets];
                // The structure holds pointers into the three arrays in the order colour, weight,
                // mask; colour has three values to a column, the others one.
                for (size_t s = 0; s < kSets; ++s) sums[s] = {colour[s].data(), weight[s].data(), mask[s].data()};
                platform::simd::WeighMaskedColumns(pixelRows.data(), maskRows.data(), rowCount, weights.data(), kSets,
                                                   columns, sums);
                for (size_t s = 0; s < kSets; ++s) {
                    for (size_t j = 0; j < columns; ++j) {
                        uint64_t expected[5] = {};
                        for (size_t r = 0; r < static_cast<size_t>(rowCount); ++r) {
                            const uint64_t w = static_cast<uint64_t>(weights[s * static_cast<size_t>(rowCount) + r]);
                            const uint8_t m = masks[r][j];
                            // Only a mask of exactly 255 removes a pixel from colour and weight,
                            // while the mask sum takes it in regardless. For a weight of 10 and a
                            // byte of 80, mask 254 gives colour 800, weight 10 and mask 2540, but
                            // mask 255 gives 0, 0 and 2550.
                            const uint64_t present = m == 255 ? 0 : w;
                            for (size_t ch = 0; ch < 3; ++ch) expected[ch] += present * pixels[r][3 * j + ch];
                            expected[3] += present;
                            expected[4] += w * m;
                        }
                        const uint32_t got[5] = {colour[s][3 * j], colour[s][3 * j + 1], colour[s][3 * j + 2],
                                                 weight[s][j], mask[s][j]};
                        for (size_t k = 0; k < 5; ++k) {
                            ASSERT_EQ(got[k], expected[k]) << "level " << static_cast<int>(isa) << ", rows " << rowCount
                                                           << ", columns " << columns << ", set " << s << ", column "
                                                           << j << ", sum " << k;
                        }
                    }
                    EXPECT_EQ(colour[s][3 * columns], 0xABCDu);
                    EXPECT_EQ(weight[s][columns], 0xABCDu);
                    EXPECT_EQ(mask[s][columns], 0xABCDu);
                }
            }
        }
    }
}

// Takes column sums of the kind WeighMaskedColumns produces, made up directly here so that the
// extremes are certain to occur.
TEST(FilterKernels, EveryLevelReducesMaskedPixelsAsIntegerQuotients) {
    // Column sums that keep each pixel's colour at most 255 x its weight and
    // its mask at most 255 x its total: the largest sums (255 x the weight)
    // and totals up to just below 2^24, no colour weight (black), no total
    // (absent), pixels of no taps and taps on the last column.
    std::mt19937 random(13);
    constexpr size_t kColumns = 80;
    std::vector<uint32_t> storage(5 * kColumns + 1, 0);
    // One block holds the colours at 0 to 239, the weights at 240 to 319 and the mask sums at 320
    // to 399.
    const platform::simd::MaskedColumnSums sums{storage.data(), storage.data() + 3 * kColumns,
                                                storage.data() + 4 * kColumns};
    std::vector<uint32_t> fullWeight(kColumns);
    for (size_t j = 0; j < kColumns; ++j) {
        // Staying below 2^20 bounds a pixel of 8 taps to less than 2^23, which leaves room for the
        // weight outside the columns added further down.
        const uint32_t full = j % 7 == 0 ? (1u << 20) - 1 : static_cast<uint32_t>(random() % (1u << 20));
        // The test for a multiple of 5 comes first, so columns 0, 35 and 70 have no colour weight
        // yet carry the largest mask sum. The weight never exceeds full, as the present part of a
        // column cannot outweigh the whole.
        const uint32_t weight = j % 5 == 0 ? 0 : j % 7 == 0 ? full : static_cast<uint32_t>(random() % (full + 1));
        fullWeight[j] = full;
        sums.weight[j] = weight;
        sums.mask[j] = j % 7 == 0 ? 255 * full : static_cast<uint32_t>(random() % (255ull * full + 1));
        for (size_t ch = 0; ch < 3; ++ch) {
            // A weight of 0 makes this a remainder by 1, so the colour is 0 as well.
            sums.colour[3 * j + ch] = j % 7 == 0 ? 255 * weight : static_cast<uint32_t>(random() % (255ull * weight + 1));
        }
    }
    std::vector<uint32_t> tapColumns;
    std::vector<platform::simd::MaskedPixelTaps> pixels;
    for (size_t x = 0; x < 60; ++x) {
        platform::simd::MaskedPixelTaps pixel{};
        // An index and not a pointer, because tapColumns still grows and may move.
        pixel.tapStart = static_cast<uint32_t>(tapColumns.size());
        pixel.tapCount = x % 13 == 0 ? 0 : static_cast<uint32_t>(1 + random() % 8);
        uint64_t total = 0;
        for (uint32_t k = 0; k < pixel.tapCount; ++k) {
            // A column may be drawn twice for one pixel. It then counts twice, both in total and
            // in the expected sums.
            tapColumns.push_back(x % 11 == 0 && k == 0 ? kColumns - 1 : static_cast<uint32_t>(random() % kColumns));
            total += fullWeight[tapColumns.back()];
        }
        // The remainder keeps total + outside below 2^24. Pixels 0, 26 and 52 have neither taps
        // nor outside weight, so their total is 0; pixels 13 and 39 have no taps but may have
        // outside weight, which makes them absent by their mask.
        const uint64_t outside = x % 26 == 0 ? 0 : random() % ((1u << 24) - total);
        pixel.total = static_cast<uint32_t>(total + outside);
        // At most 255 x (2^24 - 1) = 4278189825, which fits in 32 bits, and still does after half
        // the total is added for rounding.
        pixel.outsideMask = static_cast<uint32_t>(255 * outside);
        // The kernel is handed a reciprocal, yet its result must equal the integer quotient below.
        // A total of 0 gets 0.0 rather than a division by zero.
        pixel.totalInverse = pixel.total != 0 ? 1.0 / pixel.total : 0.0;
        pixels.push_back(pixel);
    }
    for (Isa isa : platform::simd::SupportedFilterIsas()) {
        platform::simd::ScopedFilterKernels level(isa);
        std::vector<uint8_t> out(3 * pixels.size() + 1, 0xAB), outMask(pixels.size() + 1, 0xAB);
        platform::simd::ReduceMaskedPixels(sums, tapColumns.data(), pixels.data(), pixels.size(), out.data(),
                                           outMask.data());
        for (size_t x = 0; x < pixels.size(); ++x) {
            const platform::simd::MaskedPixelTaps& pixel = pixels[x];
            // The mask sum starts from the part outside the columns, which has no colour, so
            // colour and weight start at 0.
            uint64_t colour[3] = {}, weight = 0, mask = pixel.outsideMask;
            for (uint32_t k = 0; k < pixel.tapCount; ++k) {
                const size_t j = tapColumns[pixel.tapStart + k];
                for (size_t ch = 0; ch < 3; ++ch) colour[ch] += sums.colour[3 * j + ch];
                weight += sums.weight[j];
                mask += sums.mask[j];
            }
            for (size_t ch = 0; ch < 3; ++ch) {
                // Colour is divided by the weight of the present pixels and the mask by the
                // pixel's total, so absent pixels raise the mask without darkening the colour.
                const uint64_t expected = weight == 0 ? 0 : std::min<uint64_t>((colour[ch] + weight / 2) / weight, 255);
                ASSERT_EQ(out[3 * x + ch], expected) << "level " << static_cast<int>(isa) << ", pixel " << x;
            }
            const uint64_t expectedMask =
                pixel.total == 0 ? 255 : std::min<uint64_t>((mask + pixel.total / 2) / pixel.total, 255);
            ASSERT_EQ(outMask[x], expectedMask) << "level " << static_cast<int>(isa) << ", pixel " << x;
        }
        EXPECT_EQ(out.back(), 0xAB);
        EXPECT_EQ(outMask.back(), 0xAB);
    }
}

// The list of levels is taken to end with the fastest. When this runs after the other tests, it
// also relies on their scoped levels having been put back.
TEST(FilterKernels, TheFastestLevelRunsByDefault) {
    EXPECT_EQ(platform::simd::ActiveFilterIsa(), platform::simd::SupportedFilterIsas().back());
}

}  // namespace
