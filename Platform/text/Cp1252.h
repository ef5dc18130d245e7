#pragma once
// Text inside the system is 8-bit Windows-1252.  These convert at the edges
// (file names, window captions, the terminal) to and from Unicode: single
// characters, UTF-8 and UTF-16.
#include <string>
#include <string_view>

namespace platform {

// The code point of a Windows-1252 byte.  Every code point lies in the Basic
// Multilingual Plane.  The five unassigned bytes (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) stand for the C1 controls of the same number.
char32_t Cp1252ToCodePoint(unsigned char byte);

// The Windows-1252 byte of a code point, or -1 when the code page has none.
int Cp1252FromCodePoint(char32_t codePoint);

// Every Windows-1252 byte has a UTF-8 form.
std::string Cp1252ToUtf8(std::string_view text);

// Characters that Windows-1252 cannot hold, and malformed UTF-8 (a byte
// that starts no character, a character cut short, an overlong form, a
// surrogate, a code point beyond U+10FFFF), become '?'.
std::string Utf8ToCp1252(std::string_view text);

// The same conversion without loss: false at the first character that
// Windows-1252 cannot hold or the first malformed byte, with `problem` saying
// which ("the character U+03A9 has no Windows-1252 form", "byte 0xFF at
// offset 3 is not UTF-8"); `out` is then left alone.
bool Utf8ToCp1252Exactly(std::string_view text, std::string& out, std::string& problem);

// Text that may be UTF-8 or Windows-1252 (a script file, written by an
// editor in either) as Windows-1252: every well-formed UTF-8 character of
// two or three bytes that Windows-1252 has becomes its byte; every other
// byte stays as it is, taken as Windows-1252 (ASCII, a Windows-1252 letter,
// a UTF-8 character the code page lacks).  Windows-1252 text comes back
// unchanged but for byte runs that rarely stand side by side in it: a
// letter from 0xC2 to 0xEF ('Â' to 'ï') followed by one or two bytes from
// 0x80 to 0xBF ("Ã©").
std::string Utf8CharactersToCp1252(std::string_view text);

// Writes the text as UTF-16 into `out`, one unit per byte (every code point
// lies in the Basic Multilingual Plane), and a terminator after it: `out`
// must hold text.size() + 1 units.
void Cp1252ToUtf16(std::string_view text, unsigned short* out);

// 16-bit text (UTF-16), up to its terminator, as Windows-1252; null is the
// empty text.  Characters that Windows-1252 cannot hold, a surrogate pair
// among them, become one '?' each, and so does an unpaired surrogate.
std::string Utf16ToCp1252(const unsigned short* text);

// Letter case of Windows-1252 for comparisons of file names: ASCII letters and
// the accented Latin letters, both ways.
char Cp1252ToLower(char c);
bool Cp1252EqualNoCase(std::string_view a, std::string_view b);

}  // namespace platform
