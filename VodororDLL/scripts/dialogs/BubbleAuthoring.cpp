// The authoring build's half of Bubble.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/dialogs/Bubble.h"

#include "VodororDLL/runtime/project/StringPool.h"

void Bubble::Store(CArchive& ar) {
    StringPool::StoreName(ar, m_pName);
    StringPool::StoreName(ar, m_pSequence);
    StringPool::StoreName(ar, m_pToDieSequence);
    ar << m_lTextDelay;
    for (POSITION pos = m_Lines.GetHeadPosition(); pos != nullptr;) ar.WriteObject(m_Lines.GetNext(pos));
    ar.WriteObject(nullptr);
}
