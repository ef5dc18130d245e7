// The authoring build's half of ScriptValues.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/runtime/values/ScriptValues.h"

#include "VodororDLL/runtime/project/StringPool.h"

void VarValue::Store(CArchive& ar) { StringPool::StoreName(ar, m_pName); }
