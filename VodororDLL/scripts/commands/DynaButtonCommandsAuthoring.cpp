// The authoring build's half of DynaButtonCommands.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/commands/DynaButtonCommands.h"

#include <utility>

#include "Platform/mfc/Exceptions.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"

CString DynaButtonCom::DumpSource() const { return "Button(" + ScriptSource(m_pButton) + ")"; }

CString DynaKillButtonCom::DumpSource() const { return CString("~Button(\"") + NameText(m_pButton) + "\")"; }

CString DynaDisableButton::DumpSource() const { return "Disable(" + ScriptSource(m_pButton) + ")"; }

CString DynaEnableButton::DumpSource() const { return "Enable(" + ScriptSource(m_pButton) + ")"; }
