// The authoring build's half of DynaFormattedText.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/text/DynaFormattedText.h"

#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"

void DynaFormattedText::Store(CArchive& ar) {
    ar << static_cast<BYTE>(m_bNoWrap ? 1 : 0);
    ar.WriteObject(m_pRelativeName);
    ar << m_Color[0] << m_Color[1] << m_Color[2] << m_Color[3];
    ar << m_sMaxWidth;
    ar.WriteObject(m_pGroupName);
    ar << m_sZOrder;
    StringPool::StoreName(ar, m_pName);
    ar << m_nX << m_nY;
    ar.WriteObject(m_pFontName);
    ar << static_cast<short>(m_VAlign) << static_cast<short>(m_HAlign);
    ar << static_cast<BYTE>(m_bBold ? 1 : 0) << static_cast<BYTE>(m_bItalic ? 1 : 0)
       << static_cast<BYTE>(m_bUnderline ? 1 : 0) << static_cast<BYTE>(m_bStrikeout ? 1 : 0);
    ar << m_nSize;
    ar << static_cast<BYTE>(m_bRTF ? 1 : 0);
}
