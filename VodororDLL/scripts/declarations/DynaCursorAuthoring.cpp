// The authoring build's half of DynaCursor.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/declarations/DynaCursor.h"

#include "VodororDLL/runtime/project/StringPool.h"

namespace {

CObString* NewName(const char* text) { return text != nullptr ? new CObString(text) : nullptr; }

}  // namespace

void DynaCursor::Store(CArchive& ar) {
    StringPool::StoreName(ar, m_pRButton);
    StringPool::StoreName(ar, m_pRLButton);
    StringPool::StoreName(ar, m_pFocus);
    StringPool::StoreName(ar, m_pName);
    StringPool::StoreName(ar, m_pDefault);
    StringPool::StoreName(ar, m_pButton);
    ar << m_nHotX << m_nHotY;
}

void DynaCursor::SetInactName(const char* name) { Replace(m_pDefault, NewName(name)); }
void DynaCursor::SetActName(const char* name) { Replace(m_pButton, NewName(name)); }
void DynaCursor::SetRActName(const char* name) { Replace(m_pRButton, NewName(name)); }
void DynaCursor::SetRLActName(const char* name) { Replace(m_pRLButton, NewName(name)); }
void DynaCursor::SetFocusName(const char* name) { Replace(m_pFocus, NewName(name)); }

void DynaCursor::SetOffset(short x, short y) {
    m_nHotX = x;
    m_nHotY = y;
}
