#include "tests/VodororDLL/doubles/PictureCompilersDouble.h"

namespace doubles {

CompilerCalls& RecordedCompilerCalls() {
    static CompilerCalls calls;
    return calls;
}

}  // namespace doubles

AlphaAnim::AlphaAnim(CProgressDlg* progress) { doubles::RecordedCompilerCalls().alphaDialogs.push_back(progress); }

DWORD AlphaAnim::CompressCompile(const char* path, CompileScreen*) {
    doubles::RecordedCompilerCalls().screenArchives.emplace_back(path);
    return doubles::RecordedCompilerCalls().screenSize;
}

void AlphaAnim::AddPicture(ObjectPicture* picture, unsigned long weight) {
    doubles::RecordedCompilerCalls().alpha.emplace_back(picture, weight);
}

