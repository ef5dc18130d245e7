#pragma once
// Picture compilers that record what is handed to them, for the engine's
// tests.
#include <utility>
#include <vector>

#include "VodororDLL/runtime/PictureCompilers.h"

namespace doubles {

struct CompilerCalls {
    std::vector<std::pair<ObjectPicture*, unsigned long>> alpha;  // picture, weight
    std::vector<ObjectPicture*> beta;
    std::vector<ObjectPicture*> gamma;
};

// The calls since the last Clear.
CompilerCalls& RecordedCompilerCalls();

}  // namespace doubles
