#pragma once
// Runs the pixel or filter kernels at one instruction-set level while the
// object lives, then at the level before, for the whole process: use it
// while no other thread draws or filters.  Throws std::invalid_argument for
// a level the processor does not run.  For tests and benchmarks that compare
// the levels; the kernels choose their own level otherwise.
#include "Platform/simd/FilterKernels.h"
#include "Platform/simd/PixelKernels.h"

namespace platform::simd {

class ScopedPixelKernels {
public:
    explicit ScopedPixelKernels(Isa isa) : previous_(ActiveIsa()) { UsePixelKernels(isa); }
    ~ScopedPixelKernels() { UsePixelKernels(previous_); }
    ScopedPixelKernels(const ScopedPixelKernels&) = delete;
    ScopedPixelKernels& operator=(const ScopedPixelKernels&) = delete;

private:
    Isa previous_;
};

class ScopedFilterKernels {
public:
    explicit ScopedFilterKernels(Isa isa) : previous_(ActiveFilterIsa()) { UseFilterKernels(isa); }
    ~ScopedFilterKernels() { UseFilterKernels(previous_); }
    ScopedFilterKernels(const ScopedFilterKernels&) = delete;
    ScopedFilterKernels& operator=(const ScopedFilterKernels&) = delete;

private:
    Isa previous_;
};

}  // namespace platform::simd
