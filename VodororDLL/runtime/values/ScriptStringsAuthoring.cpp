// The authoring build's half of ScriptStrings.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/runtime/values/ScriptStrings.h"

#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/project/StringPool.h"

void SimpString::Store(CArchive& ar) { StringPool::StoreName(ar, m_pString); }

void ProcString::Store(CArchive& ar) {
    ar.WriteObject(m_pParm);
    ar.WriteObject(m_pProject);
}

void ProcChoiceString::Store(CArchive& ar) {
    for (POSITION pos = m_Choices.GetHeadPosition(); pos;) {
        StringPool::StoreName(ar, static_cast<const CObString*>(m_Choices.GetNext(pos)));
    }
    StringPool::StoreName(ar, nullptr);
}
