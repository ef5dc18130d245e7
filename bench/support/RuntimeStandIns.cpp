// The runtime services that the engine's pictures refer to and that the
// shared stand-ins of fixtures/runtime do not give, for the benchmarks: the
// picture compilers take nothing; the script interpreter's continuations and
// named sequences are empty.
#include "VodororDLL/runtime/baseobjects/PictureCompilers.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/scripts/DynaNamedSeq.h"
#include "VodororDLL/scripts/DynaSeq.h"

void AlphaAnim::AddPicture(ObjectPicture*, unsigned long) {}

void BetaAnim::AddPicture(ObjectPicture*) {}

void GammaAnim::AddPicture(ObjectPicture*) {}

void DynaSeq::staticDelayedExecute(unsigned long) {}

const char* DynaNamedSeq::GetName() const { return ""; }
