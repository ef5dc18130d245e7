#pragma once
// Long texts spread over a numbered series of a page's text objects
// (prefix1, prefix2, ...), broken into lines that fit a width, with "..."
// ending the last line when the text does not fit.  Both engine libraries
// export SetMultiLineText under its plain name.
//
// Page thread only: both functions keep their state in function statics and
// are not re-entrant.
#include "Platform/mfc/String.h"

class Page;

// A tokenizer over the rest of a text: a non-null text replaces the rest.
// Answers the longest beginning of the rest without a delimiter; `found`
// (when not null) receives the character after it, 0 at the end of the rest,
// and the rest becomes what follows that character.
CString GetToken(const char* text, const char* delimiters, char* found);

// Fills the text objects prefix<first> to prefix<last> with the lines of
// text, each narrower than maxWidth pixels in its object's font.  1 when the
// text ended (or broke at a line feed) on the last line filled, 0 when it did
// not fit or first > last.
extern "C" int SetMultiLineText(const char* prefix, int first, int last, const char* text, int maxWidth, Page* page);
