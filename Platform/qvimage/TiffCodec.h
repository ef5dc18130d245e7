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
// Refused (false) when the picture would take more than maxBytes, or the
// file is damaged or of a kind libtiff cannot convert.
struct Decoded {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool hasAlpha = false;
    std::vector<unsigned char> bgra;  // width * 4 * height bytes
};
bool Decode(std::span<const unsigned char> file, std::uint64_t maxBytes, Decoded& out);

// Writes a TIFF (deflate-compressed, RGB or RGB with unassociated alpha).
// `row(y, out)` fills the top-down line y with width * 3 (or 4 with alpha)
// bytes in the order red, green, blue (alpha).  False when libtiff fails.
bool Encode(std::uint32_t width, std::uint32_t height, bool alpha,
            const std::function<void(std::uint32_t, unsigned char*)>& row, std::vector<unsigned char>& out);

}  // namespace platform::tiff
