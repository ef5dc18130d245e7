#pragma once
// The instruction-set levels that the vector kernels of Platform/simd are
// compiled for, and whether this processor runs each.  Plain functions, safe
// from any thread; kernel files of every level may include this header (it
// declares no template).
#include <cstddef>

namespace platform::simd {

// The levels, slowest first.  Not every kernel family has every level.
enum class Isa { kScalar, kSsse3, kAvx2, kAvx512 };
constexpr std::size_t kIsaCount = 4;

const char* IsaName(Isa isa);

// Whether the processor runs code of that level (kScalar always; the
// vector levels only on x86, by the processor's feature flags: AVX-512
// means its BW and VL parts).
bool ProcessorRuns(Isa isa);

}  // namespace platform::simd
