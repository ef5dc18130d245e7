// The authoring build's half of DynaSeq.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/interpreter/DynaSeq.h"

#include "VodororDLL/scripts/commands/DynaCom.h"

void DynaSeq::Store(CArchive& ar) {
    for (POSITION position = m_ComList.GetHeadPosition(); position != nullptr;) {
        ar.WriteObject(static_cast<const DynaCom*>(m_ComList.GetNext(position)));
    }
    ar.WriteObject(nullptr);
}
