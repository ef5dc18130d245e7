#pragma once
// The caption of a window, as text.
#include <string>

#include "Platform/ui/Window.h"

namespace testing_windows {

inline std::string WindowCaption(HWND window) {
    char text[256] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

}  // namespace testing_windows
