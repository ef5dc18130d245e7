// The authoring build's half of DynaEdit.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/text/DynaEdit.h"

#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/declarations/ScriptSourceText.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"

using script_source::Formatted;

CString DynaEdit::DumpSource() const {
    CString source = "EditText(" + CString(GetName()) + ") =";
    bool first = true;
    const auto add = [&source, &first](const CString& part) {
        if (!first) source += ",";
        source += part;
        first = false;
    };
    const auto addSeq = [&add](const char* keyword, const DynaSeq* seq) {
        if (seq != nullptr) add(CString("\r\n\t") + keyword + seq->DumpSource());
    };
    if (m_pTextName != nullptr) add("\r\n\tText(" + DynaCom::ScriptSource(m_pTextName) + ")");
    if (m_pCaret != nullptr) add(Formatted("\r\n\tCaret(\"%s\")", GetCaretName()));
    if (m_sMaxWidth != 0) add(Formatted("\r\n\tMaxwidth(%hd)", m_sMaxWidth));
    if (m_nMaxChars != 0) add(Formatted("\r\n\tMaxChars(%d)", m_nMaxChars));
    addSeq("Enter", m_pEnterSeq);
    addSeq("Changed", m_pChangedSeq);
    addSeq("Nofocus", m_pNofocusSeq);
    addSeq("In", m_pInSeq);
    addSeq("Out", m_pOutSeq);
    if (m_nAutoHScroll != 0) add("\r\n\tAutoHScroll");
    if (m_nStartWithInsert != 0) add("\r\n\tStartWithInsert");
    if (m_pEditmark != nullptr) add("\r\n\tEditmark(" + DynaCom::ScriptSource(m_pEditmark) + ")");
    if (m_pNextField != nullptr) add("\r\n\tNextField(" + DynaCom::ScriptSource(m_pNextField) + ")");
    if (m_pPrevField != nullptr) add("\r\n\tPrevField(" + DynaCom::ScriptSource(m_pPrevField) + ")");
    const bool hasMin = m_nRangeMin != kNoMinimum;
    const bool hasMax = m_nRangeMax != kNoMaximum;
    if (hasMin && hasMax) {
        add(Formatted("\r\n\tRange(%d, %d)", m_nRangeMin, m_nRangeMax));
    } else if (hasMin) {
        add(Formatted("\r\n\tRange(%d, )", m_nRangeMin));
    } else if (hasMax) {
        add(Formatted("\r\n\tRange(, %d)", m_nRangeMax));
    }
    return source + "\r\n\r\n";
}

CString DynaEditCom::DumpSource() const { return "EditText(" + ScriptSource(m_pName) + ")"; }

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
