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

// The horizontal sum of four 32-bit lanes.
inline uint32_t Sum4(__m128i v) {
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
    return static_cast<uint32_t>(_mm_cvtsi128_si32(v));
}

// Whether every sum of a pixel with `taps` taps (columns a row) over
// `rowCount` rows stays below 2^32: weights are at most 65535, bytes 255.
inline bool FitsIn32Bits(long long columns, long long rowCount, uint32_t shift, bool rowShift) {
    const long long taps = columns * rowCount;
    if (shift == 0) return taps <= 257;
    // The weight sum bounds it: 65536 x 65535 < 2^32.  A row's unshifted
    // sum must fit too when rows are shifted.
    return taps <= 65536 && (!rowShift || columns <= 257);
}

// 1 / weight for the reduction's quotients, kept while the weight stays (it
// does for every pixel of a row's interior).
struct ReduceReciprocal {
    uint32_t weight = 0;
    double inverse = 0.0;
};

// The sums of one output pixel, unshifted, when its taps come in whole
// fours, start at the row's third pixel or later and number at most 256:
// two rows at a time in 16-bit lanes, each weight w taken as w - 32768 (a
// signed 16-bit value) and 32768 x the byte sums added at the end.  Blue,
// green, red and the weight in lanes 0 .. 3, modulo 2^32 (which holds them
// whole).
inline __m128i ReduceSumsByPairsAvx2(const uint8_t* const* rows, int rowCount, const ReduceSpan& span) {
    // From 16 bytes that end with four taps: blue, green, red, each 0 .. 3.
    const __m256i sortEnd = _mm256_setr_epi8(4, 7, 10, 13, 5, 8, 11, 14, 6, 9, 12, 15, -1, -1, -1, -1, 4, 7, 10, 13, 5,
                                             8, 11, 14, 6, 9, 12, 15, -1, -1, -1, -1);
    const __m256i offset = _mm256_set1_epi32(32768);
    const __m256i zero = _mm256_setzero_si256();
    const int count = span.count;
    const ptrdiff_t start = 3 * static_cast<ptrdiff_t>(span.first) - 4;
    // Per 128-bit half (one row each): blue and green pairs, red pairs,
    // the byte sums of both (at most 64 bytes a lane: 16 bits hold them)
    // and the weights.
    __m256i sumBG = zero, sumR = zero, bytesBG = zero, bytesR = zero, sumW = zero;
    const auto four = [&](__m256i bytes, __m256i w) {
        const __m256i sorted = _mm256_shuffle_epi8(bytes, sortEnd);
        const __m256i bg = _mm256_unpacklo_epi8(sorted, zero);
        const __m256i r = _mm256_unpackhi_epi8(sorted, zero);
        const __m256i signedW = _mm256_sub_epi32(w, offset);
        sumW = _mm256_add_epi32(sumW, w);
        sumBG = _mm256_add_epi32(sumBG, _mm256_madd_epi16(bg, _mm256_packs_epi32(signedW, signedW)));
        sumR = _mm256_add_epi32(sumR, _mm256_madd_epi16(r, _mm256_packs_epi32(signedW, zero)));
        bytesBG = _mm256_add_epi16(bytesBG, bg);
        bytesR = _mm256_add_epi16(bytesR, r);
    };
    int row = 0;
    for (; row + 2 <= rowCount; row += 2) {
        const uint8_t* a = rows[row] + start;
        const uint8_t* b = rows[row + 1] + start;
        const int32_t* wa = span.weights + static_cast<ptrdiff_t>(row) * count;
        const int32_t* wb = wa + count;
        for (int c = 0; c < count; c += 4) {
            four(_mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(b + 3 * c),
                                     reinterpret_cast<const __m128i*>(a + 3 * c)),
                 _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(wb + c), reinterpret_cast<const __m128i*>(wa + c)));
        }
    }
    if (row < rowCount) {
        // The last row alone: no bytes and no weights in the upper half.
        const uint8_t* a = rows[row] + start;
        const int32_t* wa = span.weights + static_cast<ptrdiff_t>(row) * count;
        for (int c = 0; c < count; c += 4) {
            four(_mm256_set_m128i(_mm_setzero_si128(), _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 3 * c))),
                 _mm256_set_m128i(_mm_setzero_si128(), _mm_loadu_si128(reinterpret_cast<const __m128i*>(wa + c))));
        }
    }
    // What the offset took away: 32768 x the bytes, pairwise as the sums.
    const __m256i ones = _mm256_set1_epi16(1);
    sumBG = _mm256_add_epi32(sumBG, _mm256_slli_epi32(_mm256_madd_epi16(bytesBG, ones), 15));
    sumR = _mm256_add_epi32(sumR, _mm256_slli_epi32(_mm256_madd_epi16(bytesR, ones), 15));
    const __m128i bg = _mm_add_epi32(_mm256_castsi256_si128(sumBG), _mm256_extracti128_si256(sumBG, 1));
    const __m128i r = _mm_add_epi32(_mm256_castsi256_si128(sumR), _mm256_extracti128_si256(sumR, 1));
    const __m128i w = _mm_add_epi32(_mm256_castsi256_si128(sumW), _mm256_extracti128_si256(sumW, 1));
    return _mm_hadd_epi32(bg, _mm_hadd_epi32(r, w));
}

// The sums of one output pixel in 32-bit lanes, four taps of a row at a
// time: the taps' 12 bytes are loaded exactly (no byte beyond them), sorted
// into blue, green and red lanes and multiplied by the four weights.  As
// ReduceSumsByPairsAvx2 answers them; the weight's lane unshifted.
inline __m128i ReduceSumsAvx2(const uint8_t* const* rows, int rowCount, const ReduceSpan& span, bool rowShift) {
    const __m128i load3 = _mm_set_epi32(0, -1, -1, -1);
    const __m128i sort = _mm_setr_epi8(0, 3, 6, 9, 1, 4, 7, 10, 2, 5, 8, 11, -1, -1, -1, -1);
    // The same from 16 bytes that end with the taps' 12 (the 4 before them
    // lie in the row too once the taps start at its fifth byte).
    const __m128i sortEnd = _mm_setr_epi8(4, 7, 10, 13, 5, 8, 11, 14, 6, 9, 12, 15, -1, -1, -1, -1);
    const __m128i shiftBy = _mm_cvtsi32_si128(static_cast<int>(span.shift));
    // Unshifted sums may add whole rows, as rows shifted by nothing do.
    rowShift = rowShift || span.shift == 0;
    const int count = span.count;
    __m256i sumBG = _mm256_setzero_si256();  // blue in lanes 0-3, green in 4-7
    __m128i sumR = _mm_setzero_si128();
    __m128i sumW = _mm_setzero_si128();
    uint32_t blue = 0, green = 0, red = 0, weight = 0;
    for (int r = 0; r < rowCount; ++r) {
        const uint8_t* p = rows[r] + 3 * static_cast<ptrdiff_t>(span.first);
        const int32_t* weights = span.weights + static_cast<ptrdiff_t>(r) * count;
        __m256i rowBG = _mm256_setzero_si256();
        __m128i rowR = _mm_setzero_si128();
        int c = 0;
        for (; c + 4 <= count; c += 4) {
            const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + c));
            const ptrdiff_t at = 3 * (static_cast<ptrdiff_t>(span.first) + c);
            const __m128i bytes =
                at >= 4 ? _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 3 * c - 4)), sortEnd)
                        : _mm_shuffle_epi8(_mm_maskload_epi32(reinterpret_cast<const int*>(p + 3 * c), load3), sort);
            __m256i bg = _mm256_mullo_epi32(_mm256_cvtepu8_epi32(bytes), _mm256_set_m128i(w, w));
            __m128i rr = _mm_mullo_epi32(_mm_cvtepu8_epi32(_mm_srli_si128(bytes, 8)), w);
            sumW = _mm_add_epi32(sumW, w);
            if (rowShift) {
                rowBG = _mm256_add_epi32(rowBG, bg);
                rowR = _mm_add_epi32(rowR, rr);
            } else {
                sumBG = _mm256_add_epi32(sumBG, _mm256_srl_epi32(bg, shiftBy));
                sumR = _mm_add_epi32(sumR, _mm_srl_epi32(rr, shiftBy));
            }
        }
        if (c == count && rowShift && span.shift == 0) {
            // Nothing to shift: the row's lanes join the pixel's.
            sumBG = _mm256_add_epi32(sumBG, rowBG);
            sumR = _mm_add_epi32(sumR, rowR);
            continue;
        }
        uint32_t rowBlue = 0, rowGreen = 0, rowRed = 0;
        for (; c < count; ++c) {
            const uint32_t w = static_cast<uint32_t>(weights[c]);
            weight += w;
            if (rowShift) {
                rowBlue += w * p[3 * c];
                rowGreen += w * p[3 * c + 1];
                rowRed += w * p[3 * c + 2];
            } else {
                blue += (w * p[3 * c]) >> span.shift;
                green += (w * p[3 * c + 1]) >> span.shift;
                red += (w * p[3 * c + 2]) >> span.shift;
            }
        }
        if (rowShift) {
            // Each lane sum fits: the row's sum does.
            const __m128i rowSums = _mm_hadd_epi32(
                _mm_hadd_epi32(_mm256_castsi256_si128(rowBG), _mm256_extracti128_si256(rowBG, 1)),
                _mm_hadd_epi32(rowR, _mm_setzero_si128()));
            rowBlue += static_cast<uint32_t>(_mm_cvtsi128_si32(rowSums));
            rowGreen += static_cast<uint32_t>(_mm_extract_epi32(rowSums, 1));
            rowRed += static_cast<uint32_t>(_mm_extract_epi32(rowSums, 2));
            blue += rowBlue >> span.shift;
            green += rowGreen >> span.shift;
            red += rowRed >> span.shift;
        }
    }
    const __m128i sums =
        _mm_hadd_epi32(_mm_hadd_epi32(_mm256_castsi256_si128(sumBG), _mm256_extracti128_si256(sumBG, 1)),
                       _mm_hadd_epi32(sumR, sumW));
    return _mm_add_epi32(sums, _mm_setr_epi32(static_cast<int>(blue), static_cast<int>(green), static_cast<int>(red),
                                              static_cast<int>(weight)));
}

// One output pixel whose sums fit in 32 bits.
inline void ReducePixelAvx2(const uint8_t* const* rows, int rowCount, const ReduceSpan& span, bool rowShift,
                            bool opaqueMask, ReduceReciprocal& reciprocal, uint8_t* out, uint8_t* outMask) {
    const bool byPairs =
        span.shift == 0 && span.count % 4 == 0 && span.first >= 2 && static_cast<long long>(span.count) * rowCount <= 256;
    const __m128i sums =
        byPairs ? ReduceSumsByPairsAvx2(rows, rowCount, span) : ReduceSumsAvx2(rows, rowCount, span, rowShift);
    const uint32_t weight = static_cast<uint32_t>(_mm_extract_epi32(sums, 3)) >> span.shift;
    if (weight != 0) {
        // (sum + weight / 2) / weight as (sum + weight / 2) x (1 / weight)
        // in doubles, plus 2^-30 before truncating: the weight is below
        // 2^25 and the quotient below 2^17, so the product lies within
        // 2^-35 of the exact quotient, whose fraction is 0 or at least
        // 1 / weight > 2^-25 away from the next whole number; the sum
        // truncates to the integer quotient.
        if (weight != reciprocal.weight) {
            reciprocal.weight = weight;
            reciprocal.inverse = 1.0 / static_cast<double>(weight);
        }
        // Unsigned lanes to doubles: flip the top bit, convert, add 2^31.
        const __m256d values = _mm256_add_pd(
            _mm256_cvtepi32_pd(_mm_xor_si128(sums, _mm_set1_epi32(INT32_MIN))),
            _mm256_set1_pd(2147483648.0 + static_cast<double>(weight / 2)));
        const __m256d quotients = _mm256_add_pd(_mm256_mul_pd(values, _mm256_set1_pd(reciprocal.inverse)),
                                                _mm256_set1_pd(1.0 / (1 << 30)));
        const __m128i held = _mm_min_epi32(_mm256_cvttpd_epi32(quotients), _mm_set1_epi32(255));
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(held, held), held);
        const uint32_t packed = static_cast<uint32_t>(_mm_cvtsi128_si32(bytes));
        out[0] = static_cast<uint8_t>(packed);
        out[1] = static_cast<uint8_t>(packed >> 8);
        out[2] = static_cast<uint8_t>(packed >> 16);
    } else {
        out[0] = out[1] = out[2] = 0;
    }
    *outMask = opaqueMask || weight != 0 ? 0 : 255;
}

void ReduceOpaqueRowAvx2(const uint8_t* const* rows, int rowCount, const ReduceSpan* spans, size_t outWidth,
                         bool rowShift, bool opaqueMask, uint8_t* out, uint8_t* outMask) {
    ReduceReciprocal reciprocal;
    for (size_t x = 0; x < outWidth; ++x) {
        const ReduceSpan& span = spans[x];
        if (span.count > 0 && rowCount > 0 && FitsIn32Bits(span.count, rowCount, span.shift, rowShift)) {
            ReducePixelAvx2(rows, rowCount, span, rowShift, opaqueMask, reciprocal, out + 3 * x, outMask + x);
        } else {
            ReduceOnePixel(rows, rowCount, span, rowShift, opaqueMask, out + 3 * x, outMask + x);
        }
    }
}

// Eight bytes widened to 32-bit lanes.
inline __m256i Widen8(const uint8_t* p) {
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

void SharpenCrossRowAvx2(const uint8_t* prev, const uint8_t* cur, const uint8_t* next, int32_t centre, int32_t side,
                         uint8_t* out, size_t n) {
    const __m256i c = _mm256_set1_epi32(centre);
    const __m256i sd = _mm256_set1_epi32(side);
    size_t b = 0;
    for (; b + 8 <= n; b += 8) {
        const __m256i s = _mm256_add_epi32(_mm256_add_epi32(Widen8(cur + b - 3), Widen8(cur + b + 3)),
                                           _mm256_add_epi32(Widen8(prev + b), Widen8(next + b)));
        const __m256i v = _mm256_srai_epi32(
            _mm256_add_epi32(_mm256_mullo_epi32(s, sd), _mm256_mullo_epi32(Widen8(cur + b), c)), 16);
        // Saturating packs hold the values to 0 .. 255.
        const __m128i words = _mm_packs_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + b), _mm_packus_epi16(words, words));
    }
    for (; b < n; ++b) out[b] = SharpenOne(prev, cur, next, centre, side, static_cast<ptrdiff_t>(b));
}

void WeighColumnsAvx2(const uint8_t* const* rows, int rowCount, const int32_t* weights, int sets, size_t n,
                      uint32_t* const* sums) {
    for (int s = 0; s < sets; ++s) {
        const int32_t* w = weights + s * rowCount;
        uint32_t* out = sums[s];
        size_t b = 0;
        for (; b + 8 <= n; b += 8) {
            __m256i sum = _mm256_setzero_si256();
            for (int r = 0; r < rowCount; ++r) {
                sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(Widen8(rows[r] + b), _mm256_set1_epi32(w[r])));
            }
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + b), sum);
        }
        for (; b < n; ++b) out[b] = WeighColumnOne(rows, rowCount, w, b);
    }
}

// Eight columns at a time: the mask bytes widened to 32 bits weigh the mask
// and give the present weights; the 24 pixel bytes are cleared where their
// column's mask byte is 255 (the mask bytes spread to three bytes each) and
// widened in three parts of eight.
void WeighMaskedColumnsAvx2(const uint8_t* const* pixelRows, const uint8_t* const* maskRows, int rowCount,
                            const int32_t* weights, int sets, size_t columns, const MaskedColumnSums* sums) {
    const __m128i spreadLow = _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
    const __m128i spreadHigh = _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i absentByte = _mm_set1_epi8(-1);
    for (int s = 0; s < sets; ++s) {
        const int32_t* w = weights + s * rowCount;
        const MaskedColumnSums& out = sums[s];
        size_t j = 0;
        for (; j + 8 <= columns; j += 8) {
            __m256i colour0 = _mm256_setzero_si256(), colour1 = _mm256_setzero_si256();
            __m256i colour2 = _mm256_setzero_si256(), weight = _mm256_setzero_si256();
            __m256i mask = _mm256_setzero_si256();
            for (int r = 0; r < rowCount; ++r) {
                const __m256i tap = _mm256_set1_epi32(w[r]);
                const __m128i m = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(maskRows[r] + j));
                const __m128i absent = _mm_cmpeq_epi8(m, absentByte);
                const uint8_t* p = pixelRows[r] + 3 * j;
                const __m128i low =
                    _mm_andnot_si128(_mm_shuffle_epi8(absent, spreadLow), _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
                const __m128i high = _mm_andnot_si128(_mm_shuffle_epi8(absent, spreadHigh),
                                                      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 16)));
                colour0 = _mm256_add_epi32(colour0, _mm256_mullo_epi32(_mm256_cvtepu8_epi32(low), tap));
                colour1 = _mm256_add_epi32(colour1, _mm256_mullo_epi32(_mm256_cvtepu8_epi32(_mm_srli_si128(low, 8)), tap));
                colour2 = _mm256_add_epi32(colour2, _mm256_mullo_epi32(_mm256_cvtepu8_epi32(high), tap));
                mask = _mm256_add_epi32(mask, _mm256_mullo_epi32(_mm256_cvtepu8_epi32(m), tap));
                weight = _mm256_add_epi32(weight, _mm256_andnot_si256(_mm256_cvtepi8_epi32(absent), tap));
            }
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.colour + 3 * j), colour0);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.colour + 3 * j + 8), colour1);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.colour + 3 * j + 16), colour2);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.weight + j), weight);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.mask + j), mask);
        }
        for (; j < columns; ++j) WeighMaskedColumnOne(pixelRows, maskRows, rowCount, w, j, out);
    }
}

// A pixel at a time: the colour sums of a tap's column in one 128-bit
// load (the fourth value, the next column's, is dropped), the mask sum put
// in its place, and the four quotients in doubles through the reciprocal of
// their divisor: (sum + divisor / 2) x (1 / divisor) + 2^-30, truncated.
// The sums are below 2^32 (exact in doubles) and the divisors below 2^24, so
// the quotient lies within 2^-43 of (sum + divisor / 2) / divisor, whose
// fraction is 0 or at least 1 / divisor > 2^-24 from the next whole number:
// the truncation gives the integer quotient.
void ReduceMaskedPixelsAvx2(const MaskedColumnSums& sums, const uint32_t* tapColumns, const MaskedPixelTaps* pixels,
                            size_t outWidth, uint8_t* out, uint8_t* outMask) {
    const __m128i signBit = _mm_set1_epi32(INT32_MIN);
    const __m256d twoTo31 = _mm256_set1_pd(2147483648.0);
    const __m256d guard = _mm256_set1_pd(1.0 / (1 << 30));
    const __m128i most = _mm_set1_epi32(255);
    for (size_t x = 0; x < outWidth; ++x) {
        const MaskedPixelTaps& pixel = pixels[x];
        __m128i colour = _mm_setzero_si128();
        uint32_t weight = 0, mask = pixel.outsideMask;
        const uint32_t* columns = tapColumns + pixel.tapStart;
        for (uint32_t k = 0; k < pixel.tapCount; ++k) {
            const size_t j = columns[k];
            colour = _mm_add_epi32(colour, _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums.colour + 3 * j)));
            weight += sums.weight[j];
            mask += sums.mask[j];
        }
        const __m128i values = _mm_insert_epi32(colour, static_cast<int>(mask), 3);
        const __m128i halves = _mm_setr_epi32(static_cast<int>(weight / 2), static_cast<int>(weight / 2),
                                              static_cast<int>(weight / 2), static_cast<int>(pixel.total / 2));
        const __m256d wide =
            _mm256_add_pd(_mm256_cvtepi32_pd(_mm_xor_si128(_mm_add_epi32(values, halves), signBit)), twoTo31);
        const double colourInverse = weight != 0 ? 1.0 / static_cast<double>(weight) : 0.0;
        const __m256d inverses = _mm256_setr_pd(colourInverse, colourInverse, colourInverse, pixel.totalInverse);
        const __m128i quotients =
            _mm_min_epu32(_mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(wide, inverses), guard)), most);
        uint8_t* o = out + 3 * x;
        if (weight != 0) {
            o[0] = static_cast<uint8_t>(_mm_cvtsi128_si32(quotients));
            o[1] = static_cast<uint8_t>(_mm_extract_epi32(quotients, 1));
            o[2] = static_cast<uint8_t>(_mm_extract_epi32(quotients, 2));
        } else {
            o[0] = o[1] = o[2] = 0;
        }
        outMask[x] = pixel.total != 0 ? static_cast<uint8_t>(_mm_extract_epi32(quotients, 3)) : 255;
    }
}

const FilterKernelTable kAvx2Table{Isa::kAvx2,         WeighRow3x3Avx2,     BytesToDoublesAvx2,
                                   ReduceOpaqueRowAvx2, SharpenCrossRowAvx2, WeighColumnsAvx2,
                                   WeighMaskedColumnsAvx2, ReduceMaskedPixelsAvx2};

}  // namespace

const FilterKernelTable* const kAvx2FilterKernels = &kAvx2Table;

}  // namespace platform::simd::detail

#else

namespace platform::simd::detail {
const FilterKernelTable* const kAvx2FilterKernels = nullptr;
}  // namespace platform::simd::detail

#endif
