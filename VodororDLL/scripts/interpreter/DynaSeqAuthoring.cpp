// The authoring build's half of DynaSeq.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/interpreter/DynaSeq.h"

#include "VodororDLL/scripts/commands/DynaCom.h"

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

void DynaSeq::Store(CArchive& ar) {
    for (POSITION position = m_ComList.GetHeadPosition(); position != nullptr;) {
        ar.WriteObject(static_cast<const DynaCom*>(m_ComList.GetNext(position)));
    }
    ar.WriteObject(nullptr);
}
