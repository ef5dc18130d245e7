#pragma once
// The codes of a run-length sprite row whose pixels carry transparencies
// (the rows DrawSpriteRows24 draws; PixelKernels.h gives the format): one
// reader, which the kernels' row walk at every level and the engine's
// bookkeeping of which pixels a sprite draws and hides both use.  Everything
// here has internal linkage, so a copy compiled for one instruction set never
// stands in for another's.  Owns nothing; safe from any thread.
#include <cstdint>

namespace platform::simd {
namespace {

// One code: `pixels` pixels, transparent (no weights, no colours), sharing
// the one weight at `weights`, or each with its own weight from `weights` on.
struct SpriteCode {
    enum Kind : uint8_t { kTransparent, kShared, kOwn };
    Kind kind;
    int32_t pixels;
    const uint8_t* weights;
};

// Reads the code at `codes`; returns where the next one starts.
[[gnu::always_inline]] inline const uint8_t* ReadSpriteCode(const uint8_t* codes, SpriteCode& code) {
    const unsigned c = *codes++;
    if (c >= 0xC0) {
        code = {SpriteCode::kTransparent, static_cast<int32_t>(c & 0x3F) + 1, nullptr};
        return codes;
    }
    if (c >= 0x80) {
        code = {SpriteCode::kOwn, static_cast<int32_t>(c & 0x3F) + 1, codes};
        return codes + code.pixels;
    }
    code = {SpriteCode::kShared, static_cast<int32_t>(c) + 2, codes};
    return codes + 1;
}

// The colour bytes the code at `codes` takes (none for transparent pixels),
// read without moving on.
[[gnu::always_inline]] inline int32_t SpriteCodeColourBytes(const uint8_t* codes) {
    const unsigned c = *codes;
    return c < 0x80 ? 3 * static_cast<int32_t>(c + 2) : c < 0xC0 ? 3 * static_cast<int32_t>((c & 0x3F) + 1) : 0;
}

}  // namespace
}  // namespace platform::simd
