#pragma once
// Byte and pixel loops that drawing code runs over whole rows: the weighted
// mix of two rows of bytes, the same for 24-bit pixels with one weight per
// pixel, and the AND and OR of a row of bytes.  Each has a scalar reference
// and vector versions for the instruction sets of the processor (SSSE3,
// AVX2, AVX-512 BW with VL on x86-64); the fastest one the processor has is chosen once, at the
// first call, and every version gives exactly the reference's bytes.
//
// The functions own nothing; callers pass rows they own.  They are safe to
// call from any thread.  ScopedPixelKernels (for tests and benchmarks) swaps
// the versions for the whole process: use it while no other thread draws.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Platform/simd/InstructionSets.h"

namespace platform::simd {

// The levels this processor runs, kScalar first.
std::vector<Isa> SupportedIsas();

// The level the kernels run at now.
Isa ActiveIsa();

// t[i] = (s[i] (255 - w[i]) + t[i] w[i]) / 255, rounded to nearest: weight
// 0 takes the source byte, 255 keeps the target byte.  The rows must not
// overlap.
void MixBytes(uint8_t* t, const uint8_t* s, const uint8_t* w, size_t n);

// The same for n pixels of three bytes: pixel i's three bytes mix with the
// one weight w[i].
void MixPixels24(uint8_t* t, const uint8_t* s, const uint8_t* w, size_t n);

// The AND and the OR of n bytes (255 and 0 for none).
struct ByteSummary {
    uint8_t all;  // AND: 255 when every byte is 255
    uint8_t any;  // OR: 0 when every byte is 0
};
ByteSummary SummariseBytes(const uint8_t* bytes, size_t n);

// Runs the kernels at one level until it ends, then at the level before.
// Throws std::invalid_argument for a level the processor does not run.
class ScopedPixelKernels {
public:
    explicit ScopedPixelKernels(Isa isa);
    ~ScopedPixelKernels();
    ScopedPixelKernels(const ScopedPixelKernels&) = delete;
    ScopedPixelKernels& operator=(const ScopedPixelKernels&) = delete;

private:
    Isa previous_;
};

}  // namespace platform::simd
