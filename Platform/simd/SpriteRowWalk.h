#pragma once
// Inside Platform/simd only: the walk over the run-length rows of a sprite
// with per-pixel transparency that DrawSpriteRows24 runs at every level.
// Each level's file includes it and supplies its own loops (the mix of n
// pixels, the copy of n bytes); everything here has internal linkage, so a
// file compiled for one level never lends its copy to another.  Owns
// nothing; safe from any thread for rows no other thread writes.
#include <cstddef>
#include <cstdint>

#include "Platform/simd/PixelKernels.h"

namespace platform::simd::detail {
namespace {

// The longest run a code describes (0x7F + 2 pixels).
constexpr int32_t kSpriteMaxRun = 129;

// How many rows ahead the target's bytes are fetched: a sprite's rows lie a
// whole target row apart, so the processor does not see them coming.
constexpr size_t kSpritePrefetchRows = 8;

// Ops supplies:
//   static void Mix(uint8_t* t, const uint8_t* s, const uint8_t* w, size_t n)
//     - n 24-bit pixels, t = (s (255 - w) + t w) / 255 per byte;
//   static void Copy(uint8_t* t, const uint8_t* s, size_t bytes).
template <class Ops>
struct SpriteRowWalk {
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
        int32_t pos = -skip;  // the current code's first pixel within the block
        while (pos < count) {
            const unsigned c = *codes++;
            if (c >= 0xC0) {  // transparent
                pos += static_cast<int32_t>(c & 0x3F) + 1;
                continue;
            }
            const uint8_t* w = codes;
            const bool shared = c < 0x80;  // else a mask value per pixel
            const int32_t n = shared ? static_cast<int32_t>(c) + 2 : static_cast<int32_t>(c & 0x3F) + 1;
            codes += shared ? 1 : n;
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
                        Ops::Mix(at, s, w, static_cast<size_t>(k));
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
    [[gnu::always_inline]] static inline void Fetch(const SpriteRows24& block, size_t bytes, size_t row) {
        const uint8_t* t = block.targets[row];
        if (!t) return;
        if (block.mirrored) t -= bytes - 3;
        __builtin_prefetch(t);
        if (bytes > 64) __builtin_prefetch(t + 64);
        if (bytes > 128) __builtin_prefetch(t + 128);
        if (bytes > 192) __builtin_prefetch(t + 192);
        __builtin_prefetch(t + bytes - 1);
        // A block cut from within wider rows (a dirty area of a large
        // picture): its colours lie a whole row apart too, so they are
        // fetched from the block's first column on, as far as the row runs
        // opaque (a hint only: transparent runs have no colours, so the real
        // ones start at or before this address).  Whole rows follow one
        // another in the sprite buffer, and the processor sees them coming.
        const uint8_t* s = block.colours[row];
        if (!s || block.skip <= 0) return;
        s += 3 * static_cast<size_t>(block.skip);
        __builtin_prefetch(s);
        if (bytes > 64) __builtin_prefetch(s + 64);
        if (bytes > 128) __builtin_prefetch(s + 128);
        if (bytes > 192) __builtin_prefetch(s + 192);
    }

    static void Rows(const SpriteRows24& block) {
        if (block.count <= 0) return;
        const size_t bytes = 3 * static_cast<size_t>(block.count);
        // Row `ahead` is fetched while row ahead - kSpritePrefetchRows is drawn.
        for (size_t ahead = 0; ahead < block.rows + kSpritePrefetchRows; ++ahead) {
            if (ahead < block.rows) Fetch(block, bytes, ahead);
            if (ahead < kSpritePrefetchRows) continue;
            const size_t row = ahead - kSpritePrefetchRows;
            uint8_t* t = block.targets[row];
            const uint8_t* codes = block.codes[row];
            const uint8_t* colours = block.colours[row];
            if (!t || !codes || !colours) continue;
            if (block.mirrored) {
                Row<true>(t, codes, colours, block.skip, block.count);
            } else {
                Row<false>(t, codes, colours, block.skip, block.count);
            }
        }
    }
};

}  // namespace
}  // namespace platform::simd::detail
