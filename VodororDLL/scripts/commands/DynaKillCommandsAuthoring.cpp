// The authoring build's half of DynaKillCommands.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/commands/DynaKillCommands.h"

#include "VodororDLL/runtime/project/StringPool.h"


void DynaKillObjectCom::Store(CArchive& ar) { StringPool::StoreName(ar, m_pObject); }

void DynaKillDialogCom::Store(CArchive& ar) { StringPool::StoreName(ar, m_pDialog); }

void DynaKillRadioCom::Store(CArchive& ar) { StringPool::StoreName(ar, m_pRadio); }

void DynaKillEditCom::Store(CArchive& ar) { StringPool::StoreName(ar, m_pEdit); }
