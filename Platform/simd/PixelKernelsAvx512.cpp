// The kernels with AVX-512 (BW and VL), compiled with -mavx512bw -mavx512vl
// for this file only and run only where the processor has both.  Its byte
// masks let every step, the last one of a row too, load and store only the
// row's own bytes: short rows (the edges of sprites) need no scalar tail.
// Nothing here instantiates a template of the standard library: code
// compiled for this level must not stand in for the baseline's.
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

// The bytes of t and s that `mask` selects (of sixteen), mixed by w.
inline void MixBlock(uint8_t* t, const uint8_t* s, __m128i w, __mmask16 mask) {
    const __m128i sv = _mm_maskz_loadu_epi8(mask, s);
    const __m128i tv = _mm_maskz_loadu_epi8(mask, t);
    const __m256i mixed = Mix16(_mm256_cvtepu8_epi16(sv), _mm256_cvtepu8_epi16(tv), _mm256_cvtepu8_epi16(w));
    _mm_mask_storeu_epi8(t, mask, _mm_packus_epi16(_mm256_castsi256_si128(mixed), _mm256_extracti128_si256(mixed, 1)));
}

// The first n (at most 16) of sixteen lanes.
inline __mmask16 First16(size_t n) {
    return n >= 16 ? static_cast<__mmask16>(0xFFFF) : static_cast<__mmask16>((1u << n) - 1);
}

inline __mmask32 First32(size_t n) {
    return n >= 32 ? static_cast<__mmask32>(0xFFFFFFFFu) : static_cast<__mmask32>((1u << n) - 1);
}

void MixBytes(uint8_t* t, const uint8_t* s, const uint8_t* w, size_t n) {
    for (size_t i = 0; i < n; i += 16) {
        const __mmask16 mask = First16(n - i);
        MixBlock(t + i, s + i, _mm_maskz_loadu_epi8(mask, w + i), mask);
    }
}

[[gnu::always_inline]] inline void MixPixels24Inline(uint8_t* t, const uint8_t* s, const uint8_t* w, size_t n) {
    // Sixteen weights spread over the 48 bytes of sixteen pixels.
    const __m128i spread0 = _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
    const __m128i spread1 = _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10);
    const __m128i spread2 = _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15);
    for (size_t i = 0; i < n; i += 16) {
        const size_t pixels = n - i < 16 ? n - i : 16;
        const __m128i weights = _mm_maskz_loadu_epi8(First16(pixels), w + i);
        const size_t bytes = 3 * pixels;
        uint8_t* tp = t + 3 * i;
        const uint8_t* sp = s + 3 * i;
        MixBlock(tp, sp, _mm_shuffle_epi8(weights, spread0), First16(bytes));
        if (bytes > 16) MixBlock(tp + 16, sp + 16, _mm_shuffle_epi8(weights, spread1), First16(bytes - 16));
        if (bytes > 32) MixBlock(tp + 32, sp + 32, _mm_shuffle_epi8(weights, spread2), First16(bytes - 32));
    }
}

void MixPixels24(uint8_t* t, const uint8_t* s, const uint8_t* w, size_t n) { MixPixels24Inline(t, s, w, n); }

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
    const __m256i ones = _mm256_set1_epi8(-1);
    __m256i all = ones, any = _mm256_setzero_si256();
    for (size_t i = 0; i < n; i += 32) {
        // Lanes past the row read as 255 for the AND and as 0 for the OR.
        const __mmask32 mask = First32(n - i);
        const __m256i v = _mm256_mask_loadu_epi8(ones, mask, bytes + i);
        all = _mm256_and_si256(all, v);
        any = _mm256_or_si256(any, _mm256_maskz_mov_epi8(mask, v));
    }
    return {static_cast<uint8_t>(FoldAnd(all)), static_cast<uint8_t>(FoldOr(any))};
}

struct SpriteOps {
    [[gnu::always_inline]] static void Mix(uint8_t* t, const uint8_t* s, const uint8_t* w, size_t n) {
        MixPixels24Inline(t, s, w, n);
    }
    static constexpr int kWidestWindow = 0;  // the masked mix has no tail to save
    // Whole steps of 32 bytes, the last one ending at the last byte (it
    // writes some bytes twice, with the same values); short copies masked.
    // Plain stores here: a masked load of the bytes right behind a masked
    // store (the next stretch's mix) waits until that store has reached
    // the cache.
    [[gnu::always_inline]] static void Copy(uint8_t* t, const uint8_t* s, size_t bytes) {
        if (bytes < 32) {
            const __mmask32 mask = First32(bytes);
            _mm256_mask_storeu_epi8(t, mask, _mm256_maskz_loadu_epi8(mask, s));
            return;
        }
        size_t i = 0;
        for (; i + 64 < bytes; i += 64) _mm512_storeu_si512(t + i, _mm512_loadu_si512(s + i));
        if (i + 32 < bytes)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(t + i),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(t + bytes - 32),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + bytes - 32)));
    }
};

void DrawSpriteRows24(const SpriteRows24& block) { SpriteRowWalk<SpriteOps>::Rows(block); }

const KernelTable kTable{Isa::kAvx512,   MixBytes,         MixPixels24,
                         SummariseBytes, DrawSpriteRows24, MixStretchesOneByOne<MixPixels24>};

}  // namespace

const KernelTable* const kAvx512Kernels = &kTable;

}  // namespace platform::simd::detail

#else

namespace platform::simd::detail {
const KernelTable* const kAvx512Kernels = nullptr;
}

#endif
