// The authoring build's half of DynaGroup.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/declarations/DynaGroup.h"

#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"

void DynaGroup::Store(CArchive& ar) {
    ar.WriteObject(m_pDragChangedSeq);
    ar.WriteObject(m_pChangedSeq);
    ar.WriteObject(m_pSecondFactor);
    StringPool::StoreName(ar, m_pName);
    ar.WriteObject(m_pFirstFactor);
    ar << m_nX << m_nY;
}

void DynaGroup::SetFactorNames(SimpString* first, SimpString* second) {
    Replace(m_pFirstFactor, first);
    Replace(m_pSecondFactor, second);
}

void DynaGroup::SetChangedSequence(DynaSeq* seq) { Replace(m_pChangedSeq, seq); }

void DynaGroup::SetDragChangedSequence(DynaSeq* seq) { Replace(m_pDragChangedSeq, seq); }
