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
    std::vector<ObjectPicture*> beta;
    std::vector<CProgressDlg*> betaDialogs;   // given to each BetaAnim made
    std::vector<std::string> quickCompiled;   // paths given to QuickCompile3
    DWORD quickSize = 0;                      // what QuickCompile3 answers
};

// The calls since the test last reset it (RecordedCompilerCalls() = {}).
CompilerCalls& RecordedCompilerCalls();

}  // namespace doubles

namespace doubles {

// The geometry-cache calls of the BetaAnims: "QuickCompile <path>" and
// "QuickCompile1 <path>" with the number of pictures the BetaAnim held
// ("... 3 pictures"), since the test last cleared it.
std::vector<std::string>& RecordedCacheCalls();

}  // namespace doubles
