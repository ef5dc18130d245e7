// The page scripts' command sequence as the runtime's tests need it: an
// empty sequence, whose Execute does nothing.
#include "VodororDLL/scripts/DynaSeq.h"

DynaSeq::DynaSeq() = default;
DynaSeq::~DynaSeq() = default;
void DynaSeq::Execute(Page*, DynaCloneHandler*, SeqKind) {}
