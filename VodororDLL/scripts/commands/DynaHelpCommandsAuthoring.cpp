// The authoring build's half of DynaHelpCommands.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/commands/DynaHelpCommands.h"

#include "VodororDLL/runtime/values/ScriptStrings.h"

CString DynaHelpCom::DumpSource() const {
    return m_pTopic != nullptr ? "Help(" + m_pTopic->DumpSource() + ")" : CString("Help()");
}
