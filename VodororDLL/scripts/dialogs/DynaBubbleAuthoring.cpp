// The authoring build's half of DynaBubble.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/dialogs/DynaBubble.h"

#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/dialogs/Bubble.h"

void DynaBubble::Store(CArchive& ar) {
    ar.WriteObject(m_pGroupName);
    StringPool::StoreName(ar, m_pName);
    ar.WriteObject(m_pBubble);
    ar << m_sX << m_sY << m_sZOrder;
}
