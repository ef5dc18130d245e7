// The authoring build's half of DynaTextCom.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/commands/DynaTextCom.h"

#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"

void DynaTextCom::Store(CArchive& ar) {
    StringPool::StoreName(ar, m_pName);
    ar.WriteObject(m_pText);
}
