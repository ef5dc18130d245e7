// The authoring build's half of DynaMenu.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/menus/DynaMenu.h"

#include <cstring>
#include <utility>

#include "Platform/mfc/Exceptions.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"

CString DynaMenuCom::DumpSource() const { return "Menu(" + ScriptSource(m_pName) + ")"; }
