// The authoring build's half of DynaBubble.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/dialogs/DynaBubble.h"

#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/dialogs/Bubble.h"

CString DynaBubbleComLine::DumpSource() const {
    CString text = m_pText != nullptr ? m_pText->DumpSource() : CString("\"\"");
    if (m_sXOffset != 0 || m_sYOffset != 0) {
        CString offsets;
        offsets.Format("(%hd, %hd)", m_sXOffset, m_sYOffset);
        text += offsets;
    }
    return text;
}

CString DynaBubble::DumpSource() const {
    CString text;
    text.Format("Bubble(\"%s\") =", GetName());
    const char* separator = "";
    auto add = [&](const CString& item) {
        text += separator;
        text += item;
        separator = ",";
    };
    if (m_pBubble != nullptr) add("\r\n\tBubble(" + m_pBubble->DumpSource() + ")");
    if (m_sX != 0 || m_sY != 0) {
        CString pos;
        pos.Format("\r\n\tPos(%hd, %hd)", m_sX, m_sY);
        add(pos);
    }
    if (m_sZOrder != 0) {
        CString z;
        z.Format("\r\n\tZOrder(%hd)", m_sZOrder);
        add(z);
    }
    return text + "\r\n\r\n";
}

CString DynaBubbleCom::DumpSource() const {
    CString text = "Bubble(" + ScriptSource(m_pName);
    for (POSITION pos = m_Lines.GetHeadPosition(); pos != nullptr;)
        text += ", " + static_cast<const DynaBubbleComLine*>(m_Lines.GetNext(pos))->DumpSource();
    return text + ")";
}

void DynaBubble::Store(CArchive& ar) {
    ar.WriteObject(m_pGroupName);
    StringPool::StoreName(ar, m_pName);
    ar.WriteObject(m_pBubble);
    ar << m_sX << m_sY << m_sZOrder;
}
