#pragma once
// The decompression-bomb limit of the picture readers: the most pixels a
// picture may declare before anything is allocated for it.  A small file can
// declare a huge picture; every reader (the image loader's codecs, the DIB
// library's BMP reader) refuses one above this limit, whatever its data.
//
// The limit is a setting: the value "MaxPixels" (a dword, or a decimal
// text) of the key Software\Ozmar\QVImage, in the user's registry store
// first, then the machine's.  Missing, unreadable or 0: the default.
#include <cstdint>

namespace platform {

// 178,956,970 pixels: 512 MiB of 24-bit pixels, the size at which common
// photo tools stop a picture as a decompression bomb.
inline constexpr std::uint64_t kDefaultMaxPicturePixels = 178956970;

// The registry key and value of the setting.
inline constexpr const char* kPictureLimitKey = "Software\\Ozmar\\QVImage";
inline constexpr const char* kPictureLimitValue = "MaxPixels";

// The limit now in force (read from the settings at each call).
std::uint64_t MaxPicturePixels();

// Whether a picture of width x height pixels stays within the limit
// (worked out without overflow).
bool WithinPictureLimit(std::uint64_t width, std::uint64_t height);

}  // namespace platform
