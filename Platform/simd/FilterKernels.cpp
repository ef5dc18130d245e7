// The choice among the filter kernels' versions.
#include "Platform/simd/FilterKernels.h"

#include <atomic>
#include <stdexcept>

#include "Platform/simd/FilterKernelTable.h"

namespace platform::simd {
namespace {

using detail::FilterKernelTable;

bool Runs(FilterIsa isa) {
    switch (isa) {
        case FilterIsa::kScalar: return true;
        case FilterIsa::kAvx2:
#if defined(__x86_64__)
            return detail::kAvx2FilterKernels != nullptr && __builtin_cpu_supports("avx2");
#else
            return false;
#endif
    }
    return false;
}

const FilterKernelTable* TableOf(FilterIsa isa) {
    return isa == FilterIsa::kAvx2 ? detail::kAvx2FilterKernels : &detail::kScalarFilterKernels;
}

const FilterKernelTable* Fastest() {
    const std::vector<FilterIsa> levels = SupportedFilterIsas();
    return TableOf(levels.back());
}

std::atomic<const FilterKernelTable*>& Active() {
    static std::atomic<const FilterKernelTable*> active{Fastest()};
    return active;
}

const FilterKernelTable& Kernels() { return *Active().load(std::memory_order_relaxed); }

}  // namespace

std::vector<FilterIsa> SupportedFilterIsas() {
    std::vector<FilterIsa> levels{FilterIsa::kScalar};
    if (Runs(FilterIsa::kAvx2)) levels.push_back(FilterIsa::kAvx2);
    return levels;
}

FilterIsa ActiveFilterIsa() { return Kernels().isa; }

void WeighRow3x3(const double kernel[9], double offset, double guard, const double* r0, const double* r1,
                 const double* r2, uint8_t* out, size_t n) {
    Kernels().weighRow3x3(kernel, offset, guard, r0, r1, r2, out, n);
}

void BytesToDoubles(const uint8_t* in, double* out, size_t n) { Kernels().bytesToDoubles(in, out, n); }

ScopedFilterKernels::ScopedFilterKernels(FilterIsa isa) : previous_(ActiveFilterIsa()) {
    if (!Runs(isa)) throw std::invalid_argument("this processor does not run that instruction set");
    Active().store(TableOf(isa));
}

ScopedFilterKernels::~ScopedFilterKernels() { Active().store(TableOf(previous_)); }

}  // namespace platform::simd
