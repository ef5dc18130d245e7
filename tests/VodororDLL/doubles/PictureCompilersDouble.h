#pragma once
// Picture compilers that record what is handed to them, for the engine's
// tests; they answer the sizes the test set.
#include <string>
#include <vector>

#include "VodororDLL/compiler/ProgressDlg.h"
#include "VodororDLL/runtime/baseobjects/PictureCompilers.h"

namespace doubles {

struct CompilerCalls {
    std::vector<ObjectPicture*> beta;
    std::vector<CProgressDlg*> betaDialogs;   // given to each BetaAnim made
    std::vector<std::string> quickCompiled;   // paths given to QuickCompile3
    DWORD quickSize = 0;                      // what QuickCompile3 answers
};

// The calls since the test last reset it (RecordedCompilerCalls() = {}).
CompilerCalls& RecordedCompilerCalls();

}  // namespace doubles
