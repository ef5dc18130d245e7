// The authoring build's half of DynaCom.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/commands/DynaCom.h"

#include "Platform/mfc/Exceptions.h"
#include "Sources/CObString.h"
#include "Sources/SystemHelpers.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"

CString DynaCom::DumpSource() const { return "missing DumpSource"; }

CString DynaCom::ScriptSource(const SimpString* string) {
    return string != nullptr ? string->DumpSource() : CString("\"\"");
}

DynaCom* DynaCom::SetSourcePos(short firstLine, short firstColumn, short lastLine, short lastColumn) {
    m_SourcePos = {firstLine, firstColumn, lastLine, lastColumn};
    return this;
}
