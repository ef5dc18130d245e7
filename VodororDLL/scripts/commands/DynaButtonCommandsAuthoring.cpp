// The authoring build's half of DynaButtonCommands.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/commands/DynaButtonCommands.h"

#include "VodororDLL/runtime/project/StringPool.h"

CString DynaButtonCom::DumpSource() const { return "Button(" + ScriptSource(m_pButton) + ")"; }

CString DynaKillButtonCom::DumpSource() const { return CString("~Button(\"") + NameText(m_pButton) + "\")"; }

CString DynaDisableButton::DumpSource() const { return "Disable(" + ScriptSource(m_pButton) + ")"; }

CString DynaEnableButton::DumpSource() const { return "Enable(" + ScriptSource(m_pButton) + ")"; }

void DynaKillButtonCom::Store(CArchive& ar) { StringPool::StoreName(ar, m_pButton); }
