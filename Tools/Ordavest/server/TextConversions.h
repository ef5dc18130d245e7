#pragma once
// The conversions every interface method of the server uses between its
// BSTR arguments and 8-bit text (Windows-1252, the server's code page).
#include "Platform/com/Bstr.h"
#include "Sources/WyString.h"

// The BSTR's characters as 8-bit text; empty for a null BSTR.
WyString WyStringFromBSTR(BSTR text);
// The same, then frees the BSTR and sets it to null.
WyString WyStringFromBSTRAndFree(BSTR& text);
// A heap copy of an 8-bit text for the caller to delete[]; null stays null.
char* DuplicateText(const char* text);
// A new BSTR with the GUID's braced upper-case text (38 characters); null
// when no memory can be had.
BSTR BSTRFromGuid(const GUID& guid);
