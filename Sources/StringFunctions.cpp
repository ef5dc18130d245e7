/*
 * Implements the string helpers on zero-terminated bytes. The replacing functions and the file
 * name functions run on MapEach, which rewrites a text byte by byte; the trims shorten it. None of
 * these in-place edits lengthens the text, so the caller's buffer is always large enough. The list
 * comparison looks each byte up in a table built by MakeLexTable, and strNormalizeFilename builds
 * on strNormalizeFilepath. Only strNEWcpy and CEscaped produce new storage.
 */
#include "Sources/StringFunctions.h"

#include <cstring>

namespace {

// True when c occurs in the zero-terminated set (the terminator is not
// part of the set).
bool InSet(const char* set, char c) { return c != '\0' && std::strchr(set, c) != nullptr; }

char* MapEach(char* text, auto map) {
    if (!text) return nullptr;
    // The terminator is never passed to map. If map returns '\0' for a byte, the loop still goes
    // on, but readers see the text end there.
    for (char* p = text; *p; ++p) *p = map(*p);
    return text;
}

constexpr std::array<unsigned char, 256> MakeLexTable() {
    std::array<unsigned char, 256> tab{};
    for (int i = 0; i < 256; ++i) tab[i] = static_cast<unsigned char>(i);
    for (int c = 'A'; c <= 'Z'; ++c) tab[c] = static_cast<unsigned char>(c - 'A' + 'a');
    // Capital and small forms lie 0x20 apart from 0xC0 on.
    const auto fold = [&tab](int first, int last, char base) {
        // Sets a capital and its small form together: for 0xC4 it also sets 0xE4, both to 'a'.
        for (int c = first; c <= last; ++c) tab[c] = tab[c + 0x20] = static_cast<unsigned char>(base);
    };
    fold(0xC0, 0xC6, 'a');
    fold(0xC7, 0xC7, 'c');
    fold(0xC8, 0xCB, 'e');
    fold(0xCC, 0xCF, 'i');
    fold(0xD1, 0xD1, 'n');
    fold(0xD2, 0xD6, 'o');
    fold(0xD8, 0xD8, 'o');
    fold(0xD9, 0xDC, 'u');
    fold(0xDD, 0xDD, 'y');
    // 0xFF and 0xDF are set singly because they lie 0x20 apart without being a pair of cases.
    tab[0xFF] = 'y';
    tab[0xDF] = 's';
    return tab;
}

// Bytes that a file name does not keep: controls, space and punctuation,
// except '-', '.', '/' and '\', and everything above 0x7A.
constexpr bool IsUnsafeInFileName(unsigned char b) {
    return (b >= 0x01 && b <= 0x2C) || (b >= 0x3A && b <= 0x40) || b == 0x5B || (b >= 0x5D && b <= 0x60) || b >= 0x7B;
}

}  // namespace

const std::array<unsigned char, 256> s_WYstrilexcmp_tab = MakeLexTable();

char* stristr(const char* text, const char* pattern) {
    if (!text) return nullptr;
    if (!pattern) pattern = "";
    for (const char* start = text;; ++start) {
        const char* t = start;
        const char* p = pattern;
        while (*p && AsciiToUpper(*t) == AsciiToUpper(*p)) {
            ++t;
            ++p;
        }
        // Tested before the end of the text, so that a match reaching the last byte counts and an
        // empty pattern matches an empty text.
        if (!*p) return const_cast<char*>(start);
        if (!*start) return nullptr;
    }
}

int WYstrilexcmp(const char* a, const char* b) {
    const auto* pa = reinterpret_cast<const unsigned char*>(a);
    const auto* pb = reinterpret_cast<const unsigned char*>(b);
    for (;; ++pa, ++pb) {
        // The bytes are read as unsigned, as a negative index would leave the table. Only 0 maps
        // to 0, so ca == 0 means the end. "arg" against "ARM" gives 'g' - 'm' = -6. Neither text
        // may be null.
        const int ca = s_WYstrilexcmp_tab[*pa];
        const int cb = s_WYstrilexcmp_tab[*pb];
        if (ca != cb || ca == 0) return ca - cb;
    }
}

char* strNEWcpy(char*& target, const char* source, bool keepOld) {
    const std::size_t length = source ? std::strlen(source) : 0;
    char* copy = new char[length + 1];
    if (length) std::memcpy(copy, source, length);
    copy[length] = '\0';
    // The old text must come from new[] or be null. Pass keepOld for a pointer that is not yet set
    // or whose text has another owner.
    if (!keepOld) delete[] target;
    target = copy;
    return copy;
}

char* strREPLACE(char* text, const char* set, char ch) {
    if (!set) return text;
    return MapEach(text, [set, ch](char c) { return InSet(set, c) ? ch : c; });
}

char* strREPLACErange(char* text, char low, char high, char ch) {
    const auto lo = static_cast<unsigned char>(low);
    const auto hi = static_cast<unsigned char>(high);
    return MapEach(text, [lo, hi, ch](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b >= lo && b <= hi ? ch : c;
    });
}

char* strMakeRemotePath(char* text) { return strREPLACE(text, "\\", '/'); }

char* strTRIM(char* text, char ch) { return strLTRIM(strRTRIM(text, ch), ch); }

char* strLTRIM(char* text, char ch) {
    // A ch of '\0' would let the loop below run past the terminator.
    if (!text || ch == '\0') return text;
    std::size_t skip = 0;
    while (text[skip] == ch) ++skip;
    // The ranges overlap, hence memmove; the 1 takes the terminator along.
    if (skip) std::memmove(text, text + skip, std::strlen(text + skip) + 1);
    return text;
}

char* strRTRIM(char* text, char ch) {
    if (!text || ch == '\0') return text;
    char* end = text + std::strlen(text);
    while (end > text && end[-1] == ch) --end;
    *end = '\0';
    return text;
}

char* strNormalizeFilepath(char* text) {
    if (!text) return nullptr;
    if (text[0] == '.') text[0] = 'd';
    MapEach(text, [](char c) {
        switch (static_cast<unsigned char>(c)) {
            case '/': return '\\';
            case 0xE4:
            case 0xC4: return 'a';
            case 0xF6:
            case 0xD6: return 'o';
            case 0xFC:
            case 0xDC: return 'u';
            case 0xDF: return 's';
            default: break;
        }
        // Reached only by bytes the switch leaves, so the umlauts become letters before the range
        // above 0x7A turns to '-'.
        return IsUnsafeInFileName(static_cast<unsigned char>(c)) ? '-' : AsciiToLower(c);
    });
    // Must follow the mapping, which can itself create the '-': " A/b" becomes "-a\b" and then
    // "ma\b".
    if (text[0] == '-') text[0] = 'm';
    return text;
}

char* strNormalizeFilename(char* text) {
    if (!strNormalizeFilepath(text)) return nullptr;
    strREPLACE(text, "\\/", '-');
    // Needed again, since a leading separator has only now become '-': "/a." goes through "\a."
    // and "-a." to "ma.", and the last step gives "ma-".
    if (text[0] == '-') text[0] = 'm';
    if (text[0] == '.') text[0] = 'd';
    const std::size_t length = std::strlen(text);
    if (length && text[length - 1] == '.') text[length - 1] = '-';
    return text;
}

std::string CEscaped(std::string_view text) {
    static constexpr char kLetters[] = "abtnvfr";  // bytes 7 to 13
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 7 && byte <= 13) {
            out += '\\';
            out += kLetters[byte - 7];
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || (byte >= 0x80 && byte <= 0xA0)) {
            out += '\\';
            // Always three digits, so a digit that follows in the text is not read as part of the
            // escape: 0x85 gives \205.
            out += static_cast<char>('0' + (byte >> 6));
            out += static_cast<char>('0' + ((byte >> 3) & 7));
            out += static_cast<char>('0' + (byte & 7));
        } else {
            out += c;
        }
    }
    return out;
}
