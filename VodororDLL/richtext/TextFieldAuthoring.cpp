// The authoring build's half of TextField.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/richtext/TextField.h"

#include "VodororDLL/runtime/project/StringPool.h"

void TextField::Store(CArchive& ar) {
    StringPool::StoreName(ar, m_pName);
    ar << m_sOffsetX << m_sOffsetY;
    for (POSITION pos = m_Fields.GetHeadPosition(); pos != nullptr;) ar.WriteObject(m_Fields.GetNext(pos));
    ar.WriteObject(nullptr);
}
