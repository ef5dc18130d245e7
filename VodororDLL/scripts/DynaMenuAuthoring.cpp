// The authoring build's half of DynaMenu.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/DynaMenu.h"

#include <cstring>
#include <utility>

#include "Platform/mfc/Exceptions.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/DynaSeq.h"

CString DynaMenuCom::DumpSource() const { return "Menu(" + ScriptSource(m_pName) + ")"; }
