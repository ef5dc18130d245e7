// The scalar reference of the filter kernels.
#include "Platform/simd/FilterKernelTable.h"

namespace platform::simd::detail {
namespace {

void WeighRow3x3Scalar(const double k[9], double offset, double guard, const double* r0, const double* r1,
                       const double* r2, uint8_t* out, size_t n) {
    for (size_t b = 0; b < n; ++b) out[b] = WeighOne(k, offset, guard, r0, r1, r2, b);
}

void BytesToDoublesScalar(const uint8_t* in, double* out, size_t n) {
    for (size_t i = 0; i < n; ++i) out[i] = in[i];
}

}  // namespace

const FilterKernelTable kScalarFilterKernels{Isa::kScalar, WeighRow3x3Scalar, BytesToDoublesScalar};

}  // namespace platform::simd::detail
