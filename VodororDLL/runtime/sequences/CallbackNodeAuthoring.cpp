// The authoring build's half of CallbackNode.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/runtime/sequences/CallbackNode.h"

#include "VodororDLL/runtime/project/StringPool.h"

void CallbackNode::Store(CArchive& ar) {
    StringPool::StoreName(ar, m_pName);
    ar << m_nNumber;
}
