#pragma once
// Picture compilers that record what is handed to them, for the engine's
// tests; they answer the sizes the test set.
#include <string>
#include <utility>
#include <vector>

#include "VodororDLL/compiler/ProgressDlg.h"
#include "VodororDLL/runtime/baseobjects/PictureCompilers.h"

namespace doubles {

struct CompilerCalls {
    std::vector<std::pair<ObjectPicture*, unsigned long>> alpha;  // picture, weight
    std::vector<CProgressDlg*> alphaDialogs;  // given to each AlphaAnim made
    std::vector<std::string> screenArchives;  // paths given to CompressCompile
    DWORD screenSize = 0;                     // what CompressCompile answers
};

// The calls since the test last reset it (RecordedCompilerCalls() = {}).
CompilerCalls& RecordedCompilerCalls();

}  // namespace doubles
