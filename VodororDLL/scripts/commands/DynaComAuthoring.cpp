// The authoring build's half of DynaCom.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/commands/DynaCom.h"

#include "VodororDLL/runtime/values/ScriptStrings.h"

DynaCom* DynaCom::SetSourcePos(short firstLine, short firstColumn, short lastLine, short lastColumn) {
    m_SourcePos = {firstLine, firstColumn, lastLine, lastColumn};
    return this;
}

void DynaCom::Store(CArchive& ar) {
    if (MemSaved()) return;
    ar << m_SourcePos.firstLine << m_SourcePos.firstColumn << m_SourcePos.lastLine << m_SourcePos.lastColumn;
}
