#pragma once
// The character classes the text engine tells apart, on Windows-1252 bytes:
// blanks, control characters, ASCII letters and digits, and the code page's
// letters with their case.

namespace text_chars {

// Tab, line feed, vertical tab, form feed, carriage return and blank.
constexpr bool IsSpace(unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); }

// The C0 controls and DEL.
constexpr bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// '0' ... '9' and the ASCII letters; any other value (EOF too) is none.
constexpr bool IsAsciiDigit(int c) { return c >= '0' && c <= '9'; }
constexpr bool IsAsciiLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Windows-1252 letters by case; 0xDF (sharp s) has none.
constexpr bool IsUpper(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9F || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xDE);
}
constexpr bool IsLower(unsigned char c) {
    return (c >= 'a' && c <= 'z') || c == 0x9A || c == 0x9C || c == 0x9E || (c >= 0xE0 && c <= 0xF6) || c >= 0xF8;
}
constexpr bool IsAlpha(unsigned char c) { return IsUpper(c) || IsLower(c) || c == 0xDF; }
// The letters and the digits: the characters of a word.
constexpr bool IsAlnum(unsigned char c) { return IsAlpha(c) || IsAsciiDigit(c); }

// The other case of a letter; other characters stay.
constexpr unsigned char ToUpper(unsigned char c) {
    if (c == 0xFF) return 0x9F;
    if (c == 0x9A || c == 0x9C || c == 0x9E) return static_cast<unsigned char>(c - 0x10);
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<unsigned char>(c - 0x20);
    return c;
}
constexpr unsigned char ToLower(unsigned char c) {
    if (c == 0x9F) return 0xFF;
    if (c == 0x8A || c == 0x8C || c == 0x8E) return static_cast<unsigned char>(c + 0x10);
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<unsigned char>(c + 0x20);
    return c;
}

}  // namespace text_chars
