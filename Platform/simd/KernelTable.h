#pragma once
// Inside Platform/simd only: the kernels of one instruction-set level as a
// table of functions, one table per source file (each compiled for its own
// level), and the scalar reference that the vector versions finish their
// rows' tails with.  Tables are constant and live for the process.
#include <cstddef>
#include <cstdint>

#include "Platform/simd/PixelKernels.h"

namespace platform::simd::detail {

struct KernelTable {
    Isa isa;
    void (*mixBytes)(uint8_t* t, const uint8_t* s, const uint8_t* w, size_t n);
    void (*mixPixels24)(uint8_t* t, const uint8_t* s, const uint8_t* w, size_t n);
    ByteSummary (*summariseBytes)(const uint8_t* bytes, size_t n);
    void (*drawSpriteRows24)(const SpriteRows24& block);
    void (*mixPixelStretches24)(const PixelStretches24& block);
};

extern const KernelTable kScalarKernels;
// Null where the build has no such level (not x86-64).
extern const KernelTable* const kSsse3Kernels;
extern const KernelTable* const kAvx2Kernels;
extern const KernelTable* const kAvx512Kernels;

// x / 255 truncated, exact for 0 <= x < 65535 (every sum of two
// weighted bytes): the formula every version computes.
constexpr unsigned Div255(unsigned x) { return (x + 1 + (x >> 8)) >> 8; }

}  // namespace platform::simd::detail
