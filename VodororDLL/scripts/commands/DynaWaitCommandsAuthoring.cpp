// The authoring build's half of DynaWaitCommands.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/commands/DynaWaitCommands.h"

CString DynaWait::DumpSource() const {
    CString text;
    text.Format("Wait(%d)", static_cast<int>(m_nTime));
    return text;
}
