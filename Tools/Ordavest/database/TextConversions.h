#pragma once
// The conversions every interface method of the server uses between its
// BSTR arguments and 8-bit text (Windows-1252, the server's code page).
#include <array>
#include <string>
#include <string_view>

#include "Platform/com/Bstr.h"
#include "Sources/WyString.h"

// The 8-bit text of a WyString, for the calls that take C strings.
inline const char* Text(const WyString& text) { return static_cast<const char*>(text); }
// The BSTR's characters as 8-bit text; empty for a null BSTR.
WyString WyStringFromBSTR(BSTR text);
// The same as a std::string: the text up to the first zero character.
std::string TextFromBSTR(BSTR text);
// A name a client passed (table, field, index or database): its characters
// as 8-bit text.  False, with the name empty, when a zero character stands
// within the BSTR's length: the 8-bit text would end there and name
// something else.
bool NameFromBSTR(BSTR text, WyString& name);
// The four column names of an index as NameFromBSTR takes each; false when
// one of them is refused.
bool IndexNamesFromBSTRs(BSTR first, BSTR second, BSTR third, BSTR fourth, std::array<std::string, 4>& names);
// The same, then frees the BSTR and sets it to null.
WyString WyStringFromBSTRAndFree(BSTR& text);
// A heap copy of an 8-bit text for the caller to delete[]; null stays null.
char* DuplicateText(const char* text);
// A new BSTR with the GUID's braced upper-case text (38 characters); null
// when no memory can be had.
BSTR BSTRFromGuid(const GUID& guid);

// A BSTR of an 8-bit text for the length of one call, freed with the object.
using ScopedBstr = platform::com::ScopedBstr;
