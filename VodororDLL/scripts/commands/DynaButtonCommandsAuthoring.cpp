// The authoring build's half of DynaButtonCommands.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/commands/DynaButtonCommands.h"

#include "VodororDLL/runtime/project/StringPool.h"

void DynaKillButtonCom::Store(CArchive& ar) { StringPool::StoreName(ar, m_pButton); }
