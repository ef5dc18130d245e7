#pragma once
// Inside Platform/simd only: the walk over the run-length rows of a sprite
// with per-pixel transparency that DrawSpriteRows24 runs at every level.
// Each level's file includes it and supplies its own loops (the mix of n
// pixels, the copy of n bytes); everything here has internal
// linkage, so a file compiled for one level never lends its copy to another.
// Owns nothing; safe from any thread for rows no other thread writes.
#include <cstddef>
#include <cstdint>

#include "Platform/simd/PixelKernels.h"

namespace platform::simd::detail {
namespace {

// The longest run a code describes (0x7F + 2 pixels).
constexpr int32_t kSpriteMaxRun = 129;

// How many rows ahead the target's bytes are fetched: a sprite's rows lie a
// whole target row apart, so the processor does not see them coming.
constexpr size_t kSpritePrefetchRows = 4;

// Ops supplies:
//   static void Mix(uint8_t* t, const uint8_t* s, const uint8_t* w, size_t n)
//     - n 24-bit pixels, t = (s (255 - w) + t w) / 255 per byte;
//   static void Copy(uint8_t* t, const uint8_t* s, size_t bytes).
template <class Ops>
struct SpriteRowWalk {
    // The k pixels of a stretch, the first of them `pos` pixels into the
    // block, from colours s with weights w (one weight for all when
    // `shared`).  Forward the stretch lands on t + 3 pos onwards; mirrored
    // (t the block's rightmost pixel) pixel j lands on t - 3 (pos + j).
    static void Put(uint8_t* t, int32_t pos, const uint8_t* s, const uint8_t* w, bool shared, int32_t k,
                    bool mirrored) {
        const unsigned shade = *w;
        if (shared && shade == 255) return;
        const size_t n = static_cast<size_t>(k);
        uint8_t weights[kSpriteMaxRun];
        if (shared && shade != 0) {
            for (size_t i = 0; i < n; ++i) weights[i] = static_cast<uint8_t>(shade);
            w = weights;
        }
        if (!mirrored) {
            uint8_t* first = t + 3 * static_cast<ptrdiff_t>(pos);
            if (shared && shade == 0) {
                Ops::Copy(first, s, 3 * n);
            } else {
                Ops::Mix(first, s, w, n);
            }
            return;
        }
        // Mirrored: the stretch reversed is a forward stretch from its
        // leftmost target pixel.
        uint8_t* lowest = t - 3 * static_cast<ptrdiff_t>(pos + k - 1);
        uint8_t colours[3 * kSpriteMaxRun];
        for (size_t j = 0; j < n; ++j) {
            const size_t to = 3 * (n - 1 - j);
            colours[to] = s[3 * j];
            colours[to + 1] = s[3 * j + 1];
            colours[to + 2] = s[3 * j + 2];
        }
        if (shared && shade == 0) {
            Ops::Copy(lowest, colours, 3 * n);
            return;
        }
        uint8_t reversed[kSpriteMaxRun];
        for (size_t j = 0; j < n; ++j) reversed[n - 1 - j] = w[j];
        Ops::Mix(lowest, colours, reversed, n);
    }

    // Pixels skip ... skip + count - 1 of one row.
    static void Row(uint8_t* t, const uint8_t* codes, const uint8_t* colours, int32_t skip, int32_t count,
                    bool mirrored) {
        int32_t pos = -skip;  // the current code's first pixel within the block
        while (pos < count) {
            const unsigned c = *codes++;
            int32_t n;
            const uint8_t* w = codes;
            bool shared;
            if (c >= 0xC0) {  // transparent
                pos += static_cast<int32_t>(c & 0x3F) + 1;
                continue;
            }
            if (c < 0x80) {  // a run sharing one mask value
                n = static_cast<int32_t>(c) + 2;
                shared = true;
                codes += 1;
            } else {  // a mask value per pixel
                n = static_cast<int32_t>(c & 0x3F) + 1;
                shared = false;
                codes += n;
            }
            const uint8_t* s = colours;
            colours += 3 * n;
            // Cut to the block.
            const int32_t first = pos < 0 ? -pos : 0;
            const int32_t last = count - pos < n ? count - pos : n;
            if (first < last) {
                Put(t, pos + first, s + 3 * first, shared ? w : w + first, shared, last - first, mirrored);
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
            Row(t, codes, colours, block.skip, block.count, block.mirrored);
        }
    }
};

}  // namespace
}  // namespace platform::simd::detail
