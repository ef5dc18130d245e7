// The AVX2 filter kernels: compiled with -mavx2 (without FMA, so that no
// multiply and add fuse), reached only when the processor runs AVX2.  Only
// intrinsics, this file's own functions and the table header's functions of
// internal linkage are used here, so that no inline function shared with
// other files is compiled for AVX2.
#include "Platform/simd/FilterKernelTable.h"

#if defined(__x86_64__) && defined(__AVX2__)
#include <immintrin.h>

namespace platform::simd::detail {
namespace {

// Four values of the weighted neighbourhood at b .. b + 3, in the
// reference's order of operations.
inline __m256d Weigh4(const __m256d k[9], __m256d offset, __m256d guard, const double* r0, const double* r1,
                      const double* r2) {
    __m256d s = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(k[0], _mm256_loadu_pd(r0)),
                                            _mm256_mul_pd(k[1], _mm256_loadu_pd(r0 + 3))),
                              _mm256_mul_pd(k[2], _mm256_loadu_pd(r0 + 6)));
    s = _mm256_add_pd(s, _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(k[3], _mm256_loadu_pd(r1)),
                                                     _mm256_mul_pd(k[4], _mm256_loadu_pd(r1 + 3))),
                                       _mm256_mul_pd(k[5], _mm256_loadu_pd(r1 + 6))));
    s = _mm256_add_pd(s, _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(k[6], _mm256_loadu_pd(r2)),
                                                     _mm256_mul_pd(k[7], _mm256_loadu_pd(r2 + 3))),
                                       _mm256_mul_pd(k[8], _mm256_loadu_pd(r2 + 6))));
    __m256d v = _mm256_add_pd(_mm256_add_pd(offset, s), guard);
    // v < 0 ? 0 : v > 255 ? 255 : v.
    v = _mm256_min_pd(_mm256_max_pd(v, _mm256_setzero_pd()), _mm256_set1_pd(255.0));
    return v;
}

void WeighRow3x3Avx2(const double kernel[9], double offset, double guard, const double* r0, const double* r1,
                     const double* r2, uint8_t* out, size_t n) {
    __m256d k[9];
    for (int i = 0; i < 9; ++i) k[i] = _mm256_set1_pd(kernel[i]);
    const __m256d o = _mm256_set1_pd(offset);
    const __m256d g = _mm256_set1_pd(guard);
    size_t b = 0;
    for (; b + 16 <= n; b += 16) {
        const __m128i a0 = _mm256_cvttpd_epi32(Weigh4(k, o, g, r0 + b, r1 + b, r2 + b));
        const __m128i a1 = _mm256_cvttpd_epi32(Weigh4(k, o, g, r0 + b + 4, r1 + b + 4, r2 + b + 4));
        const __m128i a2 = _mm256_cvttpd_epi32(Weigh4(k, o, g, r0 + b + 8, r1 + b + 8, r2 + b + 8));
        const __m128i a3 = _mm256_cvttpd_epi32(Weigh4(k, o, g, r0 + b + 12, r1 + b + 12, r2 + b + 12));
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(a0, a1), _mm_packs_epi32(a2, a3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + b), bytes);
    }
    for (; b < n; ++b) out[b] = WeighOne(kernel, offset, guard, r0, r1, r2, b);
}

void BytesToDoublesAvx2(const uint8_t* in, double* out, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + i));
        _mm256_storeu_pd(out + i, _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(eight)));
        _mm256_storeu_pd(out + i + 4, _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_srli_si128(eight, 4))));
    }
    for (; i < n; ++i) out[i] = in[i];
}

const FilterKernelTable kAvx2Table{Isa::kAvx2, WeighRow3x3Avx2, BytesToDoublesAvx2};

}  // namespace

const FilterKernelTable* const kAvx2FilterKernels = &kAvx2Table;

}  // namespace platform::simd::detail

#else

namespace platform::simd::detail {
const FilterKernelTable* const kAvx2FilterKernels = nullptr;
}  // namespace platform::simd::detail

#endif
