// The authoring build's half of DynaCallCommands.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/commands/DynaCallCommands.h"

#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"

void DynaCall::Store(CArchive& ar) {
    ar.WriteObject(m_pParam);
    StringPool::StoreName(ar, m_pName);
}

void DynaWaitCall::Store(CArchive& ar) {
    StringPool::StoreName(ar, m_pParam);
    StringPool::StoreName(ar, m_pName);
}
