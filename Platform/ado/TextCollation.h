#pragma once
// The order of text in the database: en-US without regard to case (ICU,
// secondary strength: accents count, case does not).  Every text column of
// the layer's tables names this collation, so a program that does not
// register it cannot read that order wrongly: its statements fail.
#include <string_view>

namespace platform::ado {

// The collation's name in the database schema.
inline constexpr const char* kTextCollation = "ADOTEXT";

// Negative, 0 or positive as Windows-1252 text `a` sorts before, with or
// after `b`.
int CompareTextNoCase(std::string_view a, std::string_view b);
// The same for UTF-8 text (the form in the file).
int CompareUtf8NoCase(std::string_view a, std::string_view b);

}  // namespace platform::ado
