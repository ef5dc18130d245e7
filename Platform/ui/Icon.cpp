/*
 * Finds icons among a module's resources and turns their pixels into the form a window icon needs.
 * The handle that LoadIconA returns is the resource entry itself, so IconImage can cast it back
 * and read the bytes without a table of icons. IconImage checks the header and the size before it
 * touches a pixel, and returns an empty image when one of the checks fails.
 */
#include "Platform/ui/Icon.h"

#include <cstdint>
#include <cstdlib>

#include "Platform/kernel/Error.h"

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
    // An icon handle is its resource's entry, which stays distinct for the
    // life of the process.
    HRSRC resource = FindResourceA(instance, name, RT_GROUP_ICON);
    if (resource == nullptr) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return reinterpret_cast<HICON>(resource);
}

namespace platform::ui {

namespace {

constexpr std::size_t kHeaderSize = 40;
constexpr int kLargestSide = 256;

uint32_t Word32(const BYTE* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}
uint16_t Word16(const BYTE* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }

}  // namespace

WindowIcon IconImage(HICON icon) {
    WindowIcon image;
    auto resource = reinterpret_cast<HRSRC>(icon);
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, resource)));
    const std::size_t size = SizeofResource(nullptr, resource);
    // This also guards the header reads and the subtraction size - kHeaderSize below, which is
    // unsigned and would wrap around for a smaller resource.
    if (bytes == nullptr || size < kHeaderSize) return image;
    const auto width = static_cast<int32_t>(Word32(bytes + 4));
    const auto height = static_cast<int32_t>(Word32(bytes + 8));
    if (Word32(bytes) != kHeaderSize || Word16(bytes + 12) != 1 || Word16(bytes + 14) != 32 ||
        Word32(bytes + 16) != 0 || width < 1 || width > kLargestSide || height == 0 || height < -kLargestSide ||
        height > kLargestSide)
        return image;
    // The range check above has already bounded height, so abs cannot overflow.
    const int rows = std::abs(height);
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    if (size - kHeaderSize < stride * static_cast<std::size_t>(rows)) return image;
    image.width = width;
    image.height = rows;
    image.rgba.resize(stride * static_cast<std::size_t>(rows));
    // Copies row by row into top-down order: with height 3, output row 0 comes from stored row 2,
    // with height -3 from stored row 0. Each pixel swaps its blue and red bytes on the way.
    for (int y = 0; y < rows; ++y) {
        // A positive height keeps the rows bottom-up.
        const BYTE* from = bytes + kHeaderSize + stride * static_cast<std::size_t>(height > 0 ? rows - 1 - y : y);
        BYTE* to = image.rgba.data() + stride * static_cast<std::size_t>(y);
        for (int x = 0; x < width; ++x, from += 4, to += 4) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
            to[3] = from[3];
        }
    }
    return image;
}

}  // namespace platform::ui
