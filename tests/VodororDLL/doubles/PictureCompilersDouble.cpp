#include "tests/VodororDLL/doubles/PictureCompilersDouble.h"

namespace doubles {

CompilerCalls& RecordedCompilerCalls() {
    static CompilerCalls calls;
    return calls;
}

}  // namespace doubles

BetaAnim::BetaAnim(CProgressDlg* progress) { doubles::RecordedCompilerCalls().betaDialogs.push_back(progress); }

void BetaAnim::AddPicture(ObjectPicture* picture) { doubles::RecordedCompilerCalls().beta.push_back(picture); }

DWORD BetaAnim::QuickCompile3(const char* path) {
    doubles::RecordedCompilerCalls().quickCompiled.emplace_back(path);
    return doubles::RecordedCompilerCalls().quickSize;
}
