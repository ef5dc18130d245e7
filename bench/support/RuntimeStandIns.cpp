// The runtime services that the engine's pictures refer to and that the
// shared stand-ins of fixtures/runtime do not give, for the benchmarks: the
// picture compilers take nothing, and of the page's services not built yet:
// its mouse stands at the origin.
#include "VodororDLL/runtime/baseobjects/PictureCompilers.h"
#include "VodororDLL/runtime/pages/Page.h"

void AlphaAnim::AddPicture(ObjectPicture*, unsigned long) {}

void BetaAnim::AddPicture(ObjectPicture*) {}

void GammaAnim::AddPicture(ObjectPicture*) {}

void Page::GetMousePos(POINT* point) const { *point = POINT{0, 0}; }
