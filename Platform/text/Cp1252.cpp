#include "Platform/text/Cp1252.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <utility>

namespace platform {
namespace {

// Code points of the bytes 0x80..0x9F; the unassigned ones map to themselves.
constexpr char32_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The UTF-8 form of a code point of the Basic Multilingual Plane (one to
// three bytes), which every Windows-1252 character is.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The character of well-formed UTF-8 at `at`: its length (1 to 4) with its
// code point in `cp`, or 0 when the bytes there are malformed: no lead byte,
// a character cut short, an overlong form, a surrogate or a code point
// beyond U+10FFFF.
size_t DecodeUtf8(std::string_view text, size_t at, char32_t& cp) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    size_t length = 0;
    char32_t smallest = 0;  // below it the form is overlong
    if (lead < 0x80) {
        cp = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        cp = lead & 0x1F;
        length = 2;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        cp = lead & 0x0F;
        length = 3;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        cp = lead & 0x07;
        length = 4;
        smallest = 0x10000;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        const unsigned char c = static_cast<unsigned char>(text[at + k]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < smallest || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return 0;
    return length;
}

// The byte of a code point, or '?' when Windows-1252 has none.
char ByteOrQuestionMark(char32_t cp) {
    const int byte = Cp1252FromCodePoint(cp);
    return byte < 0 ? '?' : static_cast<char>(byte);
}

}  // namespace

char32_t Cp1252ToCodePoint(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0) return kHigh[byte - 0x80];
    return byte;
}

int Cp1252FromCodePoint(char32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return static_cast<int>(codePoint);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == codePoint) return 0x80 + i;
    return -1;
}

std::string Cp1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char b : text) AppendUtf8(out, Cp1252ToCodePoint(b));
    return out;
}

std::string Utf8ToCp1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const size_t length = DecodeUtf8(text, i, cp);
        out += length == 0 ? '?' : ByteOrQuestionMark(cp);
        i += length == 0 ? 1 : length;
    }
    return out;
}

bool Utf8ToCp1252Exactly(std::string_view text, std::string& out, std::string& problem) {
    std::string converted;
    converted.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const size_t length = DecodeUtf8(text, i, cp);
        char what[80];
        if (length == 0) {
            std::snprintf(what, sizeof what, "byte 0x%02X at offset %zu is not UTF-8",
                          static_cast<unsigned>(static_cast<unsigned char>(text[i])), i);
            problem = what;
            return false;
        }
        const int byte = Cp1252FromCodePoint(cp);
        if (byte < 0) {
            std::snprintf(what, sizeof what, "the character U+%04X has no Windows-1252 form",
                          static_cast<unsigned>(cp));
            problem = what;
            return false;
        }
        converted += static_cast<char>(byte);
        i += length;
    }
    out = std::move(converted);
    return true;
}

std::string Utf8CharactersToCp1252(std::string_view text) {
    // Never longer than the text: written over a copy of it.
    std::string out(text);
    size_t to = 0;
    for (size_t from = 0; from < text.size(); ++to) {
        char32_t cp = 0;
        const size_t length = DecodeUtf8(text, from, cp);
        const int byte = length > 1 ? Cp1252FromCodePoint(cp) : -1;
        out[to] = byte < 0 ? text[from] : static_cast<char>(byte);
        from += byte < 0 ? 1 : length;
    }
    out.resize(to);
    return out;
}

void Cp1252ToUtf16(std::string_view text, unsigned short* out) {
    for (const char c : text) *out++ = static_cast<unsigned short>(Cp1252ToCodePoint(static_cast<unsigned char>(c)));
    *out = 0;
}

std::string Utf16ToCp1252(const unsigned short* text) {
    if (!text) return {};
    // An ASCII start (what names, field lists and parameter texts mostly
    // are, whole) is copied in one go; the rest character by character.
    std::size_t ascii = 0;
    while (text[ascii] != 0 && text[ascii] < 0x80) ++ascii;
    std::string out(ascii, '\0');
    for (std::size_t i = 0; i < ascii; ++i) out[i] = static_cast<char>(text[i]);
    for (const unsigned short* p = text + ascii; *p; ++p) {
        const char32_t unit = *p;
        if (unit >= 0xD800 && unit < 0xE000) {
            // A surrogate: a pair stands for a character beyond the Basic
            // Multilingual Plane, which Windows-1252 lacks like a lone one.
            if (unit < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) ++p;
            out += '?';
            continue;
        }
        out += ByteOrQuestionMark(unit);
    }
    return out;
}

char Cp1252ToLower(char c) {
    unsigned char b = static_cast<unsigned char>(c);
    if (b >= 'A' && b <= 'Z') return static_cast<char>(b + 32);
    if (b >= 0xC0 && b <= 0xDE && b != 0xD7) return static_cast<char>(b + 32);
    switch (b) {
        case 0x8A: return static_cast<char>(0x9A);
        case 0x8C: return static_cast<char>(0x9C);
        case 0x8E: return static_cast<char>(0x9E);
        case 0x9F: return static_cast<char>(0xFF);
        default: return c;
    }
}

bool Cp1252EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Cp1252ToLower(a[i]) != Cp1252ToLower(b[i])) return false;
    return true;
}

}  // namespace platform
