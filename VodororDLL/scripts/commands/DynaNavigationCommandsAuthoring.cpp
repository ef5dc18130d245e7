// The authoring build's half of DynaNavigationCommands.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/commands/DynaNavigationCommands.h"

#include "VodororDLL/runtime/project/StringPool.h"

void DynaPageMove::Store(CArchive& ar) {
    StringPool::StoreName(ar, m_pPage);
    StringPool::StoreName(ar, m_pParam);
}
