#pragma once
// WyString meeting MFC: concatenation with a CString in both orders,
// appending a CString, and the string in MFC archives in the length-prefixed
// form of CString.  Companions of WyString (Sources/WyString.h), kept apart
// so that only the code that meets MFC strings and archives includes them.
// Thread rules of WyString and CArchive.
#include <cstdint>

#include "Platform/mfc/String.h"
#include "Sources/WyString.h"

class CArchive;

// One new block of the summed length; a CString counts with its stored
// length (NULs included).
WyString operator+(const WyString& a, const CString& b);
WyString operator+(const CString& a, const WyString& b);
// Appends the CString's characters: in place when the block is the string's
// own and has room, else into a new block; nothing for an empty operand.
const WyString& operator+=(WyString& text, const CString& tail);

// Writes the string: one byte below 255; 0xFF and a 16-bit length below
// 0xFFFE; 0xFF, 0xFFFF and a 32-bit length; then the characters, no
// terminator.
CArchive& operator<<(CArchive& ar, const WyString& text);
// Reads that form, and the form of a 16-bit-character build (the escape
// 0xFF 0xFFFE, a second length prefix and UTF-16 characters, converted to
// Windows-1252 up to the first NUL).  The characters are read in pieces, so
// nothing is allocated ahead of the data.  A length of 2^31 or more (2^30
// or more for 16-bit characters) and data cut short throw the archive
// exception endOfFile; the string is then empty.
CArchive& operator>>(CArchive& ar, WyString& text);
// One length prefix; the 16-bit-character escape answers 0xFFFFFFFF.
std::uint32_t ReadArchiveStringLength(CArchive& ar);
