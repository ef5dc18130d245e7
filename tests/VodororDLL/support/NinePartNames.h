#pragma once
// The picture names of a nine-part picture's parts in the nine-part tests,
// by grid index.

namespace testing_widgets {

constexpr const char* kNinePartNames[9] = {"p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8"};

}  // namespace testing_widgets
