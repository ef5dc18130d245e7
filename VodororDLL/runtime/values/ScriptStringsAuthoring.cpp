// The authoring build's half of ScriptStrings.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/runtime/values/ScriptStrings.h"

#include <utility>

#include "Platform/mfc/Exceptions.h"
#include "Sources/StringFunctions.h"
#include "VodororDLL/runtime/PageClassRegistry.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/scripts/declarations/DynaCloneHandler.h"

CString SimpString::DumpSource() const { return "\"" + DoEscapes(GetName()) + "\""; }

CString ProcString::DumpSource() const {
    CString source = "Call(" + GetName();
    if (m_pParm) source += ", " + m_pParm->DumpSource();
    return source + ")";
}

CString ProcChoiceString::DumpSource() const {
    CString source = ProcString::DumpSource() + " = ";
    bool first = true;
    for (POSITION pos = m_Choices.GetHeadPosition(); pos;) {
        const auto* text = static_cast<const CObString*>(m_Choices.GetNext(pos));
        if (!first) source += " | ";
        first = false;
        source += *text;
    }
    return source;
}
