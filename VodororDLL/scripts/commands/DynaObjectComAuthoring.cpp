// The authoring build's half of DynaObjectCom.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/commands/DynaObjectCom.h"

CString DynaObjectCom::DumpSource() const { return "Object(" + ScriptSource(m_pObject) + ")"; }
