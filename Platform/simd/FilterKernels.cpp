// The choice among the filter kernels' versions.
#include "Platform/simd/FilterKernels.h"

#include "Platform/simd/FilterKernelTable.h"
#include "Platform/simd/KernelLevels.h"

namespace platform::simd {
namespace {

// The function-local static is built once, at the first call, even when threads race. Returning a
// reference lets a level set by UseFilterKernels persist for later calls.
detail::KernelLevels<detail::FilterKernelTable>& FilterKernelLevels() {
    static detail::KernelLevels<detail::FilterKernelTable> levels(
        "filter kernels", {&detail::kScalarFilterKernels, nullptr, detail::kAvx2FilterKernels, nullptr});
    return levels;
}

// Looked up anew for each row call, so a row already running finishes with the table it started
// with.
const detail::FilterKernelTable& ActiveFilterKernels() { return FilterKernelLevels().Kernels(); }

}  // namespace

std::vector<Isa> SupportedFilterIsas() { return FilterKernelLevels().Supported(); }

Isa ActiveFilterIsa() { return FilterKernelLevels().Active(); }

// With only kernel[4] = 1, offset 0 and guard 0.5, out[b] is r1[b + 3]: output pixel 0 is centred
// on input pixel 1.
void WeighRow3x3(const double kernel[9], double offset, double guard, const double* r0, const double* r1,
                 const double* r2, uint8_t* out, size_t n) {
    ActiveFilterKernels().weighRow3x3(kernel, offset, guard, r0, r1, r2, out, n);
}

void BytesToDoubles(const uint8_t* in, double* out, size_t n) { ActiveFilterKernels().bytesToDoubles(in, out, n); }

// rowShift changes the rounding: two taps of weight 100 on byte 2 with shift 8 add 0 + 0 when
// shifted singly, but 400 >> 8 = 1 when shifted as a row.
void ReduceOpaqueRow(const uint8_t* const* rows, int rowCount, const ReduceSpan* spans, size_t outWidth,
                     bool rowShift, bool opaqueMask, uint8_t* out, uint8_t* outMask) {
    ActiveFilterKernels().reduceOpaqueRow(rows, rowCount, spans, outWidth, rowShift, opaqueMask, out, outMask);
}

void SharpenCrossRow(const uint8_t* prev, const uint8_t* cur, const uint8_t* next, int32_t centre, int32_t side,
                     uint8_t* out, size_t n) {
    ActiveFilterKernels().sharpenCrossRow(prev, cur, next, centre, side, out, n);
}

void WeighColumns(const uint8_t* const* rows, int rowCount, const int32_t* weights, int sets, size_t n,
                  uint32_t* const* sums) {
    ActiveFilterKernels().weighColumns(rows, rowCount, weights, sets, n, sums);
}

// Mask 255 drops a pixel's colour but still counts in the mask sum: weights 2 and 3 with masks 0
// and 255 give weight 2, mask 765.
void WeighMaskedColumns(const uint8_t* const* pixelRows, const uint8_t* const* maskRows, int rowCount,
                        const int32_t* weights, int sets, size_t columns, const MaskedColumnSums* sums) {
    ActiveFilterKernels().weighMaskedColumns(pixelRows, maskRows, rowCount, weights, sets, columns, sums);
}

// Needs the sums WeighMaskedColumns wrote. Continuing those numbers with total 5 and no outside
// taps, outMask is (765 + 2) / 5 = 153.
void ReduceMaskedPixels(const MaskedColumnSums& sums, const uint32_t* tapColumns, const MaskedPixelTaps* pixels,
                        size_t outWidth, uint8_t* out, uint8_t* outMask) {
    ActiveFilterKernels().reduceMaskedPixels(sums, tapColumns, pixels, outWidth, out, outMask);
}

void UseFilterKernels(Isa isa) { FilterKernelLevels().Use(isa); }

}  // namespace platform::simd
