#pragma once
// Telling the names that page events and page objects carry apart: a plain
// comparison of the texts, letter case counting.
#include <cstring>

namespace page_names {

// Whether name is the text.
inline bool Is(const char* name, const char* text) { return std::strcmp(name, text) == 0; }

}  // namespace page_names
