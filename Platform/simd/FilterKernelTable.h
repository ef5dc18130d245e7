#pragma once
// Inside Platform/simd only: the filter kernels of one instruction-set level
// as a table of functions, one table per source file (each compiled for its
// own level), and the scalar reference that the vector versions finish their
// rows' tails with.  Tables are constant and live for the process.
#include <cstddef>
#include <cstdint>

#include "Platform/simd/FilterKernels.h"

namespace platform::simd::detail {

struct FilterKernelTable {
    Isa isa;
    void (*weighRow3x3)(const double kernel[9], double offset, double guard, const double* r0, const double* r1,
                        const double* r2, uint8_t* out, size_t n);
    void (*bytesToDoubles)(const uint8_t* in, double* out, size_t n);
    void (*reduceOpaqueRow)(const uint8_t* const* rows, int rowCount, const ReduceSpan* spans, size_t outWidth,
                            bool rowShift, bool opaqueMask, uint8_t* out, uint8_t* outMask);
    void (*sharpenCrossRow)(const uint8_t* prev, const uint8_t* cur, const uint8_t* next, int32_t centre,
                            int32_t side, uint8_t* out, size_t n);
    void (*weighColumns)(const uint8_t* const* rows, int rowCount, const int32_t* weights, int sets, size_t n,
                         uint32_t* const* sums);
    void (*weighMaskedColumns)(const uint8_t* const* pixelRows, const uint8_t* const* maskRows, int rowCount,
                               const int32_t* weights, int sets, size_t columns, const MaskedColumnSums* sums);
    void (*reduceMaskedPixels)(const MaskedColumnSums& sums, const uint32_t* tapColumns,
                               const MaskedPixelTaps* pixels, size_t outWidth, uint8_t* out, uint8_t* outMask);
};

extern const FilterKernelTable kScalarFilterKernels;
// Null where the build has no such level (not x86-64).
extern const FilterKernelTable* const kAvx2FilterKernels;

// The reference's value of one byte of WeighRow3x3 at column b.  Of
// internal linkage: each file compiles its own copy for its own level.
static inline uint8_t WeighOne(const double k[9], double offset, double guard, const double* r0, const double* r1,
                        const double* r2, size_t b) {
    double s = k[0] * r0[b] + k[1] * r0[b + 3] + k[2] * r0[b + 6];
    s += k[3] * r1[b] + k[4] * r1[b + 3] + k[5] * r1[b + 6];
    s += k[6] * r2[b] + k[7] * r2[b + 3] + k[8] * r2[b + 6];
    double v = offset + s;
    v += guard;
    v = v < 0 ? 0 : v > 255 ? 255 : v;
    return static_cast<uint8_t>(static_cast<int>(v));
}

// The reference's sum b of set s of WeighColumns.  Of internal linkage, as
// above.
static inline uint32_t WeighColumnOne(const uint8_t* const* rows, int rowCount, const int32_t* weights, size_t b) {
    uint32_t sum = 0;
    for (int r = 0; r < rowCount; ++r) sum += static_cast<uint32_t>(weights[r]) * rows[r][b];
    return sum;
}

// The reference's sums of column j of one set of WeighMaskedColumns.  Of
// internal linkage, as above.
static inline void WeighMaskedColumnOne(const uint8_t* const* pixelRows, const uint8_t* const* maskRows,
                                        int rowCount, const int32_t* weights, size_t j,
                                        const MaskedColumnSums& sums) {
    uint32_t blue = 0, green = 0, red = 0, weight = 0, mask = 0;
    for (int r = 0; r < rowCount; ++r) {
        const uint32_t m = maskRows[r][j];
        const uint32_t w = static_cast<uint32_t>(weights[r]);
        mask += w * m;
        const uint32_t present = m != 255 ? w : 0;
        const uint8_t* p = pixelRows[r] + 3 * j;
        weight += present;
        blue += present * p[0];
        green += present * p[1];
        red += present * p[2];
    }
    sums.colour[3 * j] = blue;
    sums.colour[3 * j + 1] = green;
    sums.colour[3 * j + 2] = red;
    sums.weight[j] = weight;
    sums.mask[j] = mask;
}

// The reference's output pixel of ReduceMaskedPixels, in integer
// quotients.  Of internal linkage, as above.
static inline void ReduceMaskedPixelOne(const MaskedColumnSums& sums, const uint32_t* tapColumns,
                                        const MaskedPixelTaps& pixel, uint8_t* out, uint8_t* outMask) {
    uint32_t blue = 0, green = 0, red = 0, weight = 0, mask = pixel.outsideMask;
    for (uint32_t k = 0; k < pixel.tapCount; ++k) {
        const size_t j = tapColumns[pixel.tapStart + k];
        blue += sums.colour[3 * j];
        green += sums.colour[3 * j + 1];
        red += sums.colour[3 * j + 2];
        weight += sums.weight[j];
        mask += sums.mask[j];
    }
    if (weight != 0) {
        const uint32_t colour[3] = {blue, green, red};
        for (int ch = 0; ch < 3; ++ch) {
            const uint64_t v = (static_cast<uint64_t>(colour[ch]) + weight / 2) / weight;
            out[ch] = static_cast<uint8_t>(v > 255 ? 255 : v);
        }
    } else {
        out[0] = out[1] = out[2] = 0;
    }
    const uint64_t m = pixel.total != 0 ? (static_cast<uint64_t>(mask) + pixel.total / 2) / pixel.total : 255;
    *outMask = static_cast<uint8_t>(m > 255 ? 255 : m);
}

// The reference's byte b of SharpenCrossRow.  Of internal linkage, as above.
static inline uint8_t SharpenOne(const uint8_t* prev, const uint8_t* cur, const uint8_t* next, int32_t centre,
                                 int32_t side, ptrdiff_t b) {
    const int32_t s = cur[b - 3] + cur[b + 3] + prev[b] + next[b];
    const int32_t v = (s * side + cur[b] * centre) >> 16;
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// The reference's output pixel x of ReduceOpaqueRow, in 64-bit sums.  Of
// internal linkage, as above.
static inline void ReduceOnePixel(const uint8_t* const* rows, int rowCount, const ReduceSpan& span, bool rowShift,
                                  bool opaqueMask, uint8_t* out, uint8_t* outMask) {
    const unsigned shift = span.shift;
    long long colourWeight = 0, blue = 0, green = 0, red = 0;
    for (int r = 0; r < rowCount; ++r) {
        const uint8_t* p = rows[r] + 3 * static_cast<ptrdiff_t>(span.first);
        const int32_t* weights = span.weights + static_cast<ptrdiff_t>(r) * span.count;
        long long rowBlue = 0, rowGreen = 0, rowRed = 0;
        for (int c = 0; c < span.count; ++c) {
            const long long w = weights[c];
            colourWeight += w;
            if (rowShift) {
                rowBlue += w * p[3 * c];
                rowGreen += w * p[3 * c + 1];
                rowRed += w * p[3 * c + 2];
            } else {
                blue += (w * p[3 * c]) >> shift;
                green += (w * p[3 * c + 1]) >> shift;
                red += (w * p[3 * c + 2]) >> shift;
            }
        }
        if (rowShift) {
            blue += rowBlue >> shift;
            green += rowGreen >> shift;
            red += rowRed >> shift;
        }
    }
    colourWeight >>= shift;
    if (colourWeight != 0) {
        const long long sums[3] = {blue, green, red};
        for (int ch = 0; ch < 3; ++ch) {
            const long long v = (sums[ch] + colourWeight / 2) / colourWeight;
            out[ch] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
        }
    } else {
        out[0] = out[1] = out[2] = 0;
    }
    *outMask = opaqueMask || colourWeight != 0 ? 0 : 255;
}

}  // namespace platform::simd::detail
