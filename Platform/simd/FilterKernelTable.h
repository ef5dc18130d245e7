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

}  // namespace platform::simd::detail
