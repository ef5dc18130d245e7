// The authoring build's half of SoundConditions.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/runtime/conditions/SoundConditions.h"

#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/values/ScriptValues.h"

void SoundConditionControl::Store(CArchive& ar) {
    ar.WriteObject(m_pExtraTime);
    StringPool::StoreName(ar, m_pName);
}
