/*
 * Turns PNG files and X window dumps into one packed BGR layout, so that pictures from either
 * source can be cropped, compared byte by byte and written back as PNG. The readers fill in the
 * size and pixels only once the input has passed their checks, so a refused input comes back as an
 * empty picture. Callers therefore test Empty() to notice a failure.
 */
#include "tests/support/Pictures.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace testsupport {

Picture Picture::Crop(int left, int top, int cropWidth, int cropHeight) const {
    Picture block;
    // The right and bottom edges are exclusive: in a picture 10 wide, left 8 with width 2 fits and
    // width 3 does not. A block that sticks out is refused whole, not clipped.
    if (left < 0 || top < 0 || cropWidth <= 0 || cropHeight <= 0 || left + cropWidth > width ||
        top + cropHeight > height) {
        return block;
    }
    block.width = cropWidth;
    block.height = cropHeight;
    block.bgr.resize(static_cast<size_t>(cropWidth) * cropHeight * 3);
    for (int y = 0; y < cropHeight; ++y) {
        // Rows are copied one by one because the source's next row starts a full picture width
        // further on, not a block width.
        std::memcpy(block.bgr.data() + static_cast<size_t>(y) * cropWidth * 3, At(left, top + y),
                    static_cast<size_t>(cropWidth) * 3);
    }
    return block;
}

Picture ReadPng(const std::string& path) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    Picture picture;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
    // The begin call filled in the file's own format. Replacing it makes libpng convert to BGR,
    // and it must happen before PNG_IMAGE_SIZE, which computes the buffer size from the format.
    image.format = PNG_FORMAT_BGR;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return picture;
    }
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.bgr = std::move(pixels);
    return picture;
}

bool WritePng(const std::string& path, const Picture& picture) {
    if (picture.Empty()) return false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_BGR;
    // The row stride of 0 tells libpng that rows are packed without padding, as bgr keeps them.
    return png_image_write_to_file(&image, path.c_str(), 0, picture.bgr.data(), 0, nullptr) != 0;
}

namespace {

// The fields of an X window dump's header, each a 32-bit big-endian word.
enum XwdField {
    kHeaderSize,
    kFileVersion,
    kPixmapFormat,
    kPixmapDepth,
    kPixmapWidth,
    kPixmapHeight,
    kXOffset,
    kByteOrder,
    kBitmapUnit,
    kBitmapBitOrder,
    kBitmapPad,
    kBitsPerPixel,
    kBytesPerLine,
    kVisualClass,
    kRedMask,
    kGreenMask,
    kBlueMask,
    kBitsPerRgb,
    kColormapEntries,
    kColorCount,
    // The header has 25 words, 100 bytes in all. The names above take their index from their
    // position, so their order must stay; words 20 to 24 are read but not used.
    kFieldCount = 25
};
constexpr uint32_t kZPixmap = 2;
constexpr size_t kColorEntryBytes = 12;

uint32_t BigEndianWord(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

// The channel of a pixel value under its mask, as 8 bits.
uint8_t Channel(uint32_t value, uint32_t mask) {
    // A zero mask has no lowest set bit, so the search below would never find one.
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) ++shift;
    const uint32_t bits = mask >> shift;
    const uint32_t channel = (value & mask) >> shift;
    // Other widths are scaled so that the full value gives 255: with a 10-bit mask, 1023 becomes
    // 255 and 512 becomes 127.
    return static_cast<uint8_t>(bits == 0xFF ? channel : channel * 255 / bits);
}

}  // namespace

Picture ReadXwd(const std::vector<uint8_t>& dump) {
    Picture picture;
    if (dump.size() < kFieldCount * 4) return picture;
    uint32_t field[kFieldCount];
    for (int i = 0; i < kFieldCount; ++i) field[i] = BigEndianWord(dump.data() + i * 4);
    const uint32_t bitsPerPixel = field[kBitsPerPixel];
    if (field[kFileVersion] != 7 || field[kPixmapFormat] != kZPixmap || (bitsPerPixel != 24 && bitsPerPixel != 32)) {
        return picture;
    }
    // The sizes come from the dump, so they are widened to 64 bits before the arithmetic below,
    // where 32-bit products could wrap.
    const uint64_t width = field[kPixmapWidth];
    const uint64_t height = field[kPixmapHeight];
    const uint64_t stride = field[kBytesPerLine];
    // The colour table lies between header and pixels: a header of 108 bytes with 256 entries puts
    // the pixels at 108 + 256 * 12 = 3180.
    const uint64_t pixelsAt = static_cast<uint64_t>(field[kHeaderSize]) + field[kColorCount] * kColorEntryBytes;
    // The order matters. The stride test, with a width above zero, rules out division by zero, and
    // the pixelsAt test keeps the subtraction from wrapping. Dividing the remaining bytes by the
    // stride shows whether all rows are present.
    if (width == 0 || height == 0 || width > 16384 || height > 16384 || stride < width * bitsPerPixel / 8 ||
        pixelsAt > dump.size() || (dump.size() - pixelsAt) / stride < height) {
        return picture;
    }
    const bool mostSignificantFirst = field[kByteOrder] == 1;
    const uint32_t bytesPerPixel = bitsPerPixel / 8;
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    picture.bgr.resize(width * height * 3);
    for (uint64_t y = 0; y < height; ++y) {
        const uint8_t* row = dump.data() + pixelsAt + y * stride;
        for (uint64_t x = 0; x < width; ++x) {
            const uint8_t* bytes = row + x * bytesPerPixel;
            uint32_t value = 0;
            for (uint32_t b = 0; b < bytesPerPixel; ++b) {
                // Bytes are taken most significant first in either order. The bytes 11 22 33 00 in
                // a dump with the least significant first give 0x00332211, and a red mask of
                // 0xFF0000 then yields 0x33.
                const uint32_t byte = mostSignificantFirst ? bytes[b] : bytes[bytesPerPixel - 1 - b];
                value = value << 8 | byte;
            }
            uint8_t* out = picture.bgr.data() + (y * width + x) * 3;
            out[0] = Channel(value, field[kBlueMask]);
            out[1] = Channel(value, field[kGreenMask]);
            out[2] = Channel(value, field[kRedMask]);
        }
    }
    return picture;
}

std::string Difference(const Picture& expected, const Picture& actual) {
    char line[200];
    // The loop below uses the expected size for both pictures, so unequal sizes must be turned
    // away first.
    if (expected.width != actual.width || expected.height != actual.height) {
        std::snprintf(line, sizeof line, "size %d x %d, expected %d x %d", actual.width, actual.height, expected.width,
                      expected.height);
        return line;
    }
    long differing = 0;
    int firstX = -1;
    int firstY = -1;
    for (int y = 0; y < expected.height; ++y) {
        for (int x = 0; x < expected.width; ++x) {
            if (std::memcmp(expected.At(x, y), actual.At(x, y), 3) == 0) continue;
            // The scan runs row by row from the top, so the position kept is the leftmost
            // differing pixel of the topmost differing row.
            if (differing++ == 0) {
                firstX = x;
                firstY = y;
            }
        }
    }
    if (differing == 0) return {};
    const uint8_t* e = expected.At(firstX, firstY);
    const uint8_t* a = actual.At(firstX, firstY);
    std::snprintf(line, sizeof line, "%ld pixels differ, the first at (%d, %d): BGR %d,%d,%d, expected %d,%d,%d",
                  differing, firstX, firstY, a[0], a[1], a[2], e[0], e[1], e[2]);
    return line;
}

void WriteForReview(const std::string& fileName, const Picture& picture) {
    const char* folder = std::getenv("OZMAR_WRITE_REVIEWED");
    if (folder == nullptr || folder[0] == '\0') return;
    std::filesystem::create_directories(folder);
    WritePng((std::filesystem::path(folder) / fileName).string(), picture);
}

}  // namespace testsupport
