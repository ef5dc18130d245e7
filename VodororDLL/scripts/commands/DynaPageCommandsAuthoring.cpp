// The authoring build's half of DynaPageCommands.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/commands/DynaPageCommands.h"

#include <type_traits>
#include <utility>

#include "Platform/mfc/Exceptions.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/scripts/declarations/DynaCloneHandler.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/scripts/buttons/DynaRadio.h"

CString DynaCancel::DumpSource() const {
    return CString("Cancel(") + (m_nKind == DynaSeq::kMouseIn ? "in" : "unknown kind of sequence") + ")";
}

CString DynaCursorCom::DumpSource() const { return "Cursor(" + ScriptSource(m_pCursor) + ")"; }

CString DynaRadioCom::DumpSource() const { return "Radio(" + ScriptSource(m_pRadio) + ")"; }
