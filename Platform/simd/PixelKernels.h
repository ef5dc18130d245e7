#pragma once
// Byte and pixel loops that drawing code runs over whole rows: the weighted
// mix of two rows of bytes, the same for 24-bit pixels with one weight per
// pixel, the AND and OR of a row of bytes, the rows of a run-length sprite
// with per-pixel transparency drawn into 24-bit pixels, and many short
// stretches of 24-bit pixels mixed in one call.  Each has a
// scalar reference and vector versions for the instruction sets of the processor (SSSE3,
// AVX2, AVX-512 BW with VL on x86-64); the fastest one the processor has is chosen once, at the
// first call, and every version gives exactly the reference's bytes.
//
// The functions own nothing; callers pass rows they own.  They are safe to
// call from any thread.  UsePixelKernels (for the tests and benchmarks that
// compare the levels, Platform/testing/ScopedKernelLevels.h) swaps the versions for
// the whole process: use it while no other thread draws.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Platform/simd/InstructionSets.h"

namespace platform::simd {

// The levels this processor runs, kScalar first.
std::vector<Isa> SupportedIsas();

// The level the kernels run at now.
Isa ActiveIsa();

// t[i] = (s[i] (255 - w[i]) + t[i] w[i]) / 255, the quotient truncated:
// weight 0 takes the source byte, 255 keeps the target byte.  The rows must
// not overlap.
void MixBytes(uint8_t* t, const uint8_t* s, const uint8_t* w, size_t n);

// The same for n pixels of three bytes: pixel i's three bytes mix with the
// one weight w[i].
void MixPixels24(uint8_t* t, const uint8_t* s, const uint8_t* w, size_t n);

// The AND and the OR of n bytes (255 and 0 for none).
struct ByteSummary {
    uint8_t all;  // AND: 255 when every byte is 255
    uint8_t any;  // OR: 0 when every byte is 0
};
ByteSummary SummariseBytes(const uint8_t* bytes, size_t n);

// A block of rows of a run-length sprite whose pixels carry transparencies
// (0 opaque, 255 transparent), drawn into 24-bit pixels.  A row is a code
// stream and the colours (three bytes per pixel that is not transparent, in
// order).  Code c covers:
//   0x00-0x7F  c + 2 pixels sharing the transparency in the next byte;
//   0x80-0xBF  (c & 0x3F) + 1 pixels, each with its transparency in the
//              bytes that follow, one per pixel;
//   0xC0-0xFF  (c & 0x3F) + 1 transparent pixels (no colours).
// Pixels skip ... skip + count - 1 of each row are drawn, each target byte
// becoming (s (255 - w) + t w) / 255 as MixPixels24 computes it (so
// transparency 0 copies, 255 leaves the target alone).  The codes must cover
// at least skip + count pixels.  With `skips` and `counts` each row has its
// own stretch (several entries may name the same sprite row, for stretches
// of it that lie apart).
struct SpriteRows24 {
    uint8_t* const* targets;          // per row: the block's first target pixel (mirrored: its rightmost)
    const uint8_t* const* codes;      // per row: the first code
    const uint8_t* const* colours;    // per row: the first colour byte
    size_t rows;                      // a row with a null pointer is left out
    int32_t skip;                     // pixels of each row before the block
    int32_t count;                    // pixels of the block in each row
    bool mirrored;                    // the block is written leftwards from each target pointer
    const int32_t* skips = nullptr;   // per row, in place of `skip` when given
    const int32_t* counts = nullptr;  // per row, in place of `count` when given
};
void DrawSpriteRows24(const SpriteRows24& block);

// Stretches of 24-bit pixels, each mixed as MixPixels24 mixes a row:
// stretch i mixes counts[i] pixels at targets[i] with the colours at
// colours[i] by the weights at weights[i] (one per pixel).  Past its last
// pixel a stretch has spare[i] more pixels whose bytes the caller lets the
// kernel touch in all three (target, colours, weights): it may read them
// and write the target's back unchanged, so that the stretch's last pixels
// mix in one whole step.  A stretch with a null target is left out.
struct PixelStretches24 {
    uint8_t* const* targets;
    const uint8_t* const* colours;
    const uint8_t* const* weights;
    const int32_t* counts;
    const int32_t* spare;
    size_t stretches;
};
void MixPixelStretches24(const PixelStretches24& block);

// Runs the kernels at that level from now on.  Throws std::invalid_argument
// for a level the processor does not run.
void UsePixelKernels(Isa isa);

}  // namespace platform::simd
