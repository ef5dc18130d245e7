#pragma once
// Functions on zero-terminated 8-bit strings: case-blind search, the accent-
// and case-blind comparison of list entries, heap copies, in-place byte
// replacement and trimming, and safe file names.
#include <array>
#include <string>
#include <string_view>

// ASCII letter case, the runtime's rule in the C locale: only 'A'..'Z' and
// 'a'..'z' change; bytes above 0x7F stay as they are.
constexpr char AsciiToUpper(char c) noexcept { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char AsciiToLower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// strstr with ASCII letters of either case matching: a pointer into text at
// the first match, or null.  A null or empty pattern matches at the start; a
// null text gives null.
char* stristr(const char* text, const char* pattern);

// Every byte mapped to itself except ASCII capitals to small letters and the
// accented Latin letters of Windows-1252 to their base letter ('a', 'c', 'e',
// 'i', 'n', 'o', 'u', 'y'; 0xDF to 's').
extern const std::array<unsigned char, 256> s_WYstrilexcmp_tab;

// Accent- and case-blind comparison: the difference of the first pair of
// mapped bytes that differ, or 0 when a's text ends first in equality.
int WYstrilexcmp(const char* a, const char* b);

// The text with C-style backslash escapes: \a \b \t \n \v \f \r for bytes
// 7 to 13, \" and \\ for the quote and the backslash, and three octal
// digits for the other bytes below 0x20 and for 0x80 to 0xA0.  Used where
// texts are written back as script or parameter source.
std::string CEscaped(std::string_view text);

// Gives target a new heap copy of source (allocated with new[]; an empty text
// for a null source) and returns it.  Unless keepOld is set, target's old text
// is freed with delete[] once the copy is made, so source may be target.
char* strNEWcpy(char*& target, const char* source, bool keepOld = false);

// In-place byte operations.  Each returns text; a null text gives null.
char* strREPLACE(char* text, const char* set, char ch);           // bytes in set become ch
char* strREPLACErange(char* text, char low, char high, char ch);  // bytes low..high (unsigned)
char* strMakeRemotePath(char* text);                              // '\' becomes '/'
char* strTRIM(char* text, char ch);                               // leading and trailing runs of ch
char* strLTRIM(char* text, char ch);
char* strRTRIM(char* text, char ch);

// A path as a lower-case name of safe characters, in place: letters, digits,
// '-', '.' and '\'.  A leading '.' becomes 'd', '/' becomes '\', the German
// umlauts and 0xDF lose their accent, every other byte becomes '-', and a
// leading '-' becomes 'm'.
char* strNormalizeFilepath(char* text);

// strNormalizeFilepath, then a single name: separators become '-', a leading
// '-' becomes 'm', a leading '.' 'd' and a trailing '.' '-'.
char* strNormalizeFilename(char* text);

class CString;

// The decimal text of n with its digits grouped by three: ',' between the
// groups, '.' when the engine's string language is German (2).  The sign
// stands in front of the digits: -1234567 is "-1,234,567".
CString ThousandsToCString(int n);
