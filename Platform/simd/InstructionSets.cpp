/*
 * Names the instruction-set levels and checks them against the processor's feature flags, which
 * KernelLevels uses to pick a table.
 */
#include "Platform/simd/InstructionSets.h"

namespace platform::simd {

const char* IsaName(Isa isa) {
    switch (isa) {
        case Isa::kScalar: return "scalar";
        case Isa::kSsse3: return "ssse3";
        case Isa::kAvx2: return "avx2";
        case Isa::kAvx512: return "avx512";
    }
    return "?";
}

bool ProcessorRuns(Isa isa) {
#if defined(__x86_64__) || defined(__i386__)
    // Fills the data that __builtin_cpu_supports reads, which may not be ready when a static
    // constructor asks.
    __builtin_cpu_init();
    switch (isa) {
        case Isa::kScalar: return true;
        case Isa::kSsse3: return __builtin_cpu_supports("ssse3");
        case Isa::kAvx2: return __builtin_cpu_supports("avx2");
        case Isa::kAvx512: return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
    }
    return false;
#else
    return isa == Isa::kScalar;
#endif
}

}  // namespace platform::simd
