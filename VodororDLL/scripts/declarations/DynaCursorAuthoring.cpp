// The authoring build's half of DynaCursor.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/declarations/DynaCursor.h"

#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/scripts/declarations/DynaNameList.h"

// The archive carries no field tags, so this write order is the format and a reader must take the
// fields in the same sequence. An unset name is still passed to StoreName, which keeps the later
// fields in place.
void DynaCursor::Store(CArchive& ar) {
    StringPool::StoreName(ar, m_pRButton);
    StringPool::StoreName(ar, m_pRLButton);
    StringPool::StoreName(ar, m_pFocus);
    StringPool::StoreName(ar, m_pName);
    StringPool::StoreName(ar, m_pDefault);
    StringPool::StoreName(ar, m_pButton);
    ar << m_nHotX << m_nHotY;
}

// The text is copied, so the caller keeps its own buffer; a null name clears the field.
void DynaCursor::SetInactName(const char* name) { Replace(m_pDefault, dyna_names::Copy(name)); }
void DynaCursor::SetActName(const char* name) { Replace(m_pButton, dyna_names::Copy(name)); }
void DynaCursor::SetRActName(const char* name) { Replace(m_pRButton, dyna_names::Copy(name)); }
void DynaCursor::SetRLActName(const char* name) { Replace(m_pRLButton, dyna_names::Copy(name)); }
void DynaCursor::SetFocusName(const char* name) { Replace(m_pFocus, dyna_names::Copy(name)); }

void DynaCursor::SetOffset(short x, short y) {
    m_nHotX = x;
    m_nHotY = y;
}
