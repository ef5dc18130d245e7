// The authoring build's half of DynaValue.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/declarations/DynaValue.h"

#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/values/ScriptValues.h"

void DynaValue::Store(CArchive& ar) {
    StringPool::StoreName(ar, m_pName);
    ar.WriteObject(m_pValue);
}
