#pragma once
// Positions for path tests: fixed coordinates, or free ones (kFree) the
// path leaves as they are.
#include <cstdint>

#include "VodororDLL/runtime/values/ScriptPositions.h"
#include "VodororDLL/runtime/values/ScriptValues.h"

namespace testing_positions {

constexpr int32_t kFree = Position::kFreeCoordinate;

// A new absolute position at (x, y); a kFree coordinate is left free.
inline Position* PositionAt(int x, int y) {
    using K = Position::AbsRel;
    return new Position(new Value(x == kFree ? 0 : x), new Value(y == kFree ? 0 : y),
                        x == kFree ? K::kFree : K::kAbsolute, y == kFree ? K::kFree : K::kAbsolute);
}

}  // namespace testing_positions
