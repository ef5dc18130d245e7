// The runtime services that the engine's pictures refer to and that the
// shared stand-ins of fixtures/runtime do not give, for the benchmarks: the
// picture compilers take nothing.
#include "VodororDLL/runtime/baseobjects/PictureCompilers.h"

void BetaAnim::AddPicture(ObjectPicture*) {}
