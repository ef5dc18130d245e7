#pragma once
// Row loops of the filter calculations: a 3 x 3 kernel over three rows of
// channel values and bytes widened to doubles (double precision), the
// Gaussian reduction's weighted means and column sums, and its sharpening
// cross (integers).  Each has a scalar reference and an AVX2 version on
// x86-64; the fastest one the processor has is chosen once, at the first
// call.  Every version computes the reference's operations in the
// reference's order (no fused multiply-add), so the bytes are the same.
//
// The functions own nothing; callers pass rows they own.  They are safe to
// call from any thread.  UseFilterKernels (for the tests and benchmarks that
// compare the levels, Platform/testing/ScopedKernelLevels.h) swaps the versions
// for the whole process: use it while no other thread filters.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Platform/simd/InstructionSets.h"

namespace platform::simd {

// The levels of the filter kernels this processor runs (scalar and AVX2),
// kScalar first.
std::vector<Isa> SupportedFilterIsas();

// The level the filter kernels run at now.
Isa ActiveFilterIsa();

// out[b] for b < n: the byte of v = offset + s, where s is the weighted
// neighbourhood at b of rows r0, r1, r2 (kernel row i over row ri, its
// columns at b, b + 3, b + 6: three bytes a pixel), summed as
//   s = k0 r0[b] + k1 r0[b+3] + k2 r0[b+6];
//   s += k3 r1[b] + k4 r1[b+3] + k5 r1[b+6];
//   s += k6 r2[b] + k7 r2[b+3] + k8 r2[b+6];
// the byte is trunc(v + guard) held to 0..255.  The rows hold n + 6 values.
void WeighRow3x3(const double kernel[9], double offset, double guard, const double* r0, const double* r1,
                 const double* r2, uint8_t* out, size_t n);

// out[i] = in[i] for i < n.
void BytesToDoubles(const uint8_t* in, double* out, size_t n);

// The taps of one output pixel of the Gaussian reduction inside the source
// picture: source columns first .. first + count - 1 of each row (none when
// count <= 0), their weights (0 .. 65535; count of them for each row, row
// after row) and the pixel's shift (0 or 8).
struct ReduceSpan {
    int32_t first;
    int32_t count;
    const int32_t* weights;
    uint32_t shift;
};

// One output row of the Gaussian reduction of a picture whose mask is all
// 0.  The taps of output pixel x are the pairs (row r < rowCount, column c
// of spans[x]), each with its weight, its bytes those of rows[r] at column
// spans[x].first + c (three a pixel).  With s = spans[x].shift, per channel
//   sum = the sum over the taps of (weight x byte) >> s, or, with rowShift,
//         the sum over the rows of (the row's sum of weight x byte) >> s;
//   weight = (the sum of the weights) >> s;
// out[3x + ch] = (sum + weight / 2) / weight held to 0 .. 255, or 0 when
// the weight is 0 (integer arithmetic, exact in 64 bits); outMask[x] = 0
// when opaqueMask or the weight is not 0, else 255.
void ReduceOpaqueRow(const uint8_t* const* rows, int rowCount, const ReduceSpan* spans, size_t outWidth,
                     bool rowShift, bool opaqueMask, uint8_t* out, uint8_t* outMask);

// Column sums of the reduction: for each set s < sets of rowCount weights
// (weights[s x rowCount + r] for row r), sums[s][b] = the sum over the rows
// of weight x rows[r][b], for bytes b < n, modulo 2^32 (the caller keeps
// the sums inside 32 bits).  An opaque reduction whose taps use few
// distinct column weights adds these up instead of weighing every tap.
void WeighColumns(const uint8_t* const* rows, int rowCount, const int32_t* weights, int sets, size_t n,
                  uint32_t* const* sums);

// Where WeighMaskedColumns writes the sums of one weight set: colour[3j +
// ch], weight[j] and mask[j] for column j.
struct MaskedColumnSums {
    uint32_t* colour;
    uint32_t* weight;
    uint32_t* mask;
};

// Column sums of the reduction of a picture with a mask: for each set s <
// sets of rowCount weights (weights[s x rowCount + r] for row r) and column
// j < columns, with m = maskRows[r][j], w = the row's weight and present =
// w where m is not 255, else 0:
//   sums[s].colour[3j + ch] = the sum over the rows of present x pixelRows[r][3j + ch];
//   sums[s].weight[j] = the sum of present; sums[s].mask[j] = the sum of w x m;
// modulo 2^32 (the caller keeps the sums inside 32 bits).  Reads 3 x columns
// bytes of each pixel row and columns bytes of each mask row.
void WeighMaskedColumns(const uint8_t* const* pixelRows, const uint8_t* const* maskRows, int rowCount,
                        const int32_t* weights, int sets, size_t columns, const MaskedColumnSums* sums);

// The taps of one output pixel of a reduction with a mask by column sums:
// tapCount taps, tap k on column tapColumns[tapStart + k] of the column sums;
// the pixel's total weight (its taps inside and outside the picture, below
// 2^24), the mask sum of its taps outside the picture (255 x their weight)
// and 1 / total (0 when total is 0).
struct MaskedPixelTaps {
    uint32_t tapStart;
    uint32_t tapCount;
    uint32_t total;
    uint32_t outsideMask;
    double totalInverse;
};

// One output row of a reduction with a mask from the column sums of
// WeighMaskedColumns, every weight set's after the last one's (set s's
// column j at column s x columns + j): for pixel x < outWidth, colour,
// weight and mask = the sums of its taps' columns (mask plus outsideMask),
// then
//   out[3x + ch] = min((colour + weight / 2) / weight, 255), 0 when weight is 0;
//   outMask[x] = min((mask + total / 2) / total, 255), 255 when total is 0;
// in integers.  The sums stay in 32 bits (colour at most 255 x weight, mask
// at most 255 x total), and sums.colour has one readable value after the
// last column's three.
void ReduceMaskedPixels(const MaskedColumnSums& sums, const uint32_t* tapColumns, const MaskedPixelTaps* pixels,
                        size_t outWidth, uint8_t* out, uint8_t* outMask);

// out[b] for b < n: (s x side + cur[b] x centre) >> 16 (an arithmetic
// shift) held to 0 .. 255, where s = cur[b - 3] + cur[b + 3] + prev[b] +
// next[b]: the reduction's sharpening cross over pixels whose four
// neighbours are all present.  cur is read from b = -3 to n + 2.  The
// weights keep the sums in 32 bits: |centre| <= 2^21, |side| <= 2^20.
void SharpenCrossRow(const uint8_t* prev, const uint8_t* cur, const uint8_t* next, int32_t centre, int32_t side,
                     uint8_t* out, size_t n);

// Runs the filter kernels at that level from now on.  Throws
// std::invalid_argument for a level the processor does not run.
void UseFilterKernels(Isa isa);

}  // namespace platform::simd
