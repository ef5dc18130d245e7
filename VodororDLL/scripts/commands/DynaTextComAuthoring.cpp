// The authoring build's half of DynaTextCom.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/commands/DynaTextCom.h"

#include <utility>

#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/declarations/DynaCloneHandler.h"

CString DynaTextCom::DumpSource() const {
    return "Text(\"" + CString(GetDynaTextName()) + "\"," + ScriptSource(m_pText) + ")";
}
