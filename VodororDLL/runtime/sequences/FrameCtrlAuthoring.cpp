// The authoring build's half of FrameCtrl.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/runtime/sequences/FrameCtrl.h"

#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/sequences/Node.h"

void FrameCtrl::Store(CArchive& ar) {
    ar << m_bResolved;
    StringPool::StoreName(ar, m_pName);
    ar << m_bDirectional;
    if (m_bDirectional) {
        for (int d = 0; d < kDirections; ++d) ar.WriteObject(m_pNodes ? m_pNodes[d] : nullptr);
    } else {
        ar.WriteObject(m_pNode);
    }
}
