// The runtime services that the engine's pictures refer to and that the
// shared stand-ins of fixtures/runtime do not give, for the benchmarks: the
// picture compilers take nothing.
#include "VodororDLL/runtime/baseobjects/PictureCompilers.h"

void AlphaAnim::AddPicture(ObjectPicture*, unsigned long) {}

void BetaAnim::AddPicture(ObjectPicture*) {}

void GammaAnim::AddPicture(ObjectPicture*) {}

// The script compiler (not built yet), which a page's component object
// reaches: it parses nothing.
#include "VodororDLL/compiler/PageScriptParsers.h"
#include "VodororDLL/compiler/SequenceScriptParser.h"

Parse::~Parse() = default;
Parse* Parse::SetInput(std::istream*) { return this; }
void Parse::SetProject(Project*) {}
int Parse::yyparse() { return 0; }
pages::pages() = default;
pages::~pages() = default;
void pages::SetPage(DynaPage*) {}
strings::strings() = default;
strings::~strings() = default;
sequenzen::sequenzen() = default;
sequenzen::~sequenzen() = default;
void sequenzen::SetBaseObject(BaseObject*) {}
