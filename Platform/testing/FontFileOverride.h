#pragma once
// Font files that tests pin: every font of a face name loads the given file,
// whatever its weight and style, so that a test sees the pixels of one exact
// file.  Reaches the text layer through its font file seam
// (Platform/gdi/Text.h).
#include <string>

namespace platform {

// Makes every font of the face name (compared without regard to case) load
// the given font file; an empty path removes the override.  Fonts already
// loaded keep their file.
void SetFontFileOverride(const std::string& faceName, const std::string& path);

}  // namespace platform
