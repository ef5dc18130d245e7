#pragma once
// Inside Platform/simd only: the walk over the run-length rows of a sprite
// with per-pixel transparency that DrawSpriteRows24 runs at every level,
// and the plain stretch-by-stretch MixPixelStretches24.
// Each level's file includes it and supplies its own loops (the mix of n
// pixels, the copy of n bytes); everything here has internal linkage, so a
// file compiled for one level never lends its copy to another.  Owns
// nothing; safe from any thread for rows no other thread writes.
#include <cstddef>
#include <cstdint>

#include "Platform/simd/PixelKernels.h"
#include "Platform/simd/SpriteCodes.h"

namespace platform::simd::detail {
namespace {

// The longest run a code describes (0x7F + 2 pixels).
constexpr int32_t kSpriteMaxRun = 129;

// How many rows ahead the target's bytes are fetched: a sprite's rows lie a
// whole target row apart, so the processor does not see them coming.
constexpr size_t kSpritePrefetchRows = 8;

// Spread masks for the window mixes below: read from byte 32 - off on,
// byte j of a window gets 15 for j < off and (j - off) / 3 from there, the
// pixel whose weight the byte takes.
constexpr auto kSpriteSpreadRamp = [] {
    struct Ramp {
        uint8_t bytes[64];
    } ramp{};
    for (int j = 0; j < 32; ++j) ramp.bytes[j] = 15;
    for (int j = 0; j < 32; ++j) ramp.bytes[32 + j] = static_cast<uint8_t>(j / 3);
    return ramp;
}();

// Up to eight weights in the low bytes, 255 above them; reads the k bytes
// only.
inline uint64_t SpriteWindowWeights(const uint8_t* w, int32_t k) {
    uint64_t v;
    if (k >= 4) {
        uint32_t lo, hi;
        __builtin_memcpy(&lo, w, 4);
        __builtin_memcpy(&hi, w + k - 4, 4);
        v = lo | static_cast<uint64_t>(hi) << (8 * (k - 4));  // the overlap holds the same bytes
    } else if (k >= 2) {
        uint16_t lo, hi;
        __builtin_memcpy(&lo, w, 2);
        __builtin_memcpy(&hi, w + k - 2, 2);
        v = lo | static_cast<uint64_t>(hi) << (8 * (k - 2));
    } else {
        v = w[0];
    }
    return k < 8 ? v | ~uint64_t{0} << (8 * k) : v;
}

// Ops supplies:
//   static void Mix(uint8_t* t, const uint8_t* s, const uint8_t* w, size_t n)
//     - n 24-bit pixels, t = (s (255 - w) + t w) / 255 per byte;
//   static void Copy(uint8_t* t, const uint8_t* s, size_t bytes);
//   static constexpr int kWidestWindow - 0, 16 or 32: the widest window
//     of MixWindow, the mix of a few pixels in one step;
//   template <int B> static void MixWindow(uint8_t* t, const uint8_t* s,
//     uint64_t weights, int off) - B bytes at t mixed with the B bytes at s,
//     the stretch starting `off` bytes in taking weights as
//     SpriteWindowWeights gives them and every other byte weight 255, which
//     writes it back unchanged (for every window up to kWidestWindow).
template <class Ops>
struct SpriteRowWalk {
    // Pixels of a literal stretch (each its own weight) are mixed in whole
    // registers: a window of B bytes around the stretch, the bytes beside it
    // taking weight 255 (Div255 (255 t) is t).  The window stays within the
    // block's target bytes and within colours known to be there, on either
    // side of the stretch: ending at its end when the block and the row's
    // colours reach far enough back, else starting at its start when they
    // reach far enough on.  Bytes beside the stretch are read and written
    // back unchanged: those before it are drawn already, those after it are
    // drawn after it.  False when neither fits.
    template <int B>
    static bool MixWindowed(uint8_t* t, int32_t a, int32_t count, const uint8_t* s, const uint8_t* w, int32_t k,
                            ptrdiff_t coloursBefore, ptrdiff_t coloursAfter) {
        const int32_t bytes = 3 * k;
        if (bytes > B) return false;
        if (3 * (a + k) >= B && coloursBefore + bytes >= B) {
            Ops::template MixWindow<B>(t + 3 * static_cast<ptrdiff_t>(a + k) - B, s + bytes - B,
                                       SpriteWindowWeights(w, k), B - bytes);
            return true;
        }
        if (3 * static_cast<ptrdiff_t>(a) + B <= 3 * static_cast<ptrdiff_t>(count) && coloursAfter >= B) {
            Ops::template MixWindow<B>(t + 3 * static_cast<ptrdiff_t>(a), s, SpriteWindowWeights(w, k), 0);
            return true;
        }
        return false;
    }

    // The k pixels of a literal stretch from block pixel a on: colours s,
    // weights w; the row's colours reach `coloursBefore` bytes before s and
    // at least `coloursAfter` bytes from s on.  Whole sixteens go through
    // Mix, the rest in pieces of up to eight pixels through the windows.
    static void MixLiteral(uint8_t* t, int32_t a, int32_t count, const uint8_t* s, const uint8_t* w, int32_t k,
                           ptrdiff_t coloursBefore, ptrdiff_t coloursAfter) {
        if constexpr (Ops::kWidestWindow == 0) {
            Ops::Mix(t + 3 * static_cast<ptrdiff_t>(a), s, w, static_cast<size_t>(k));
        } else {
            if (k >= 16) {
                const int32_t whole = k & ~15;
                Ops::Mix(t + 3 * static_cast<ptrdiff_t>(a), s, w, static_cast<size_t>(whole));
                a += whole;
                s += 3 * whole;
                w += whole;
                k -= whole;
                coloursBefore += 3 * whole;
                coloursAfter -= 3 * whole;
            }
            while (k > 0) {
                const int32_t piece = k < 8 ? k : 8;
                if (!MixWindowed<Ops::kWidestWindow>(t, a, count, s, w, piece, coloursBefore, coloursAfter) &&
                    !(Ops::kWidestWindow > 16 &&
                      MixWindowed<16>(t, a, count, s, w, piece, coloursBefore, coloursAfter)))
                    Ops::Mix(t + 3 * static_cast<ptrdiff_t>(a), s, w, static_cast<size_t>(piece));
                a += piece;
                s += 3 * piece;
                w += piece;
                k -= piece;
                coloursBefore += 3 * piece;
                coloursAfter -= 3 * piece;
            }
        }
    }

    // A stretch of k pixels sharing one weight other than 0 and 255, from
    // colours s onto t onwards.
    static void MixShared(uint8_t* t, const uint8_t* s, unsigned shade, int32_t k) {
        uint8_t weights[kSpriteMaxRun];
        for (int32_t i = 0; i < k; ++i) weights[i] = static_cast<uint8_t>(shade);
        Ops::Mix(t, s, weights, static_cast<size_t>(k));
    }

    // Mirrored: the k pixels of a stretch, the first of them `pos` pixels
    // into the block, from colours s with weights w (one weight for all when
    // `shared`); pixel j lands on t - 3 (pos + j), t being the block's
    // rightmost pixel.  Reversed, the stretch is a forward stretch from its
    // leftmost target pixel.
    static void PutMirrored(uint8_t* t, int32_t pos, const uint8_t* s, const uint8_t* w, bool shared, int32_t k) {
        const unsigned shade = *w;
        if (shared && shade == 255) return;
        const size_t n = static_cast<size_t>(k);
        uint8_t* lowest = t - 3 * static_cast<ptrdiff_t>(pos + k - 1);
        uint8_t colours[3 * kSpriteMaxRun];
        for (size_t j = 0; j < n; ++j) {
            const size_t to = 3 * (n - 1 - j);
            colours[to] = s[3 * j];
            colours[to + 1] = s[3 * j + 1];
            colours[to + 2] = s[3 * j + 2];
        }
        if (shared) {
            if (shade == 0) {
                Ops::Copy(lowest, colours, 3 * n);
            } else {
                MixShared(lowest, colours, shade, k);
            }
            return;
        }
        uint8_t reversed[kSpriteMaxRun];
        for (size_t j = 0; j < n; ++j) reversed[n - 1 - j] = w[j];
        Ops::Mix(lowest, colours, reversed, n);
    }

    // Pixels skip ... skip + count - 1 of one row.  Forward, the common
    // stretches (opaque runs, pixels with weights of their own) are drawn
    // in place here.
    template <bool Mirrored>
    static void Row(uint8_t* t, const uint8_t* codes, const uint8_t* colours, int32_t skip, int32_t count) {
        const uint8_t* const rowColours = colours;
        int32_t pos = -skip;  // the current code's first pixel within the block
        while (pos < count) {
            SpriteCode code;
            codes = ReadSpriteCode(codes, code);
            const int32_t n = code.pixels;
            if (code.kind == SpriteCode::kTransparent) {
                pos += n;
                continue;
            }
            const uint8_t* w = code.weights;
            const bool shared = code.kind == SpriteCode::kShared;  // else a mask value per pixel
            const uint8_t* s = colours;
            colours += 3 * n;
            // Cut to the block.
            const int32_t first = pos < 0 ? -pos : 0;
            const int32_t last = count - pos < n ? count - pos : n;
            if (first < last) {
                const int32_t k = last - first;
                s += 3 * first;
                if (!shared) w += first;
                if constexpr (Mirrored) {
                    PutMirrored(t, pos + first, s, w, shared, k);
                } else {
                    uint8_t* at = t + 3 * static_cast<ptrdiff_t>(pos + first);
                    if (!shared) {
                        // Colours known from s on: the rest of this code's,
                        // and the next code's when the block reaches it.
                        ptrdiff_t after = 3 * static_cast<ptrdiff_t>(n - first);
                        if (pos + n < count) after += SpriteCodeColourBytes(codes);
                        MixLiteral(t, pos + first, count, s, w, k, s - rowColours, after);
                    } else if (*w == 0) {
                        Ops::Copy(at, s, 3 * static_cast<size_t>(k));
                    } else if (*w != 255) {
                        MixShared(at, s, *w, k);
                    }
                }
            }
            pos += n;
        }
    }

    // The first cache lines of a row's target bytes and its last one (the
    // processor fetches ahead along longer rows by itself).  Always inlined:
    // a function or a loop that only prefetches counts as doing nothing, and
    // the compiler drops the calls.
    [[gnu::always_inline]] static inline void Fetch(const SpriteRows24& block, size_t row) {
        const uint8_t* t = block.targets[row];
        if (!t) return;
        const int32_t skip = block.skips ? block.skips[row] : block.skip;
        const int32_t count = block.counts ? block.counts[row] : block.count;
        if (count <= 0) return;
        const size_t bytes = 3 * static_cast<size_t>(count);
        if (block.mirrored) t -= bytes - 3;
        __builtin_prefetch(t);
        if (bytes > 64) __builtin_prefetch(t + 64);
        if (bytes > 128) __builtin_prefetch(t + 128);
        if (bytes > 192) __builtin_prefetch(t + 192);
        __builtin_prefetch(t + bytes - 1);
        // The row's codes: a wide picture's rows lie its colours apart.
        if (block.codes[row]) __builtin_prefetch(block.codes[row]);
        // A block cut from within wider rows (a dirty area of a large
        // picture): its colours lie a whole row apart too, so they are
        // fetched from the block's first column on, as far as the row runs
        // opaque (a hint only: transparent runs have no colours, so the real
        // ones start at or before this address).  Whole rows follow one
        // another in the sprite buffer, and the processor sees them coming.
        const uint8_t* s = block.colours[row];
        if (!s || skip <= 0) return;
        s += 3 * static_cast<size_t>(skip);
        __builtin_prefetch(s);
        if (bytes > 64) __builtin_prefetch(s + 64);
        if (bytes > 128) __builtin_prefetch(s + 128);
        if (bytes > 192) __builtin_prefetch(s + 192);
    }

    static void Rows(const SpriteRows24& block) {
        if (!block.counts && block.count <= 0) return;
        // Row `ahead` is fetched while row ahead - kSpritePrefetchRows is drawn.
        for (size_t ahead = 0; ahead < block.rows + kSpritePrefetchRows; ++ahead) {
            if (ahead < block.rows) Fetch(block, ahead);
            if (ahead < kSpritePrefetchRows) continue;
            const size_t row = ahead - kSpritePrefetchRows;
            uint8_t* t = block.targets[row];
            const uint8_t* codes = block.codes[row];
            const uint8_t* colours = block.colours[row];
            if (!t || !codes || !colours) continue;
            const int32_t skip = block.skips ? block.skips[row] : block.skip;
            const int32_t count = block.counts ? block.counts[row] : block.count;
            if (count <= 0) continue;
            if (block.mirrored) {
                Row<true>(t, codes, colours, skip, count);
            } else {
                Row<false>(t, codes, colours, skip, count);
            }
        }
    }
};

// MixPixelStretches24 through a level's row mix, stretch by stretch, for
// the levels that do not use the spare pixels.
template <void (*Mix)(uint8_t* t, const uint8_t* s, const uint8_t* w, size_t n)>
void MixStretchesOneByOne(const PixelStretches24& block) {
    for (size_t i = 0; i < block.stretches; ++i) {
        if (block.targets[i] == nullptr || block.counts[i] <= 0) continue;
        Mix(block.targets[i], block.colours[i], block.weights[i], static_cast<size_t>(block.counts[i]));
    }
}

}  // namespace
}  // namespace platform::simd::detail
