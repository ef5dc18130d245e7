// The scalar reference of the filter kernels.
#include "Platform/simd/FilterKernelTable.h"

namespace platform::simd::detail {
namespace {

// n counts bytes, not pixels. The AVX2 version finishes its row with the same WeighOne, so a
// change to that function reaches both.
void WeighRow3x3Scalar(const double k[9], double offset, double guard, const double* r0, const double* r1,
                       const double* r2, uint8_t* out, size_t n) {
    for (size_t b = 0; b < n; ++b) out[b] = WeighOne(k, offset, guard, r0, r1, r2, b);
}

void BytesToDoublesScalar(const uint8_t* in, double* out, size_t n) {
    for (size_t i = 0; i < n; ++i) out[i] = in[i];
}

void ReduceOpaqueRowScalar(const uint8_t* const* rows, int rowCount, const ReduceSpan* spans, size_t outWidth,
                           bool rowShift, bool opaqueMask, uint8_t* out, uint8_t* outMask) {
    for (size_t x = 0; x < outWidth; ++x) {
        // The AVX2 version falls back to this same call for a span without taps, or where sums
        // might pass 32 bits, as with 258 unshifted taps.
        ReduceOnePixel(rows, rowCount, spans[x], rowShift, opaqueMask, out + 3 * x, outMask + x);
    }
}

void SharpenCrossRowScalar(const uint8_t* prev, const uint8_t* cur, const uint8_t* next, int32_t centre, int32_t side,
                           uint8_t* out, size_t n) {
    // b goes in signed because the left neighbour lies three bytes back: at b = 0 that is cur[-3],
    // so the caller must have readable bytes on both sides of the row.
    for (size_t b = 0; b < n; ++b) out[b] = SharpenOne(prev, cur, next, centre, side, static_cast<ptrdiff_t>(b));
}

void WeighColumnsScalar(const uint8_t* const* rows, int rowCount, const int32_t* weights, int sets, size_t n,
                        uint32_t* const* sums) {
    for (int s = 0; s < sets; ++s) {
        // Weights lie set after set, rowCount to each: with 3 rows, set 2 starts at weights[6].
        for (size_t b = 0; b < n; ++b) sums[s][b] = WeighColumnOne(rows, rowCount, weights + s * rowCount, b);
    }
}

void WeighMaskedColumnsScalar(const uint8_t* const* pixelRows, const uint8_t* const* maskRows, int rowCount,
                              const int32_t* weights, int sets, size_t columns, const MaskedColumnSums* sums) {
    for (int s = 0; s < sets; ++s) {
        for (size_t j = 0; j < columns; ++j) {
            WeighMaskedColumnOne(pixelRows, maskRows, rowCount, weights + s * rowCount, j, sums[s]);
        }
    }
}

void ReduceMaskedPixelsScalar(const MaskedColumnSums& sums, const uint32_t* tapColumns, const MaskedPixelTaps* pixels,
                              size_t outWidth, uint8_t* out, uint8_t* outMask) {
    // The column sums must be complete by now: each output pixel adds up those that its tapStart
    // and tapCount select from tapColumns.
    for (size_t x = 0; x < outWidth; ++x) ReduceMaskedPixelOne(sums, tapColumns, pixels[x], out + 3 * x, outMask + x);
}

}  // namespace

// Stands outside any #if, so KernelLevels can count on a non-null scalar entry in every build.
const FilterKernelTable kScalarFilterKernels{Isa::kScalar,         WeighRow3x3Scalar,     BytesToDoublesScalar,
                                             ReduceOpaqueRowScalar, SharpenCrossRowScalar, WeighColumnsScalar,
                                             WeighMaskedColumnsScalar, ReduceMaskedPixelsScalar};

}  // namespace platform::simd::detail
