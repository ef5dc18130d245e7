#pragma once
// The archive bytes of a CObString stored after the first one: a class
// reference by index, then the text.
#include <string>

#include "tests/support/ArchiveBytes.h"

namespace testing_cobstrings {

inline std::string NextCObString(int index, const std::string& text) {
    return testsupport::Bytes({index, 0x80, static_cast<int>(text.size())}) + text;
}

}  // namespace testing_cobstrings
