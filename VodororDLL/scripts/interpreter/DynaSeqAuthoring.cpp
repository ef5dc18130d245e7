// The authoring build's half of DynaSeq.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/interpreter/DynaSeq.h"

#include <atomic>
#include <cstdint>

#include "Platform/mfc/Exceptions.h"
#include "Sources/TraceLog.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/scripts/dialogs/DynaBubble.h"
#include "VodororDLL/scripts/commands/DynaButtonCommands.h"
#include "VodororDLL/scripts/commands/DynaCallCommands.h"
#include "VodororDLL/scripts/commands/DynaCom.h"
#include "VodororDLL/scripts/interpreter/DynaContinuations.h"
#include "VodororDLL/scripts/dialogs/DynaDialog.h"
#include "VodororDLL/scripts/commands/DynaHelpCommands.h"
#include "VodororDLL/scripts/commands/DynaKillCommands.h"
#include "VodororDLL/scripts/menus/DynaMenu.h"
#include "VodororDLL/scripts/commands/DynaNavigationCommands.h"
#include "VodororDLL/scripts/commands/DynaObjectCom.h"
#include "VodororDLL/scripts/commands/DynaPageCommands.h"
#include "VodororDLL/scripts/commands/DynaSoundCommands.h"
#include "VodororDLL/scripts/commands/DynaWaitCommands.h"

CString DynaSeq::DumpCommands() const {
    CString text = "(";
    bool first = true;
    for (POSITION position = m_ComList.GetHeadPosition(); position != nullptr;) {
        const auto* command = static_cast<const DynaCom*>(m_ComList.GetNext(position));
        text += first ? "\r\n\t\t" : ",\r\n\t\t";
        text += command->DumpSource();
        first = false;
    }
    return text + "\r\n\t)";
}

CString DynaSeq::DumpSource() const { return DumpCommands(); }
