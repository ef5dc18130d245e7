#pragma once
// The identity transform of GetGlyphOutline, for the glyph tests.
#include "Platform/gdi/Text.h"

namespace gditest {

constexpr MAT2 kIdentity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};

}  // namespace gditest
