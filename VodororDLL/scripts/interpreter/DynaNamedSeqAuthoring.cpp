// The authoring build's half of DynaNamedSeq.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/interpreter/DynaNamedSeq.h"

#include "VodororDLL/runtime/project/StringPool.h"

void DynaNamedSeq::Store(CArchive& ar) { StringPool::StoreName(ar, m_pName); }
