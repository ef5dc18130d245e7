// Streaming copies: 64-byte non-temporal stores where the processor runs
// AVX-512 (a whole cache line a store), SSE2 ones (part of every x86-64
// processor) otherwise or at the filter kernels' scalar level, a plain copy
// elsewhere.  The AVX-512 loops carry
// their instruction set as a function attribute and use only intrinsics, so
// nothing shared with other files is compiled for it.
#include "Platform/simd/StreamingStores.h"

#include <cstdint>
#include <cstring>

#include "Platform/simd/FilterKernels.h"
#include "Platform/simd/InstructionSets.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define OZMAR_STREAMING_X86 1
#endif

namespace platform::simd {
namespace {

#ifdef OZMAR_STREAMING_X86

// Below this many bytes the unaligned ends would be most of the copy.
constexpr std::size_t kStreamingLeast = 256;

// Bytes before the first 64-byte boundary at or after p.
std::size_t StreamingHead(const void* p) { return (64 - (reinterpret_cast<std::uintptr_t>(p) & 63)) & 63; }

// d + i .. d + n - 1 from s + i, d + i 64-byte aligned: whole lines
// streamed, the rest copied as usual.
void StreamLinesSse2(unsigned char* d, const unsigned char* s, std::size_t i, std::size_t n) {
    for (; i + 64 <= n; i += 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 32));
        const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 48));
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + i), a);
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + i + 16), b);
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + i + 32), c);
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + i + 48), e);
    }
    std::memcpy(d + i, s + i, n - i);
}

void TwiceSse2(unsigned char* d1, unsigned char* d2, const unsigned char* s, std::size_t n) {
    std::size_t i1 = StreamingHead(d1), i2 = StreamingHead(d2);
    std::memcpy(d1, s, i1);
    std::memcpy(d2, s, i2);
    for (; i1 + 64 <= n && i2 + 64 <= n; i1 += 64, i2 += 64) {
        for (int k = 0; k < 64; k += 16) {
            _mm_stream_si128(reinterpret_cast<__m128i*>(d1 + i1 + k),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i1 + k)));
            _mm_stream_si128(reinterpret_cast<__m128i*>(d2 + i2 + k),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i2 + k)));
        }
    }
    StreamLinesSse2(d1, s, i1, n);
    StreamLinesSse2(d2, s, i2, n);
}

__attribute__((target("avx512f"))) void StreamLinesAvx512(unsigned char* d, const unsigned char* s, std::size_t i,
                                                          std::size_t n) {
    for (; i + 64 <= n; i += 64) _mm512_stream_si512(reinterpret_cast<__m512i*>(d + i), _mm512_loadu_si512(s + i));
    std::memcpy(d + i, s + i, n - i);
}

__attribute__((target("avx512f"))) void TwiceAvx512(unsigned char* d1, unsigned char* d2, const unsigned char* s,
                                                    std::size_t n) {
    std::size_t i1 = StreamingHead(d1), i2 = StreamingHead(d2);
    std::memcpy(d1, s, i1);
    std::memcpy(d2, s, i2);
    for (; i1 + 64 <= n && i2 + 64 <= n; i1 += 64, i2 += 64) {
        _mm512_stream_si512(reinterpret_cast<__m512i*>(d1 + i1), _mm512_loadu_si512(s + i1));
        _mm512_stream_si512(reinterpret_cast<__m512i*>(d2 + i2), _mm512_loadu_si512(s + i2));
    }
    StreamLinesAvx512(d1, s, i1, n);
    StreamLinesAvx512(d2, s, i2, n);
}

// The 64-byte stores follow the filter kernels' level: at the scalar level
// (ScopedFilterKernels in the tests) the SSE2 stores run.
bool StreamingWithAvx512() {
    static const bool runs = ProcessorRuns(Isa::kAvx512);
    return runs && ActiveFilterIsa() != Isa::kScalar;
}

#endif

}  // namespace

void CopyStreaming(void* dest, const void* src, std::size_t n) {
    auto* d = static_cast<unsigned char*>(dest);
    const auto* s = static_cast<const unsigned char*>(src);
#ifdef OZMAR_STREAMING_X86
    if (n >= kStreamingLeast) {
        const std::size_t head = StreamingHead(d);
        std::memcpy(d, s, head);
        if (StreamingWithAvx512()) {
            StreamLinesAvx512(d, s, head, n);
        } else {
            StreamLinesSse2(d, s, head, n);
        }
        return;
    }
#endif
    std::memcpy(d, s, n);
}

void CopyStreamingTwice(void* dest1, void* dest2, const void* src, std::size_t n) {
    auto* d1 = static_cast<unsigned char*>(dest1);
    auto* d2 = static_cast<unsigned char*>(dest2);
    const auto* s = static_cast<const unsigned char*>(src);
#ifdef OZMAR_STREAMING_X86
    if (n >= kStreamingLeast) {
        if (StreamingWithAvx512()) {
            TwiceAvx512(d1, d2, s, n);
        } else {
            TwiceSse2(d1, d2, s, n);
        }
        return;
    }
#endif
    std::memcpy(d1, s, n);
    std::memcpy(d2, s, n);
}

void FenceStreamingStores() {
#ifdef OZMAR_STREAMING_X86
    _mm_sfence();
#endif
}

}  // namespace platform::simd

#undef OZMAR_STREAMING_X86
