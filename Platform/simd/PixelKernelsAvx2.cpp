// The kernels with AVX2 (32 bytes at a time), compiled with -mavx2 for this
// file only and run only where the processor has it.  Nothing here
// instantiates a template of the standard library: code compiled for this
// level must not stand in for the baseline's.
#include "Platform/simd/KernelTable.h"
#include "Platform/simd/SpriteRowWalk.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace platform::simd::detail {
namespace {

// Div255(s (255 - w) + t w) on sixteen 16-bit lanes.
inline __m256i Mix16(__m256i s, __m256i t, __m256i w) {
    const __m256i x =
        _mm256_add_epi16(_mm256_mullo_epi16(s, _mm256_xor_si256(w, _mm256_set1_epi16(0xFF))), _mm256_mullo_epi16(t, w));
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(x, _mm256_set1_epi16(1)), _mm256_srli_epi16(x, 8)), 8);
}

// Thirty-two bytes of t mixed with thirty-two of s by thirty-two weights.
// Unpacking and packing both work within each 128-bit half, so the bytes
// come back in their order.
inline void MixBlock(uint8_t* t, const uint8_t* s, __m256i w) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
    const __m256i tv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t));
    const __m256i lo =
        Mix16(_mm256_unpacklo_epi8(sv, zero), _mm256_unpacklo_epi8(tv, zero), _mm256_unpacklo_epi8(w, zero));
    const __m256i hi =
        Mix16(_mm256_unpackhi_epi8(sv, zero), _mm256_unpackhi_epi8(tv, zero), _mm256_unpackhi_epi8(w, zero));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(t), _mm256_packus_epi16(lo, hi));
}

// The same on sixteen bytes.
inline void MixBlock16(uint8_t* t, const uint8_t* s, __m128i w) {
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i tv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t));
    const __m256i mixed = Mix16(_mm256_cvtepu8_epi16(sv), _mm256_cvtepu8_epi16(tv), _mm256_cvtepu8_epi16(w));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(t),
                     _mm_packus_epi16(_mm256_castsi256_si128(mixed), _mm256_extracti128_si256(mixed, 1)));
}

void MixBytes(uint8_t* t, const uint8_t* s, const uint8_t* w, size_t n) {
    size_t i = 0;
    for (; i + 32 <= n; i += 32) MixBlock(t + i, s + i, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + i)));
    if (i + 16 <= n) {
        MixBlock16(t + i, s + i, _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + i)));
        i += 16;
    }
    kScalarKernels.mixBytes(t + i, s + i, w + i, n - i);
}

// Sixteen weights spread over the 48 bytes of sixteen pixels, as three
// 16-byte pieces.
struct Spread {
    __m128i a, b, c;
};

inline Spread SpreadWeights(const uint8_t* w) {
    const __m128i weights = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w));
    return {_mm_shuffle_epi8(weights, _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5)),
            _mm_shuffle_epi8(weights, _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10)),
            _mm_shuffle_epi8(weights, _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15))};
}

void MixPixels24(uint8_t* t, const uint8_t* s, const uint8_t* w, size_t n) {
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const Spread first = SpreadWeights(w + i);
        const Spread second = SpreadWeights(w + i + 16);
        uint8_t* tp = t + 3 * i;
        const uint8_t* sp = s + 3 * i;
        MixBlock(tp, sp, _mm256_set_m128i(first.b, first.a));
        MixBlock(tp + 32, sp + 32, _mm256_set_m128i(second.a, first.c));
        MixBlock(tp + 64, sp + 64, _mm256_set_m128i(second.c, second.b));
    }
    if (i + 16 <= n) {
        const Spread spread = SpreadWeights(w + i);
        MixBlock(t + 3 * i, s + 3 * i, _mm256_set_m128i(spread.b, spread.a));
        MixBlock16(t + 3 * i + 32, s + 3 * i + 32, spread.c);
        i += 16;
    }
    kScalarKernels.mixPixels24(t + 3 * i, s + 3 * i, w + i, n - i);
}

// The AND and the OR of a register's thirty-two bytes.
inline unsigned FoldAnd(__m256i v) {
    __m128i x = _mm_and_si128(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    x = _mm_and_si128(x, _mm_srli_si128(x, 8));
    x = _mm_and_si128(x, _mm_srli_si128(x, 4));
    x = _mm_and_si128(x, _mm_srli_si128(x, 2));
    x = _mm_and_si128(x, _mm_srli_si128(x, 1));
    return static_cast<unsigned>(_mm_cvtsi128_si32(x)) & 0xFF;
}

inline unsigned FoldOr(__m256i v) {
    __m128i x = _mm_or_si128(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    x = _mm_or_si128(x, _mm_srli_si128(x, 8));
    x = _mm_or_si128(x, _mm_srli_si128(x, 4));
    x = _mm_or_si128(x, _mm_srli_si128(x, 2));
    x = _mm_or_si128(x, _mm_srli_si128(x, 1));
    return static_cast<unsigned>(_mm_cvtsi128_si32(x)) & 0xFF;
}

ByteSummary SummariseBytes(const uint8_t* bytes, size_t n) {
    __m256i all = _mm256_set1_epi8(-1), any = _mm256_setzero_si256();
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i));
        all = _mm256_and_si256(all, v);
        any = _mm256_or_si256(any, v);
    }
    const ByteSummary tail = kScalarKernels.summariseBytes(bytes + i, n - i);
    return {static_cast<uint8_t>(FoldAnd(all) & tail.all), static_cast<uint8_t>(FoldOr(any) | tail.any)};
}

struct SpriteOps {
    static void Mix(uint8_t* t, const uint8_t* s, const uint8_t* w, size_t n) { MixPixels24(t, s, w, n); }
    static constexpr int kWidestWindow = 32;
    // The weights sit in both halves, so that the in-half shuffle of the
    // upper half finds them too.
    template <int B>
    static void MixWindow(uint8_t* t, const uint8_t* s, uint64_t weights, int off) {
        const __m128i packed = _mm_set_epi64x(-1, static_cast<long long>(weights));
        const uint8_t* mask = kSpriteSpreadRamp.bytes + 32 - off;
        if constexpr (B == 16) {
            MixBlock16(t, s, _mm_shuffle_epi8(packed, _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask))));
        } else {
            static_assert(B == 32);
            MixBlock(t, s,
                     _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(packed),
                                         _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask))));
        }
    }
    // Whole steps of 32 bytes, then one step ending at the last byte (it
    // writes some bytes twice, with the same values).
    static void Copy(uint8_t* t, const uint8_t* s, size_t bytes) {
        if (bytes < 32) {
            __builtin_memcpy(t, s, bytes);
            return;
        }
        for (size_t i = 0; i + 32 <= bytes; i += 32)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(t + i),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(t + bytes - 32),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + bytes - 32)));
    }
};

void DrawSpriteRows24(const SpriteRows24& block) { SpriteRowWalk<SpriteOps>::Rows(block); }

// Sixteen pixels (48 bytes) of t mixed with s by their sixteen weights.
[[gnu::always_inline]] inline void MixSixteen(uint8_t* t, const uint8_t* s, __m128i weights) {
    const __m128i a = _mm_shuffle_epi8(weights, _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5));
    const __m128i b = _mm_shuffle_epi8(weights, _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10));
    const __m128i c =
        _mm_shuffle_epi8(weights, _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15));
    MixBlock(t, s, _mm256_set_m128i(b, a));
    MixBlock16(t + 32, s + 32, c);
}

// Read from byte 16 - r on: r lanes of 0, then 255.
constexpr struct {
    uint8_t bytes[32];
} kTailWeights = {{0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
                   255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}};

// Read from byte 48 - b on: b bytes of 255, then 0.
constexpr auto kTailBytes = [] {
    struct Bytes {
        uint8_t bytes[96];
    } ramp{};
    for (int j = 0; j < 48; ++j) ramp.bytes[j] = 255;
    return ramp;
}();

// How many stretches ahead the target's bytes are fetched: the stretches
// of one batch lie rows apart, where the processor does not see them coming.
constexpr size_t kStretchesAhead = 8;

// Whole sixteens of each stretch, then its last r pixels in one more
// sixteen whose pixels past the stretch take weight 255 (written back as
// they were) where the spare pixels reach that far; else those r through
// the row mix.  Each byte is read and written once, left to right: no step
// reads bytes an earlier step of the stretch has just stored.
void MixPixelStretches24(const PixelStretches24& block) {
    for (size_t i = 0; i < block.stretches; ++i) {
        if (i + kStretchesAhead < block.stretches && block.targets[i + kStretchesAhead] != nullptr) {
            const uint8_t* ahead = block.targets[i + kStretchesAhead];
            __builtin_prefetch(ahead, 1);
            __builtin_prefetch(ahead + 3 * static_cast<ptrdiff_t>(block.counts[i + kStretchesAhead]) - 1, 1);
        }
        uint8_t* t = block.targets[i];
        const int32_t n = block.counts[i];
        if (t == nullptr || n <= 0) continue;
        const uint8_t* s = block.colours[i];
        const uint8_t* w = block.weights[i];
        int32_t left = n;
        for (; left >= 16; left -= 16, t += 48, s += 48, w += 16) {
            const __m128i weights = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w));
            if (_mm_testz_si128(weights, weights)) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(t),
                                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(t + 32),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32)));
            } else {
                MixSixteen(t, s, weights);
            }
        }
        if (left == 0) continue;
        if (block.spare[i] >= 16 - left) {
            const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kTailWeights.bytes + 16 - left));
            const __m128i weights = _mm_max_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(w)), tail);
            if (_mm_testz_si128(_mm_xor_si128(weights, tail), _mm_set1_epi8(-1))) {
                // All the stretch's weights 0: its bytes copied, the rest kept.
                const uint8_t* take = kTailBytes.bytes + 48 - 3 * left;
                const __m256i lo = _mm256_blendv_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(t)),
                                                      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)),
                                                      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(take)));
                const __m128i hi = _mm_blendv_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t + 32)),
                                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32)),
                                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(take + 32)));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(t), lo);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(t + 32), hi);
            } else {
                MixSixteen(t, s, weights);
            }
        } else {
            MixPixels24(t, s, w, static_cast<size_t>(left));
        }
    }
}

const KernelTable kTable{Isa::kAvx2, MixBytes, MixPixels24, SummariseBytes, DrawSpriteRows24, MixPixelStretches24};

}  // namespace

const KernelTable* const kAvx2Kernels = &kTable;

}  // namespace platform::simd::detail

#else

namespace platform::simd::detail {
const KernelTable* const kAvx2Kernels = nullptr;
}

#endif
