// The scalar reference kernels and the choice of the level that runs.
#include "Platform/simd/PixelKernels.h"

#include <cstring>

#include "Platform/simd/KernelLevels.h"
#include "Platform/simd/KernelTable.h"
#include "Platform/simd/SpriteRowWalk.h"

namespace platform::simd {
namespace detail {
namespace {

// Computes the scalar reference for each kernel and passes the public calls on to the table of the
// level in use. The scalar functions fill kScalarKernels, whose mixes and summary the SSSE3 and
// AVX2 versions also call for the tails of their rows. The public functions share one KernelLevels
// object built from four table pointers, where a level the build lacks is null. Each kernel call
// asks that object for its table afresh, so no caller keeps a table across UsePixelKernels.
void ScalarMixBytes(uint8_t* __restrict t, const uint8_t* __restrict s, const uint8_t* __restrict w, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const unsigned weight = w[i];
        // The sum is at most 255 * 255 = 65025, within Div255's exact range. With s 200, t 100 and
        // w 51 it is 45900, and (45900 + 1 + 179) >> 8 = 180.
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
    // These starting values change nothing in an AND and an OR, so an empty tail leaves a vector
    // version's result as it is.
    unsigned all = 0xFF, any = 0;
    for (size_t i = 0; i < n; ++i) {
        all &= bytes[i];
        any |= bytes[i];
    }
    return {static_cast<uint8_t>(all), static_cast<uint8_t>(any)};
}

struct ScalarSpriteOps {
    static void Mix(uint8_t* t, const uint8_t* s, const uint8_t* w, size_t n) { ScalarMixPixels24(t, s, w, n); }
    static void Copy(uint8_t* t, const uint8_t* s, size_t bytes) { std::memcpy(t, s, bytes); }
    static constexpr int kWidestWindow = 0;
};

void ScalarDrawSpriteRows24(const SpriteRows24& block) { SpriteRowWalk<ScalarSpriteOps>::Rows(block); }

}  // namespace

const KernelTable kScalarKernels{Isa::kScalar,         ScalarMixBytes,         ScalarMixPixels24,
                                 ScalarSummariseBytes, ScalarDrawSpriteRows24, MixStretchesOneByOne<ScalarMixPixels24>};

}  // namespace detail

namespace {

detail::KernelLevels<detail::KernelTable>& PixelKernelLevels() {
    // A function-local static is built once, at the first call, even when several threads arrive
    // together.
    static detail::KernelLevels<detail::KernelTable> levels(
        "pixel kernels",
        {&detail::kScalarKernels, detail::kSsse3Kernels, detail::kAvx2Kernels, detail::kAvx512Kernels});
    return levels;
}

const detail::KernelTable& ActivePixelKernels() { return PixelKernelLevels().Kernels(); }

}  // namespace

std::vector<Isa> SupportedIsas() { return PixelKernelLevels().Supported(); }

Isa ActiveIsa() { return PixelKernelLevels().Active(); }

void MixBytes(uint8_t* t, const uint8_t* s, const uint8_t* w, size_t n) { ActivePixelKernels().mixBytes(t, s, w, n); }

void MixPixels24(uint8_t* t, const uint8_t* s, const uint8_t* w, size_t n) {
    ActivePixelKernels().mixPixels24(t, s, w, n);
}

ByteSummary SummariseBytes(const uint8_t* bytes, size_t n) { return ActivePixelKernels().summariseBytes(bytes, n); }

void DrawSpriteRows24(const SpriteRows24& block) { ActivePixelKernels().drawSpriteRows24(block); }

void MixPixelStretches24(const PixelStretches24& block) { ActivePixelKernels().mixPixelStretches24(block); }

void UsePixelKernels(Isa isa) { PixelKernelLevels().Use(isa); }

}  // namespace platform::simd
