#pragma once
// Text inside the system is 8-bit Windows-1252.  These convert at the edges
// (file names, window captions, the terminal) to and from UTF-8.
#include <string>
#include <string_view>

namespace platform {

// Every Windows-1252 byte has a UTF-8 form; the five unassigned bytes
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) pass through as the C1 controls of the same number.
std::string Cp1252ToUtf8(std::string_view text);

// Characters that Windows-1252 cannot hold, and malformed UTF-8, become '?'.
std::string Utf8ToCp1252(std::string_view text);

// Letter case of Windows-1252 for comparisons of file names: ASCII letters and
// the accented Latin letters, both ways.
char Cp1252ToLower(char c);
bool Cp1252EqualNoCase(std::string_view a, std::string_view b);

}  // namespace platform
