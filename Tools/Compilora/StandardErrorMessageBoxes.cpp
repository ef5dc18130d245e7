/*
 * Trims the text's trailing newlines down to one, converts it from code page 1252 to UTF-8 and
 * answers without waiting for input.
 */
#include "Tools/Compilora/StandardErrorMessageBoxes.h"

#include <cstdio>
#include <string>

#include "Platform/text/Cp1252.h"

int StandardErrorMessageBoxes::Show(HWND /*owner*/, const char* text, const char* /*caption*/, UINT type) {
    std::string line = text;
    while (!line.empty() && line.back() == '\n') line.pop_back();
    line += '\n';
    std::fputs(platform::Cp1252ToUtf8(line).c_str(), stderr);
    std::fflush(stderr);
    return platform::MessageBoxDefaultButton(type);
}
