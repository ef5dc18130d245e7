// The authoring build's half of DynaPageCommands.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/commands/DynaPageCommands.h"

#include "VodororDLL/runtime/project/StringPool.h"

void DynaCont::Store(CArchive& ar) { StringPool::StoreName(ar, m_pObject); }
