/*
 * Records what the engine hands to the picture compilers instead of compiling it. Calls go into
 * shared lists, while two maps keyed by the BetaAnim's address hold its dialog and picture count,
 * which the later QuickCompile calls look up.
 */
#include "tests/VodororDLL/doubles/PictureCompilersDouble.h"

#include <map>

#include "tests/VodororDLL/doubles/CompileScreenDouble.h"

namespace doubles {

std::vector<std::string>& RecordedCacheCalls() {
    static std::vector<std::string> calls;
    return calls;
}

namespace {
// The dialog each BetaAnim was made for.
std::map<const BetaAnim*, CProgressDlg*>& BetaDialogs() {
    static std::map<const BetaAnim*, CProgressDlg*> dialogs;
    return dialogs;
}
// The pictures each BetaAnim alive was given.
std::map<const BetaAnim*, size_t>& BetaPictures() {
    static std::map<const BetaAnim*, size_t> pictures;
    return pictures;
}
// The count is the one at the time of the call: after three AddPicture calls, the path a.dat gives
// "QuickCompile a.dat 3 pictures".
void RecordCacheCall(const BetaAnim* anim, const char* call, const char* path) {
    doubles::RecordedCacheCalls().push_back(std::string(call) + " " + path + " " +
                                            std::to_string(BetaPictures()[anim]) + " pictures");
}
}  // namespace

CompilerCalls& RecordedCompilerCalls() {
    static CompilerCalls calls;
    return calls;
}

}  // namespace doubles

void AlphaAnim::AddPicture(ObjectPicture* picture, unsigned long weight) {
    doubles::RecordedCompilerCalls().alpha.emplace_back(picture, weight);
}

BetaAnim::BetaAnim(CProgressDlg* progress) {
    doubles::RecordedCompilerCalls().betaDialogs.push_back(progress);
    // Assigned outright, because entries are not removed here: an object at a reused address must
    // start from zero.
    doubles::BetaPictures()[this] = 0;
    doubles::BetaDialogs()[this] = progress;
}

void BetaAnim::AddPicture(ObjectPicture* picture) {
    doubles::RecordedCompilerCalls().beta.push_back(picture);
    ++doubles::BetaPictures()[this];
}

void BetaAnim::QuickCompile(const char* path) { doubles::RecordCacheCall(this, "QuickCompile", path); }
void BetaAnim::QuickCompile1(const char* path) {
    doubles::RecordCacheCall(this, "QuickCompile1", path);
    // The dialog is the one given to the constructor, since this call receives only the path.
    doubles::RecordCaption(doubles::BetaDialogs()[this]);
}

DWORD BetaAnim::QuickCompile3(const char* path) {
    // Goes to the compiler calls and not to the cache calls, so the two lists are checked and
    // reset separately.
    doubles::RecordedCompilerCalls().quickCompiled.emplace_back(path);
    doubles::RecordCaption(doubles::BetaDialogs()[this]);
    return doubles::RecordedCompilerCalls().quickSize;
}
