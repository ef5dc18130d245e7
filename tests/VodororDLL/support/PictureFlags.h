#pragma once
// Short names for the picture flags the picture tests make their targets and
// sources with.
#include <cstdint>

#include "VodororDLL/pictures/base/Picture.h"

namespace testing_pictures {

// True colour (3 bytes a pixel), and true colour without an alpha channel.
constexpr uint32_t k16M = Picture::kTrueColour;
constexpr uint32_t k16MOpaque = Picture::kTrueColour | Picture::kNoAlpha;

}  // namespace testing_pictures
