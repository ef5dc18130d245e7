// The authoring build's half of DynaSeq.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/DynaSeq.h"

#include <atomic>
#include <cstdint>

#include "Platform/mfc/Exceptions.h"
#include "Sources/TraceLog.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/scripts/DynaBubble.h"
#include "VodororDLL/scripts/DynaButtonCommands.h"
#include "VodororDLL/scripts/DynaCallCommands.h"
#include "VodororDLL/scripts/DynaCom.h"
#include "VodororDLL/scripts/DynaContinuations.h"
#include "VodororDLL/scripts/DynaDialog.h"
#include "VodororDLL/scripts/DynaHelpCommands.h"
#include "VodororDLL/scripts/DynaKillCommands.h"
#include "VodororDLL/scripts/DynaMenu.h"
#include "VodororDLL/scripts/DynaNavigationCommands.h"
#include "VodororDLL/scripts/DynaObjectCom.h"
#include "VodororDLL/scripts/DynaPageCommands.h"
#include "VodororDLL/scripts/DynaSoundCommands.h"
#include "VodororDLL/scripts/DynaWaitCommands.h"

// Turns a command sequence back into script text, a parenthesised list with one command to a line.
// Each command writes its own text, in list order, and the sequence's DumpSource answers exactly
// this list.
CString DynaSeq::DumpCommands() const {
    CString text = "(";
    bool first = true;
    for (POSITION position = m_ComList.GetHeadPosition(); position != nullptr;) {
        const auto* command = static_cast<const DynaCom*>(m_ComList.GetNext(position));
        // The comma goes before each command but the first, so none trails. Commands A and B give
        // "(", A, a comma, B and ")", and an empty list gives the two parentheses on separate
        // lines.
        text += first ? "\r\n\t\t" : ",\r\n\t\t";
        text += command->DumpSource();
        first = false;
    }
    return text + "\r\n\t)";
}

CString DynaSeq::DumpSource() const { return DumpCommands(); }
