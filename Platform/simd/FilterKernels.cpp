// The choice among the filter kernels' versions.
#include "Platform/simd/FilterKernels.h"

#include "Platform/simd/FilterKernelTable.h"
#include "Platform/simd/KernelLevels.h"

namespace platform::simd {
namespace {

detail::KernelLevels<detail::FilterKernelTable>& Levels() {
    static detail::KernelLevels<detail::FilterKernelTable> levels(
        "filter kernels", {&detail::kScalarFilterKernels, nullptr, detail::kAvx2FilterKernels, nullptr});
    return levels;
}

const detail::FilterKernelTable& Kernels() { return Levels().Kernels(); }

}  // namespace

std::vector<Isa> SupportedFilterIsas() { return Levels().Supported(); }

Isa ActiveFilterIsa() { return Levels().Active(); }

void WeighRow3x3(const double kernel[9], double offset, double guard, const double* r0, const double* r1,
                 const double* r2, uint8_t* out, size_t n) {
    Kernels().weighRow3x3(kernel, offset, guard, r0, r1, r2, out, n);
}

void BytesToDoubles(const uint8_t* in, double* out, size_t n) { Kernels().bytesToDoubles(in, out, n); }

void ReduceOpaqueRow(const uint8_t* const* rows, int rowCount, const ReduceSpan* spans, size_t outWidth,
                     bool rowShift, bool opaqueMask, uint8_t* out, uint8_t* outMask) {
    Kernels().reduceOpaqueRow(rows, rowCount, spans, outWidth, rowShift, opaqueMask, out, outMask);
}

void SharpenCrossRow(const uint8_t* prev, const uint8_t* cur, const uint8_t* next, int32_t centre, int32_t side,
                     uint8_t* out, size_t n) {
    Kernels().sharpenCrossRow(prev, cur, next, centre, side, out, n);
}

ScopedFilterKernels::ScopedFilterKernels(Isa isa) : previous_(ActiveFilterIsa()) { Levels().Use(isa); }

ScopedFilterKernels::~ScopedFilterKernels() { Levels().Use(previous_); }

}  // namespace platform::simd
