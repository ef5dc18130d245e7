#pragma once
// Font files the font tests pin their test faces to.

namespace testing_fonts {

constexpr const char* kSansFontFile = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

}  // namespace testing_fonts
