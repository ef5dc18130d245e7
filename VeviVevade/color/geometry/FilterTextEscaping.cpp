/*
 * Encodes text so that it can sit inside a key=value list, and decodes it again, one byte at a
 * time. Both directions collect into a std::string and share one notation, so a change to the code
 * format must be made in both.
 */
#include "VeviVevade/color/geometry/FilterTextEscaping.h"

#include <cstdio>
#include <string>

namespace {

bool NeedsEscape(unsigned char byte) {
    return byte < 32 || byte == '&' || byte == ',' || byte == '=' || byte == '\\';
}

int DigitValue(char c) { return c < 'a' ? c - '0' : c - 87; }

}  // namespace

WyString EscapeFilterText(const char* text) {
    if (text == nullptr) return WyString();
    std::string escaped;
    for (const char* p = text; *p != '\0'; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        if (!NeedsEscape(byte)) {
            escaped += *p;
            continue;
        }
        char code[4];
        std::snprintf(code, sizeof code, "\\%2x", byte);
        escaped += code;
    }
    return WyString(escaped.c_str(), static_cast<int>(escaped.size()));
}

WyString UnescapeFilterText(const char* text) {
    if (text == nullptr) return WyString();
    std::string plain;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p != '\\') {
            plain += *p;
            continue;
        }
        if (p[1] == '\0' || p[2] == '\0') break;  // an escape cut off by the end
        plain += static_cast<char>(static_cast<unsigned>(DigitValue(p[1]) * 16 + DigitValue(p[2])) & 0xFF);
        p += 2;
    }
    return WyString(plain.c_str(), static_cast<int>(plain.size()));
}
