#pragma once
// TIFF reading and writing for the image loader, over libtiff, entirely in
// memory.  Pixels cross as rows of blue, green, red (and alpha) bytes.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace platform::tiff {

// Whether the bytes start like a TIFF file ("II*\0" or "MM\0*").
bool LooksLikeTiff(std::span<const unsigned char> bytes);

// The first picture of the file, as rows from the bottom line up, 4 bytes
// per pixel (blue, green, red, alpha; alpha 255 where the file has none).
struct Decoded {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool hasAlpha = false;
    std::vector<unsigned char> bgra;  // width * 4 * height bytes
};

// Asked once the header is read and before anything is allocated for the
// picture: whether the caller takes a picture of that size (with its 4 bytes
// a pixel of staging here).  The caller keeps its own reason for a refusal.
using Admit = std::function<bool(std::uint32_t width, std::uint32_t height, bool hasAlpha)>;

enum class Outcome {
    kDecoded,
    kDamaged,         // damaged, or of a kind libtiff cannot convert
    kRefused,         // `admit` answered false
    kDataCannotHold,  // the strips' bytes cannot inflate to the declared pixels
};

// A header can declare far more pixels than its strips can hold: the bytes
// the file really holds for its strips or tiles (overlapping ones counted
// once) times the compression's best ratio must reach the decoded size, or
// nothing is allocated.  Decoding stops at the first damaged strip.
Outcome Decode(std::span<const unsigned char> file, const Admit& admit, Decoded& out);

// Writes a TIFF (deflate-compressed, RGB or RGB with unassociated alpha).
// `row(y, out)` fills the top-down line y with width * 3 (or 4 with alpha)
// bytes in the order red, green, blue (alpha).  False when libtiff fails.
bool Encode(std::uint32_t width, std::uint32_t height, bool alpha,
            const std::function<void(std::uint32_t, unsigned char*)>& row, std::vector<unsigned char>& out);

}  // namespace platform::tiff
