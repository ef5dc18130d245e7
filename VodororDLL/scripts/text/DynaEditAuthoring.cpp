// The authoring build's half of DynaEdit.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/text/DynaEdit.h"

#include <cstring>
#include <utility>

#include "Platform/qvimage/DebugMonitor.h"
#include "VodororDLL/richtext/FormattedTextEdit.h"
#include "VodororDLL/richtext/FormattedTextPicture.h"
#include "VodororDLL/richtext/PlainTextEdit.h"
#include "VodororDLL/richtext/TextObject.h"
#include "VodororDLL/runtime/matrices/TransformMatrix.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/screens/ObjectFunctions.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/text/DynaFormattedText.h"
#include "VodororDLL/scripts/declarations/DynaObject.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"
#include "VodororDLL/scripts/text/DynaText.h"
#include "VodororDLL/scripts/declarations/ScriptSourceText.h"

using script_source::Formatted;

CString DynaEdit::DumpSource() const {
    CString source = "EditText(" + CString(GetName()) + ") =";
    bool first = true;
    const auto add = [&source, &first](const CString& part) {
        if (!first) source += ",";
        source += part;
        first = false;
    };
    const auto addSeq = [&add](const char* keyword, const DynaSeq* seq) {
        if (seq != nullptr) add(CString("\r\n\t") + keyword + seq->DumpSource());
    };
    if (m_pTextName != nullptr) add("\r\n\tText(" + DynaCom::ScriptSource(m_pTextName) + ")");
    if (m_pCaret != nullptr) add(Formatted("\r\n\tCaret(\"%s\")", GetCaretName()));
    if (m_sMaxWidth != 0) add(Formatted("\r\n\tMaxwidth(%hd)", m_sMaxWidth));
    if (m_nMaxChars != 0) add(Formatted("\r\n\tMaxChars(%d)", m_nMaxChars));
    addSeq("Enter", m_pEnterSeq);
    addSeq("Changed", m_pChangedSeq);
    addSeq("Nofocus", m_pNofocusSeq);
    addSeq("In", m_pInSeq);
    addSeq("Out", m_pOutSeq);
    if (m_nAutoHScroll != 0) add("\r\n\tAutoHScroll");
    if (m_nStartWithInsert != 0) add("\r\n\tStartWithInsert");
    if (m_pEditmark != nullptr) add("\r\n\tEditmark(" + DynaCom::ScriptSource(m_pEditmark) + ")");
    if (m_pNextField != nullptr) add("\r\n\tNextField(" + DynaCom::ScriptSource(m_pNextField) + ")");
    if (m_pPrevField != nullptr) add("\r\n\tPrevField(" + DynaCom::ScriptSource(m_pPrevField) + ")");
    const bool hasMin = m_nRangeMin != kNoMinimum;
    const bool hasMax = m_nRangeMax != kNoMaximum;
    if (hasMin && hasMax) {
        add(Formatted("\r\n\tRange(%d, %d)", m_nRangeMin, m_nRangeMax));
    } else if (hasMin) {
        add(Formatted("\r\n\tRange(%d, )", m_nRangeMin));
    } else if (hasMax) {
        add(Formatted("\r\n\tRange(, %d)", m_nRangeMax));
    }
    return source + "\r\n\r\n";
}

CString DynaEditCom::DumpSource() const { return "EditText(" + ScriptSource(m_pName) + ")"; }
