#pragma once
// Ini files read and written with the Windows profile functions.
//
// Sections and keys are found without regard to letter case; the first
// matching section, and in it the first matching key, wins.  Lines starting
// with ';' are comments; every line the functions do not change (comments,
// blank lines, lines they do not understand) is written back as it was.
// Values are read without their surrounding blanks and without one pair of
// matching surrounding quotes (" or ').  The bytes are Windows-1252 text and
// are not converted.  New lines end in "\r\n".  A file name without folder is
// taken from the current directory.
#include "Platform/win32/WinTypes.h"

// Copies the value into the buffer, or the default when the file, section or
// key is missing (null default: "", trailing blanks of the default removed).
// A null section lists the section names, a null key the keys of the section:
// each name is followed by a zero, and the list by one more.  Answers the
// number of characters copied without the final zero; when the buffer is too
// small the text is cut and the answer is size - 1 (size - 2 for a list,
// whose last name is cut and ends in two zeros).
DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue,
                               char* buffer, DWORD size, const char* fileName);

// The value as a decimal number (a leading sign and a "0x" prefix for hex
// are understood; reading stops at the first other character, so "12ab" is
// 12 and "ab" is 0); the default when the value is missing or empty.
UINT GetPrivateProfileIntA(const char* section, const char* key, int defaultValue,
                           const char* fileName);

// Sets the key to the value, adding the section at the end of the file and
// the key at the end of its section when they are missing.  A null value
// deletes the key, a null key deletes the whole section; all three null
// only flush (nothing is cached) and answer TRUE.  The file is created (mode
// 0644) when missing, its folder is not.  Section and key names are written
// without surrounding blanks.  FALSE with the last error when the file
// cannot be written, or with ERROR_INVALID_PARAMETER when a name or value
// holds a line break, or a key holds '=' or starts with '[' or ';' (they
// would not read back as written).
BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* fileName);
