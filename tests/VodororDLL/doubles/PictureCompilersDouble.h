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
    std::vector<ObjectPicture*> gamma;
    std::vector<CProgressDlg*> betaDialogs;   // given to each BetaAnim made
    std::vector<CProgressDlg*> gammaDialogs;  // given to each GammaAnim made
    std::vector<std::string> quickCompiled;   // paths given to QuickCompile3
    std::vector<std::string> compressed;      // paths given to CompressCompile
    DWORD quickSize = 0;                      // what QuickCompile3 answers
    DWORD compressedSize = 0;                 // what CompressCompile answers
};

// The calls since the test last reset it (RecordedCompilerCalls() = {}).
CompilerCalls& RecordedCompilerCalls();

}  // namespace doubles
