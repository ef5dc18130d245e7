// The runtime services that the engine's pictures refer to and that the
// shared stand-ins of fixtures/runtime do not give, for the benchmarks: the
// picture compilers take nothing, and of the page's services not built yet:
// a page has no component to answer a script's call, its mouse stands at the
// origin, and the node callbacks and cleared bindings that the engine's
// objects refer to reach a page that keeps no list.
#include "VodororDLL/runtime/PictureCompilers.h"
#include "VodororDLL/runtime/pages/Page.h"

void AlphaAnim::AddPicture(ObjectPicture*, unsigned long) {}

void BetaAnim::AddPicture(ObjectPicture*) {}

void GammaAnim::AddPicture(ObjectPicture*) {}

int Page::COMFunktionsAufruf(const char*, const char*, LONG* result) {
    *result = -1;
    return -1;
}

int Page::COMFunktionsAufruf(const char*, const char*, char**) { return -1; }

void Page::GetMousePos(POINT* point) const { *point = POINT{0, 0}; }

void Page::ClearCallback(CallBackSerializer*) {}

void Page::SetNodeCallback(const char*, void (*)(void*, short), void*) {}
