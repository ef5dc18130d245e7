/*
 * Turns one backslash escape of a script into its character; length counts the backslash too.
 */
#include "VodororDLL/compiler/PageScriptParsers.h"

char ScriptEscape(const char* text, int length) {
    // text[0] is the backslash.
    if (length < 2) return '\\';
    const char c = text[1];
    if (c >= '0' && c <= '9') {
        // Every digit counts with its own value, in base 8 ("\9" is 9).
        unsigned value = 0;
        // "\101" gives 1*64 + 0*8 + 1 = 65, 'A'. The characters are not checked, so the caller
        // must pass digits only.
        for (int i = 1; i < length; ++i) value = value * 8 + static_cast<unsigned>(text[i] - '0');
        return static_cast<char>(value & 0xFF);
    }
    if (c == 'x') {
        unsigned value = 0;
        for (int i = 2; i < length; ++i) {
            const char h = text[i];
            const unsigned digit = h <= '9' ? static_cast<unsigned>(h - '0')
                                   : h <= 'F' ? static_cast<unsigned>(h - 'A' + 10)
                                              : static_cast<unsigned>(h - 'a' + 10);
            value = value * 16 + digit;
        }
        // Only the low byte remains: "\x1FF" gives 0xFF, and "\x" without digits gives 0.
        return static_cast<char>(value);
    }
    switch (c) {
        case 'a': return 7;
        case 'b': return 8;
        case 'f': return 12;
        case 'n': return 10;
        case 'r': return 13;
        case 't': return 9;
        case 'v': return 11;
        // Any other character stands for itself, such as a quote or a second backslash.
        default: return c;
    }
}
