#pragma once
// Wide text with a terminator, for the COM calls of the tests: ASCII in, one
// unit per character.
#include <string_view>
#include <vector>

#include "Platform/com/Unknown.h"

namespace comtest {

inline std::vector<OLECHAR> Wide(std::string_view text) {
    std::vector<OLECHAR> wide(text.begin(), text.end());
    wide.push_back(0);
    return wide;
}

}  // namespace comtest
