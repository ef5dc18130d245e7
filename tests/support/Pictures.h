#pragma once
// Pictures that tests compare with reviewed images: 24-bit pixels (blue,
// green, red, rows top-down) as the window layer keeps them, read from and
// written to PNG files (the reviewed images) and read from the X window
// dumps that xwd writes (the end-to-end tests' screenshots).
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgr;  // 3 * width bytes a row, no padding

    bool Empty() const { return width <= 0 || height <= 0; }
    const uint8_t* At(int x, int y) const { return bgr.data() + (static_cast<size_t>(y) * width + x) * 3; }
    // The block of the given size at (left, top); empty when it does not fit.
    Picture Crop(int left, int top, int cropWidth, int cropHeight) const;
};

// Reads an 8-bit RGB or RGBA PNG file (alpha dropped); empty on failure.
Picture ReadPng(const std::string& path);
// Writes an opaque RGB PNG file; false on failure.
bool WritePng(const std::string& path, const Picture& picture);
// With OZMAR_WRITE_REVIEWED naming a folder, writes the picture there as a
// PNG file of the name (making the folder), for review; else nothing.
void WriteForReview(const std::string& fileName, const Picture& picture);

// Reads an X window dump (xwd's format 7: ZPixmap, 24 or 32 bits a pixel,
// either byte order); empty for anything else or a short dump.
Picture ReadXwd(const std::vector<uint8_t>& dump);

// Where two pictures differ: the number of differing pixels and the first of
// them ("" when they are equal; sizes that differ are reported as such).
std::string Difference(const Picture& expected, const Picture& actual);

}  // namespace testsupport
