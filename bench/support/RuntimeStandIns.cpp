// The runtime services that the engine's pictures refer to, for benchmarks
// that link the engine without its runtime.  The benchmarks never load or
// store archived pictures, so every archive service refuses (a generic
// archive exception) and there is no current project.  Pages are not built
// yet: the constructor function of the engine's class record "Page"
// constructs nothing.
#include "Platform/mfc/Exceptions.h"
#include "VodororDLL/runtime/Page.h"
#include "VodororDLL/runtime/PictureCompilers.h"
#include "VodororDLL/runtime/Project.h"

Project* Project::GetCurrentProject() { return nullptr; }

int Project::IsCAS() { return 0; }

StringPool* Project::GetStringPool() { return nullptr; }

int Project::SearchFile(const char*, CString&) { return -1; }

CArchive& operator>>(CArchive&, Project*&) { AfxThrowArchiveException(CArchiveException::generic); }

void AlphaAnim::AddPicture(ObjectPicture*, unsigned long) {}

void BetaAnim::AddPicture(ObjectPicture*) {}

void GammaAnim::AddPicture(ObjectPicture*) {}

Page* Page::CreatePage(AniWindow*, Project*, Page*, int, int, short, DynaPage*, const char*, Page**, Page*,
                       TransformMatrix*, TransformMatrix*) {
    return nullptr;
}
