#pragma once
// A WyString's characters as a std::string.
#include <string>

#include "Sources/WyString.h"

namespace testing_wystrings {

inline std::string WyText(const WyString& s) { return std::string(static_cast<const char*>(s), s.GetLength()); }

}  // namespace testing_wystrings
