// The authoring build's half of DynaNavigationCommands.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/commands/DynaNavigationCommands.h"

#include "VodororDLL/runtime/project/StringPool.h"

CString DynaPageMove::DumpMove(const char* keyword) const {
    CString text = CString(keyword) + "(" + NameText(m_pPage);
    if (m_pParam != nullptr) text += CString(", \"") + NameText(m_pParam) + "\"";
    return text + ")";
}

void DynaPageMove::Store(CArchive& ar) {
    StringPool::StoreName(ar, m_pPage);
    StringPool::StoreName(ar, m_pParam);
}
