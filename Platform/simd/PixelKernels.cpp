// The scalar reference kernels and the choice of the level that runs.
#include "Platform/simd/PixelKernels.h"

#include <atomic>
#include <stdexcept>
#include <string>

#include "Platform/simd/KernelTable.h"

namespace platform::simd {
namespace detail {
namespace {

void ScalarMixBytes(uint8_t* __restrict t, const uint8_t* __restrict s, const uint8_t* __restrict w, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const unsigned weight = w[i];
        t[i] = static_cast<uint8_t>(Div255(s[i] * (255u - weight) + t[i] * weight));
    }
}

void ScalarMixPixels24(uint8_t* __restrict t, const uint8_t* __restrict s, const uint8_t* __restrict w, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const unsigned weight = w[i];
        for (size_t c = 3 * i; c < 3 * i + 3; ++c)
            t[c] = static_cast<uint8_t>(Div255(s[c] * (255u - weight) + t[c] * weight));
    }
}

ByteSummary ScalarSummariseBytes(const uint8_t* bytes, size_t n) {
    unsigned all = 0xFF, any = 0;
    for (size_t i = 0; i < n; ++i) {
        all &= bytes[i];
        any |= bytes[i];
    }
    return {static_cast<uint8_t>(all), static_cast<uint8_t>(any)};
}

}  // namespace

const KernelTable kScalarKernels{Isa::kScalar, ScalarMixBytes, ScalarMixPixels24, ScalarSummariseBytes};

}  // namespace detail

namespace {

using detail::KernelTable;

const KernelTable* TableOf(Isa isa) {
    switch (isa) {
        case Isa::kScalar: return &detail::kScalarKernels;
        case Isa::kSsse3: return detail::kSsse3Kernels;
        case Isa::kAvx2: return detail::kAvx2Kernels;
        case Isa::kAvx512: return detail::kAvx512Kernels;
    }
    return nullptr;
}

bool Runs(Isa isa) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    switch (isa) {
        case Isa::kScalar: return true;
        case Isa::kSsse3: return detail::kSsse3Kernels && __builtin_cpu_supports("ssse3");
        case Isa::kAvx2: return detail::kAvx2Kernels && __builtin_cpu_supports("avx2");
        case Isa::kAvx512:
            return detail::kAvx512Kernels && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
    }
    return false;
#else
    return isa == Isa::kScalar;
#endif
}

const KernelTable* Fastest() {
    const std::vector<Isa> isas = SupportedIsas();
    return TableOf(isas.back());
}

std::atomic<const KernelTable*>& Active() {
    static std::atomic<const KernelTable*> active{Fastest()};
    return active;
}

const KernelTable& Kernels() { return *Active().load(std::memory_order_relaxed); }

}  // namespace

const char* IsaName(Isa isa) {
    switch (isa) {
        case Isa::kScalar: return "scalar";
        case Isa::kSsse3: return "ssse3";
        case Isa::kAvx2: return "avx2";
        case Isa::kAvx512: return "avx512";
    }
    return "?";
}

std::vector<Isa> SupportedIsas() {
    std::vector<Isa> isas;
    for (Isa isa : {Isa::kScalar, Isa::kSsse3, Isa::kAvx2, Isa::kAvx512})
        if (Runs(isa)) isas.push_back(isa);
    return isas;
}

Isa ActiveIsa() { return Kernels().isa; }

void MixBytes(uint8_t* t, const uint8_t* s, const uint8_t* w, size_t n) { Kernels().mixBytes(t, s, w, n); }

void MixPixels24(uint8_t* t, const uint8_t* s, const uint8_t* w, size_t n) { Kernels().mixPixels24(t, s, w, n); }

ByteSummary SummariseBytes(const uint8_t* bytes, size_t n) { return Kernels().summariseBytes(bytes, n); }

ScopedPixelKernels::ScopedPixelKernels(Isa isa) : previous_(ActiveIsa()) {
    if (!Runs(isa)) throw std::invalid_argument(std::string("pixel kernels: this processor does not run ") + IsaName(isa));
    Active().store(TableOf(isa));
}

ScopedPixelKernels::~ScopedPixelKernels() { Active().store(TableOf(previous_)); }

}  // namespace platform::simd
