#include "tests/VodororDLL/doubles/PictureCompilersDouble.h"

namespace doubles {

CompilerCalls& RecordedCompilerCalls() {
    static CompilerCalls calls;
    return calls;
}

}  // namespace doubles

void AlphaAnim::AddPicture(ObjectPicture* picture, unsigned long weight) {
    doubles::RecordedCompilerCalls().alpha.emplace_back(picture, weight);
}

void BetaAnim::AddPicture(ObjectPicture* picture) { doubles::RecordedCompilerCalls().beta.push_back(picture); }

void GammaAnim::AddPicture(ObjectPicture* picture) { doubles::RecordedCompilerCalls().gamma.push_back(picture); }
