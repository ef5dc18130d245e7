// The runtime services that the engine's pictures refer to and that the
// shared stand-ins of fixtures/runtime do not give, for the benchmarks: the
// picture compilers take nothing.
#include "VodororDLL/runtime/baseobjects/PictureCompilers.h"

void AlphaAnim::AddPicture(ObjectPicture*, unsigned long) {}

void BetaAnim::AddPicture(ObjectPicture*) {}

void GammaAnim::AddPicture(ObjectPicture*) {}

// The sequence-script parser (its grammar is not built yet), which a base
// object reaches: it parses nothing.
#include "VodororDLL/compiler/SequenceScriptParser.h"

sequenzen::sequenzen() = default;
sequenzen::~sequenzen() = default;
void sequenzen::SetBaseObject(BaseObject*) {}
int sequenzen::RunGrammar() { return 0; }
