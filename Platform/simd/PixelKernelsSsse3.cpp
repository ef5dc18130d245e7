// The kernels with SSSE3 (16 bytes at a time), compiled with -mssse3 for
// this file only and run only where the processor has it.  Nothing here
// instantiates a template of the standard library: code compiled for this
// level must not stand in for the baseline's.
#include "Platform/simd/KernelTable.h"
#include "Platform/simd/SpriteRowWalk.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace platform::simd::detail {
namespace {

// Div255(s (255 - w) + t w) on eight 16-bit lanes.
inline __m128i Mix16(__m128i s, __m128i t, __m128i w) {
    // For a weight of 0 to 255 the XOR with 0xFF is 255 - w. The sum stays at or below 65025, so
    // it fits an unsigned 16-bit lane although mullo keeps only the low half of each product.
    const __m128i x = _mm_add_epi16(_mm_mullo_epi16(s, _mm_xor_si128(w, _mm_set1_epi16(0xFF))), _mm_mullo_epi16(t, w));
    // Adding 1 and x >> 8 reaches at most 65025 + 1 + 254 = 65280, so the lane does not wrap. The
    // shift must be the logical one, since lanes above 32767 would count as negative in an
    // arithmetic shift.
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

// Sixteen bytes of t mixed with sixteen of s by sixteen weights.
inline __m128i Mix8x16(__m128i s, __m128i t, __m128i w) {
    const __m128i zero = _mm_setzero_si128();
    // Interleaving with zero widens each byte to a 16-bit lane, the low eight here and the high
    // eight below.
    const __m128i lo = Mix16(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(t, zero), _mm_unpacklo_epi8(w, zero));
    const __m128i hi = Mix16(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(t, zero), _mm_unpackhi_epi8(w, zero));
    // Each lane is at most 255, so the saturating pack alters no value, and lo before hi restores
    // the byte order.
    return _mm_packus_epi16(lo, hi);
}

inline void MixBlock(uint8_t* t, const uint8_t* s, __m128i w) {
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i tv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(t), Mix8x16(sv, tv, w));
}

void MixBytes(uint8_t* t, const uint8_t* s, const uint8_t* w, size_t n) {
    size_t i = 0;
    for (; i + 16 <= n; i += 16) MixBlock(t + i, s + i, _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + i)));
    // Fewer than 16 bytes are left, possibly none. The scalar mix takes them, so nothing past the
    // rows is read or written.
    kScalarKernels.mixBytes(t + i, s + i, w + i, n - i);
}

void MixPixels24(uint8_t* t, const uint8_t* s, const uint8_t* w, size_t n) {
    // Sixteen weights spread over the 48 bytes of sixteen pixels.
    const __m128i spread0 = _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
    // Byte j of the 48 takes weight j / 3. Byte 16 therefore starts with weight 5, whose pixel has
    // its first byte in the block before.
    const __m128i spread1 = _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10);
    const __m128i spread2 = _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15);
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i weights = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + i));
        uint8_t* tp = t + 3 * i;
        const uint8_t* sp = s + 3 * i;
        MixBlock(tp, sp, _mm_shuffle_epi8(weights, spread0));
        MixBlock(tp + 16, sp + 16, _mm_shuffle_epi8(weights, spread1));
        MixBlock(tp + 32, sp + 32, _mm_shuffle_epi8(weights, spread2));
    }
    // The pixel index counts once in w but three times in t and s: with n = 20, the last 4 pixels
    // start at weight 16 and byte 48.
    kScalarKernels.mixPixels24(t + 3 * i, s + 3 * i, w + i, n - i);
}

// The AND and the OR of a register's sixteen bytes.
inline unsigned FoldAnd(__m128i v) {
    // Each step folds the upper half of what remains onto the lower: 16 bytes to 8, 4, 2, then 1.
    // The zeros shifted in at the top never reach byte 0, the one byte kept.
    v = _mm_and_si128(v, _mm_srli_si128(v, 8));
    v = _mm_and_si128(v, _mm_srli_si128(v, 4));
    v = _mm_and_si128(v, _mm_srli_si128(v, 2));
    v = _mm_and_si128(v, _mm_srli_si128(v, 1));
    return static_cast<unsigned>(_mm_cvtsi128_si32(v)) & 0xFF;
}

inline unsigned FoldOr(__m128i v) {
    v = _mm_or_si128(v, _mm_srli_si128(v, 8));
    v = _mm_or_si128(v, _mm_srli_si128(v, 4));
    v = _mm_or_si128(v, _mm_srli_si128(v, 2));
    v = _mm_or_si128(v, _mm_srli_si128(v, 1));
    return static_cast<unsigned>(_mm_cvtsi128_si32(v)) & 0xFF;
}

ByteSummary SummariseBytes(const uint8_t* bytes, size_t n) {
    __m128i all = _mm_set1_epi8(-1), any = _mm_setzero_si128();
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        all = _mm_and_si128(all, v);
        any = _mm_or_si128(any, v);
    }
    // For n below 16 the loop does not run, all stays 255 and any stays 0, and the result is the
    // tail's alone.
    const ByteSummary tail = kScalarKernels.summariseBytes(bytes + i, n - i);
    return {static_cast<uint8_t>(FoldAnd(all) & tail.all), static_cast<uint8_t>(FoldOr(any) | tail.any)};
}

struct SpriteOps {
    static void Mix(uint8_t* t, const uint8_t* s, const uint8_t* w, size_t n) { MixPixels24(t, s, w, n); }
    static constexpr int kWidestWindow = 16;
    template <int B>
    static void MixWindow(uint8_t* t, const uint8_t* s, uint64_t weights, int off) {
        static_assert(B == 16);
        // The eight weights fill the low half and 255 the high half, so a lane whose mask index is
        // 8 to 15 keeps its target byte. Raising off by one starts the mask load one byte earlier
        // in the ramp.
        const __m128i spread =
            _mm_shuffle_epi8(_mm_set_epi64x(-1, static_cast<long long>(weights)),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(kSpriteSpreadRamp.bytes + 32 - off)));
        // All sixteen bytes at t and s are read and all sixteen at t written, kept ones included,
        // so both must be accessible that far.
        MixBlock(t, s, spread);
    }
    static void Copy(uint8_t* t, const uint8_t* s, size_t bytes) {
        size_t i = 0;
        for (; i + 16 <= bytes; i += 16)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(t + i),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
        // The length is in bytes, not pixels: 40 bytes take two steps of 16, and the last 8 are
        // copied here.
        __builtin_memcpy(t + i, s + i, bytes - i);
    }
};

void DrawSpriteRows24(const SpriteRows24& block) { SpriteRowWalk<SpriteOps>::Rows(block); }

// The entries go by position, and MixBytes and MixPixels24 share a signature, so swapping them
// would still compile.
const KernelTable kTable{Isa::kSsse3,    MixBytes,         MixPixels24,
                         SummariseBytes, DrawSpriteRows24, MixStretchesOneByOne<MixPixels24>};

}  // namespace

// A namespace-scope const is local to its source file unless first declared extern; the
// declaration in KernelTable.h lets PixelKernels.cpp link to this pointer.
const KernelTable* const kSsse3Kernels = &kTable;

}  // namespace platform::simd::detail

#else

namespace platform::simd::detail {
const KernelTable* const kSsse3Kernels = nullptr;
}

#endif
