// The authoring build's half of DynaObject.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/declarations/DynaObject.h"

#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"

namespace {

// A script string as script text; a null string is "".
CString ScriptForm(const SimpString* string) { return string != nullptr ? string->DumpSource() : CString("\"\""); }

}  // namespace

// The order and widths must match what Serialize reads for version 15, with no version tests
// because the newest form has all the fields. The extra name that Serialize drops from version 10
// records is not written.
void DynaObject::Store(CArchive& ar) {
    ar.WriteObject(m_pRelativeName);
    ar.WriteObject(m_pGroupName);
    // The stream operators write each field at the width of its member, so changing a member's
    // type changes the archive: the tiled sizes are 16-bit, the position and delay 32-bit.
    ar << m_nTiledX << m_nTiledY;
    ar << m_nTiled;
    ar.WriteObject(m_pBeginDragSeq);
    ar.WriteObject(m_pDoDragSeq);
    ar.WriteObject(m_pEndDragSeq);
    ar << m_nDragable;
    ar << m_nZOrder;
    ar.WriteObject(m_pToDieSeqName);
    ar.WriteObject(m_pDeadSeq);
    StringPool::StoreName(ar, m_pName);
    ar << m_nX << m_nY;
    ar.WriteObject(m_pSeqName);
    ar << m_nDelay;
}

// These setters take over the pointer; null removes the value, and DumpSource then omits its
// clause, except for the sequence name.
void DynaObject::SetSeqName(SimpString* name) { Replace(m_pSeqName, name); }
void DynaObject::SetToDieSeqName(SimpString* name) { Replace(m_pToDieSeqName, name); }
void DynaObject::SetGroupName(SimpString* name) { Replace(m_pGroupName, name); }
void DynaObject::SetRelativeName(SimpString* name) { Replace(m_pRelativeName, name); }
void DynaObject::SetDeadSeq(DynaSeq* seq) { Replace(m_pDeadSeq, seq); }
void DynaObject::SetBeginDragSeq(DynaSeq* seq) { Replace(m_pBeginDragSeq, seq); }
void DynaObject::SetDoDragSeq(DynaSeq* seq) { Replace(m_pDoDragSeq, seq); }
void DynaObject::SetEndDragSeq(DynaSeq* seq) { Replace(m_pEndDragSeq, seq); }

void DynaObject::SetTiledSize(long width, long height) {
    // Sizes are kept in 16 bits, so they must lie within -32768..32767.
    m_nTiledX = static_cast<short>(width);
    m_nTiledY = static_cast<short>(height);
    // Set even for a size of 0 by 0, which DumpSource writes as Tiled without a size.
    m_nTiled = 1;
}

// ---- Script text ------------------------------------------------------------------

CString DynaObject::DumpSource() const {
    CString text;
    text.Format("Object(\"%s\") =", GetObjectName());
    // The one clause that is always present: without a sequence name it reads Sequence(""). Every
    // later clause can therefore begin with its own comma.
    text += "\r\n\tSequence(" + ScriptForm(m_pSeqName) + ")";
    CString line;
    // The relative name is written inside Pos, so the offset must appear even when it is 0, 0.
    // Without a relative object, a position of 0, 0 is the default and is left out, while 0, 5
    // gives Pos(0, 5).
    if (m_pRelativeName != nullptr) {
        line.Format(",\r\n\tPos(%d, %d, relative(", m_nX, m_nY);
        text += line + ScriptForm(m_pRelativeName) + "))";
    } else if (m_nX != 0 || m_nY != 0) {
        line.Format(",\r\n\tPos(%d, %d)", m_nX, m_nY);
        text += line;
    }
    if (m_pToDieSeqName != nullptr) text += ",\r\n\tToDieSequence(" + ScriptForm(m_pToDieSeqName) + ")";
    // A sequence clause is its word and the sequence's own parenthesised
    // text, as the button's event clauses are written.
    if (m_pDeadSeq != nullptr) text += ",\r\n\tDead" + m_pDeadSeq->DumpSource();
    // Only zero is omitted. A negative delay is kept in the text, although Activate starts such an
    // object at once.
    if (m_nDelay != 0) {
        line.Format(",\r\n\tDelay(%d)", m_nDelay);
        text += line;
    }
    if (m_nZOrder != 0) {
        line.Format(",\r\n\tZOrder(%hd)", m_nZOrder);
        text += line;
    }
    if (m_pBeginDragSeq != nullptr) text += ",\r\n\tBeginDrag" + m_pBeginDragSeq->DumpSource();
    if (m_pDoDragSeq != nullptr) text += ",\r\n\tDoDrag" + m_pDoDragSeq->DumpSource();
    if (m_pEndDragSeq != nullptr) text += ",\r\n\tEndDrag" + m_pEndDragSeq->DumpSource();
    if (m_nDragable != 0) text += ",\r\n\tDragable";
    if (m_nTiled != 0) {
        text += ",\r\n\tTiled";
        // One non-zero size is enough to write both: width 32 with height 0 gives Tiled(32, 0).
        if (m_nTiledX != 0 || m_nTiledY != 0) {
            line.Format("(%d, %d)", m_nTiledX, m_nTiledY);
            text += line;
        }
    }
    if (m_pGroupName != nullptr) text += ",\r\n\tGroup(" + ScriptForm(m_pGroupName) + ")";
    // The blank line separates this declaration from whatever text is appended after it.
    return text + "\r\n\r\n";
}
