#pragma once
// 16-bit little-endian values as archive bytes.
#include <initializer_list>
#include <string>

#include "tests/support/ArchiveBytes.h"

namespace testing_int16 {

inline std::string Int16s(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += testsupport::Bytes({v & 0xFF, (v >> 8) & 0xFF});
    return out;
}

}  // namespace testing_int16
