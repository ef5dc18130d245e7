// The authoring build's half of DynaEdit.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/text/DynaEdit.h"

#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/declarations/ScriptSourceText.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"

using script_source::Formatted;

void DynaEdit::Store(CArchive& ar) {
    ar << m_nMaxChars;
    ar.WriteObject(m_pNofocusSeq);
    ar.WriteObject(m_pInSeq);
    ar.WriteObject(m_pOutSeq);
    ar << static_cast<BYTE>(m_bNextFlow ? 1 : 0) << static_cast<BYTE>(m_bPrevFlow ? 1 : 0);
    ar << m_nRangeMin << m_nRangeMax;
    ar << static_cast<BYTE>(m_bFormatted ? 1 : 0);
    ar.WriteObject(m_pEditmark);
    ar.WriteObject(m_pChangedSeq);
    ar.WriteObject(m_pNextField);
    ar.WriteObject(m_pPrevField);
    ar << m_nAutoHScroll << m_nStartWithInsert;
    StringPool::StoreName(ar, m_pName);
    ar << m_sMaxWidth;
    ar.WriteObject(m_pTextName);
    StringPool::StoreName(ar, m_pCaret);
    ar.WriteObject(m_pEnterSeq);
}
