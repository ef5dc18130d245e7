// The line operations with which a bitmap picture draws one row of a block
// into another bitmap picture, and their two tables.
//
// Per source pixel (s colour, a mask; t, d the target's colour and mask):
// a = 0 draws s opaque, a = 255 leaves the target alone, a partial mask
// mixes.  True colour mixes by weights out of 255: into an opaque target
// (s (255 - a) + t a) / 255; in general the new mask is d a / 255 and the
// colour (s (255 - a) 255 + t (255 - d) a) / ((255 - a) 255 + (255 - d) a),
// which gives colour s and mask a over a transparent target.  256 colours
// mix through the screen's alpha tables, the colour byte of a translucent
// pixel being its alpha level; without tables a partial pixel draws opaque.
//
// Each operation is one kernel writing rightwards; the mirrored twin feeds
// the same kernel with the source reversed chunk by chunk.  The loops over
// whole chunks (the mask checks, the true-colour mix) are the platform's
// pixel kernels, vectorised for the processor.
#include <algorithm>
#include <cstring>

#include "Platform/simd/PixelKernels.h"
#include "VodororDLL/pictures/base/BitmapPicture.h"

namespace {

using u8 = unsigned char;
using AlphaTables = BitmapPicture::AlphaTables;

// Pixels per chunk: the unit of the run checks and of the mirror buffers.
constexpr int32_t kChunk = 64;

// x / 255, exact for 0 <= x < 65535 (every sum of two weighted bytes).
constexpr unsigned Div255(unsigned x) { return (x + 1 + (x >> 8)) >> 8; }

// The bytes of the chunk's masks: all 255 (nothing to draw), all 0 (a plain
// copy) or mixed.
enum class Coverage { kTransparent, kOpaque, kMixed };

Coverage Classify(const u8* mask, int32_t n) {
    const platform::simd::ByteSummary summary = platform::simd::SummariseBytes(mask, static_cast<size_t>(n));
    if (summary.all == 0xFF) return Coverage::kTransparent;
    if (summary.any == 0) return Coverage::kOpaque;
    return Coverage::kMixed;
}

bool AllZero(const u8* bytes, int32_t n) {
    return platform::simd::SummariseBytes(bytes, static_cast<size_t>(n)).any == 0;
}

// True-colour pixels into an opaque target: t = (s (255 - a) + t a) / 255
// byte by byte, each pixel's three bytes with its mask a.
void MixPixels16M(u8* t, const u8* s, const u8* mask, int32_t n) {
    platform::simd::MixPixels24(t, s, mask, static_cast<size_t>(n));
}

// A partly transparent true-colour pixel (0 < a < 255) over a target pixel
// with any mask d.
inline void MixOver16M(u8* t, u8& d, const u8* s, unsigned a) {
    const unsigned sourceWeight = (255u - a) * 255u;
    const unsigned targetWeight = (255u - d) * a;
    const unsigned total = sourceWeight + targetWeight;  // > 0 as a < 255
    for (int c = 0; c < 3; ++c) t[c] = static_cast<u8>((s[c] * sourceWeight + t[c] * targetWeight) / total);
    d = static_cast<u8>(Div255(d * a));
}

// An alpha level of the screen's tables, kept to 1 ... N.
inline unsigned Level(unsigned value, unsigned levels) { return std::clamp(value, 1u, levels); }

// The palette index drawn over index t at the translucent pixel's level.
inline u8 AlphaIndex(const AlphaTables& tables, unsigned level, unsigned t) {
    const unsigned levels = static_cast<unsigned>(tables.levels);
    return tables.pAlphaIndex[(Level(level, levels) - 1) * 256 + t];
}

// The level that two translucent levels make together.
inline u8 AlphaAlpha(const AlphaTables& tables, unsigned a, unsigned d) {
    const unsigned levels = static_cast<unsigned>(tables.levels);
    const unsigned u = Level(std::max(a, d), levels);
    const unsigned v = Level(std::min(a, d), levels);
    return tables.pAlphaAlphaTab[(u - 1) * u / 2 + (v - 1)];
}

// ---- Kernels -------------------------------------------------------------
// Each names the pointers it reads and writes and the colour bytes per pixel.

struct Uses {
    bool srcColour, srcMask, dstColour, dstMask;
};

template <int Bytes>
struct CopyColour {  // P_P
    static constexpr int kBytes = Bytes;
    static constexpr Uses kUses{true, false, true, false};
    static void Run(u8* t, u8*, const u8* s, const u8*, int32_t n, const AlphaTables&) {
        std::memcpy(t, s, static_cast<size_t>(n) * Bytes);
    }
};

template <int Bytes>
struct CopyColourOpaque {  // P_PM
    static constexpr int kBytes = Bytes;
    static constexpr Uses kUses{true, false, true, true};
    static void Run(u8* t, u8* tm, const u8* s, const u8*, int32_t n, const AlphaTables&) {
        std::memcpy(t, s, static_cast<size_t>(n) * Bytes);
        std::memset(tm, 0, static_cast<size_t>(n));
    }
};

struct CopyMask {  // PM_M, M_M
    static constexpr int kBytes = 1;
    static constexpr Uses kUses{false, true, false, true};
    static void Run(u8*, u8* tm, const u8*, const u8* sm, int32_t n, const AlphaTables&) {
        std::memcpy(tm, sm, static_cast<size_t>(n));
    }
};

struct OpaqueMask {  // P_M, _M
    static constexpr int kBytes = 1;
    static constexpr Uses kUses{false, false, false, true};
    static void Run(u8*, u8* tm, const u8*, const u8*, int32_t n, const AlphaTables&) {
        std::memset(tm, 0, static_cast<size_t>(n));
    }
};

// Below this many pixels a line is mixed without looking at its masks
// first: the mix gives the source for mask 0 and keeps the target for 255,
// so the check only saves work on long lines.
constexpr int32_t kShortLine = 16;

struct Mix16M_P {  // 16M_PM_P
    static constexpr int kBytes = 3;
    static constexpr Uses kUses{true, true, true, false};
    static void Run(u8* t, u8*, const u8* s, const u8* sm, int32_t n, const AlphaTables&) {
        if (n < kShortLine) {
            MixPixels16M(t, s, sm, n);
            return;
        }
        for (int32_t i0 = 0; i0 < n; i0 += kChunk) {
            const int32_t m = std::min(kChunk, n - i0);
            u8* tc = t + 3 * i0;
            const u8* sc = s + 3 * i0;
            switch (Classify(sm + i0, m)) {
            case Coverage::kTransparent:
                break;
            case Coverage::kOpaque:
                std::memcpy(tc, sc, static_cast<size_t>(m) * 3);
                break;
            case Coverage::kMixed:
                MixPixels16M(tc, sc, sm + i0, m);
                break;
            }
        }
    }
};

struct Mix16M_PM {  // 16M_PM_PM
    static constexpr int kBytes = 3;
    static constexpr Uses kUses{true, true, true, true};
    static void Run(u8* t, u8* tm, const u8* s, const u8* sm, int32_t n, const AlphaTables&) {
        for (int32_t i0 = 0; i0 < n; i0 += kChunk) {
            const int32_t m = std::min(kChunk, n - i0);
            u8* tc = t + 3 * i0;
            u8* d = tm + i0;
            const u8* sc = s + 3 * i0;
            const u8* a = sm + i0;
            switch (Classify(a, m)) {
            case Coverage::kTransparent:
                continue;
            case Coverage::kOpaque:
                std::memcpy(tc, sc, static_cast<size_t>(m) * 3);
                std::memset(d, 0, static_cast<size_t>(m));
                continue;
            case Coverage::kMixed:
                break;
            }
            // Over an opaque target the mask stays 0 and the colour mixes
            // as for a target without mask.
            if (AllZero(d, m)) {
                MixPixels16M(tc, sc, a, m);
                continue;
            }
            for (int32_t i = 0; i < m; ++i) {
                const unsigned alpha = a[i];
                if (alpha == 0) {
                    std::memcpy(tc + 3 * i, sc + 3 * i, 3);
                    d[i] = 0;
                } else if (alpha != 255) {
                    MixOver16M(tc + 3 * i, d[i], sc + 3 * i, alpha);
                }
            }
        }
    }
};

struct Mix256_P {  // 256_PM_P
    static constexpr int kBytes = 1;
    static constexpr Uses kUses{true, true, true, false};
    static void Run(u8* t, u8*, const u8* s, const u8* sm, int32_t n, const AlphaTables& tables) {
        for (int32_t i0 = 0; i0 < n; i0 += kChunk) {
            const int32_t m = std::min(kChunk, n - i0);
            switch (Classify(sm + i0, m)) {
            case Coverage::kTransparent:
                continue;
            case Coverage::kOpaque:
                std::memcpy(t + i0, s + i0, static_cast<size_t>(m));
                continue;
            case Coverage::kMixed:
                break;
            }
            for (int32_t i = i0; i < i0 + m; ++i) {
                const unsigned a = sm[i];
                if (a == 0) {
                    t[i] = s[i];
                } else if (a != 255) {
                    t[i] = tables.levels ? AlphaIndex(tables, s[i], t[i]) : s[i];
                }
            }
        }
    }
};

struct Mix256_PM {  // 256_PM_PM
    static constexpr int kBytes = 1;
    static constexpr Uses kUses{true, true, true, true};
    static void Run(u8* t, u8* tm, const u8* s, const u8* sm, int32_t n, const AlphaTables& tables) {
        for (int32_t i0 = 0; i0 < n; i0 += kChunk) {
            const int32_t m = std::min(kChunk, n - i0);
            switch (Classify(sm + i0, m)) {
            case Coverage::kTransparent:
                continue;
            case Coverage::kOpaque:
                std::memcpy(t + i0, s + i0, static_cast<size_t>(m));
                std::memset(tm + i0, 0, static_cast<size_t>(m));
                continue;
            case Coverage::kMixed:
                break;
            }
            for (int32_t i = i0; i < i0 + m; ++i) {
                const unsigned a = sm[i];
                if (a == 255) continue;
                if (a == 0 || !tables.levels) {
                    t[i] = s[i];
                    tm[i] = 0;
                    continue;
                }
                const unsigned d = tm[i];
                if (d == 0) {
                    t[i] = AlphaIndex(tables, s[i], t[i]);
                } else if (d == 255) {
                    tm[i] = static_cast<u8>(a);
                } else {
                    tm[i] = AlphaAlpha(tables, a, d);
                }
            }
        }
    }
};

// ---- Drivers -------------------------------------------------------------

template <class K>
bool HasPointers(const u8* t, const u8* tm, const u8* s, const u8* sm) {
    return (!K::kUses.srcColour || s) && (!K::kUses.srcMask || sm) && (!K::kUses.dstColour || t) &&
           (!K::kUses.dstMask || tm);
}

template <class K>
void Forward(u8* t, u8* tm, const u8* s, const u8* sm, int32_t n, const AlphaTables& tables) {
    if (n <= 0 || !HasPointers<K>(t, tm, s, sm)) return;
    K::Run(K::kUses.dstColour ? t : nullptr, K::kUses.dstMask ? tm : nullptr, s, sm, n, tables);
}

// t and tm point at the rightmost target pixel.  Source pixels k0 ... k1 of a
// chunk land on target pixels -k1 ... -k0: reversed, they are a forward run
// starting at -k1.
template <class K>
void Mirrored(u8* t, u8* tm, const u8* s, const u8* sm, int32_t n, const AlphaTables& tables) {
    if (n <= 0 || !HasPointers<K>(t, tm, s, sm)) return;
    constexpr int kBytes = K::kBytes;
    u8 colour[kChunk * kBytes];
    u8 mask[kChunk];
    for (int32_t k0 = 0; k0 < n; k0 += kChunk) {
        const int32_t m = std::min(kChunk, n - k0);
        const int32_t k1 = k0 + m - 1;
        if constexpr (K::kUses.srcColour) {
            for (int32_t j = 0; j < m; ++j) std::memcpy(colour + j * kBytes, s + (k1 - j) * kBytes, kBytes);
        }
        if constexpr (K::kUses.srcMask) {
            std::reverse_copy(sm + k0, sm + k1 + 1, mask);
        }
        K::Run(K::kUses.dstColour ? t - k1 * kBytes : nullptr, K::kUses.dstMask ? tm - k1 : nullptr, colour, mask, m,
               tables);
    }
}

}  // namespace

#define DEFINE_BLIT_LINE(name, Kernel)                                                                               \
    void BitmapPicture::BlitLine_##name(u8* t, u8* tm, const u8* s, const u8* sm, int32_t n,                        \
                                        const AlphaTables& tables) {                                                 \
        Forward<Kernel>(t, tm, s, sm, n, tables);                                                                    \
    }                                                                                                                \
    void BitmapPicture::BlitLine_Inv_##name(u8* t, u8* tm, const u8* s, const u8* sm, int32_t n,                    \
                                            const AlphaTables& tables) {                                             \
        Mirrored<Kernel>(t, tm, s, sm, n, tables);                                                                   \
    }

DEFINE_BLIT_LINE(256_PM_PM, Mix256_PM)
DEFINE_BLIT_LINE(256_P_PM, CopyColourOpaque<1>)
DEFINE_BLIT_LINE(16M_PM_PM, Mix16M_PM)
DEFINE_BLIT_LINE(16M_P_PM, CopyColourOpaque<3>)
DEFINE_BLIT_LINE(256_PM_M, CopyMask)
DEFINE_BLIT_LINE(256_M_M, CopyMask)
DEFINE_BLIT_LINE(256_P_M, OpaqueMask)
DEFINE_BLIT_LINE(256__M, OpaqueMask)
DEFINE_BLIT_LINE(16M_PM_M, CopyMask)
DEFINE_BLIT_LINE(16M_M_M, CopyMask)
DEFINE_BLIT_LINE(16M_P_M, OpaqueMask)
DEFINE_BLIT_LINE(16M__M, OpaqueMask)
DEFINE_BLIT_LINE(256_PM_P, Mix256_P)
DEFINE_BLIT_LINE(256_P_P, CopyColour<1>)
DEFINE_BLIT_LINE(16M_PM_P, Mix16M_P)
DEFINE_BLIT_LINE(16M_P_P, CopyColour<3>)

#undef DEFINE_BLIT_LINE

// Index = (target flags & 3) x 8 + (source flags & 7): rows of eight by
// target kind (colour and mask, mask only, colour only), columns by source
// (256 PM, 256 M, 256 P, 256 -, 16M PM, 16M M, 16M P, 16M -).
const BitmapPicture::BlitLineFunc BitmapPicture::sm_pBlitLineFuncs[32] = {
    BlitLine_256_PM_PM, nullptr,          BlitLine_256_P_PM, nullptr,
    BlitLine_16M_PM_PM, nullptr,          BlitLine_16M_P_PM, nullptr,
    BlitLine_256_PM_M,  BlitLine_256_M_M, BlitLine_256_P_M,  BlitLine_256__M,
    BlitLine_16M_PM_M,  BlitLine_16M_M_M, BlitLine_16M_P_M,  BlitLine_16M__M,
    BlitLine_256_PM_P,  nullptr,          BlitLine_256_P_P,  nullptr,
    BlitLine_16M_PM_P,  nullptr,          BlitLine_16M_P_P,  nullptr,
    nullptr,            nullptr,          nullptr,           nullptr,
    nullptr,            nullptr,          nullptr,           nullptr,
};

const BitmapPicture::BlitLineFunc BitmapPicture::sm_pBlitLineInvFuncs[32] = {
    BlitLine_Inv_256_PM_PM, nullptr,              BlitLine_Inv_256_P_PM, nullptr,
    BlitLine_Inv_16M_PM_PM, nullptr,              BlitLine_Inv_16M_P_PM, nullptr,
    BlitLine_Inv_256_PM_M,  BlitLine_Inv_256_M_M, BlitLine_Inv_256_P_M,  BlitLine_Inv_256__M,
    BlitLine_Inv_16M_PM_M,  BlitLine_Inv_16M_M_M, BlitLine_Inv_16M_P_M,  BlitLine_Inv_16M__M,
    BlitLine_Inv_256_PM_P,  nullptr,              BlitLine_Inv_256_P_P,  nullptr,
    BlitLine_Inv_16M_PM_P,  nullptr,              BlitLine_Inv_16M_P_P,  nullptr,
    nullptr,                nullptr,              nullptr,               nullptr,
    nullptr,                nullptr,              nullptr,               nullptr,
};
