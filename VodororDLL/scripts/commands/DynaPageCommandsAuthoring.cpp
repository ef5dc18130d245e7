// The authoring build's half of DynaPageCommands.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/commands/DynaPageCommands.h"

#include "VodororDLL/runtime/project/StringPool.h"

CString DynaCancel::DumpSource() const {
    return CString("Cancel(") + (m_nKind == DynaSeq::kMouseIn ? "in" : "unknown kind of sequence") + ")";
}

CString DynaCursorCom::DumpSource() const { return "Cursor(" + ScriptSource(m_pCursor) + ")"; }

CString DynaRadioCom::DumpSource() const { return "Radio(" + ScriptSource(m_pRadio) + ")"; }

void DynaCont::Store(CArchive& ar) { StringPool::StoreName(ar, m_pObject); }
