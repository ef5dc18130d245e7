#pragma once
// The escaping of free text inside parameter text, shared by the text
// filter and its settings page: every byte below 32 and every "&", ",", "="
// and "\" becomes "\" and the byte as "%2x" (two lower-case hex places, a
// blank for a leading zero), so that key search and the comma split are
// never misled by the text.  Exported by the filter server.
#include "Sources/WyString.h"

// The escaped copy of the text (empty for null).  Bytes of 128 and above
// pass unchanged.
WyString EscapeFilterText(const char* text);
// The inverse: "\" and the two characters after it become the byte
// (value(h) * 16 + value(l)) mod 256, value(c) being c - '0' below 'a' and
// c - 87 from 'a' on (so the blank of a one-digit code reads as 0).  An
// escape cut off by the text's end is dropped.
WyString UnescapeFilterText(const char* text);
