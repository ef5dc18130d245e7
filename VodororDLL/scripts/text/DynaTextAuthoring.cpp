// The authoring build's half of DynaText.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/text/DynaText.h"

#include "VodororDLL/pictures/fonts/PictureFont.h"
#include "VodororDLL/richtext/TextField.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/commands/DynaCom.h"
#include "VodororDLL/scripts/declarations/ScriptSourceText.h"

using script_source::Formatted;

// Builds the text's script form: a head, then each property on its own indented line. The add
// helper puts a comma before every part but the first.
CString DynaText::DumpSource() const {
    CString source = Formatted("Text(\"%s\") =", GetTextName());
    bool first = true;
    const auto add = [&source, &first](const CString& part) {
        if (!first) source += ",";
        source += part;
        first = false;
    };
    if (m_pFont != nullptr) {
        // The colour has no part of its own: it is a further argument of Font, so it is written
        // only when a font is set.
        const CString color =
            m_bHasColor ? Formatted(", RGB(%d, %d, %d)", m_Color[0], m_Color[1], m_Color[2]) : CString();
        add(Formatted("\r\n\tFont(\"%s\"%s)", m_pFont->GetFontName(), static_cast<const char*>(color)));
    }
    // With a relative name the position is written even at 0, 0, because the name has to be kept;
    // an absolute 0, 0 is left out.
    if (m_pRelativeName != nullptr) {
        add(Formatted("\r\n\tPos(%d, %d, relative(%s))", m_lX, m_lY,
                      static_cast<const char*>(DynaCom::ScriptSource(m_pRelativeName))));
    } else if (m_lX != 0 || m_lY != 0) {
        add(Formatted("\r\n\tPos(%d, %d)", m_lX, m_lY));
    }
    // The alignment is always written, as Left for every value but 1 and 2, so the list is never
    // empty.
    switch (static_cast<int>(m_Alignment)) {
        case 1: add("\r\n\tCenter"); break;
        case 2: add("\r\n\tRight"); break;
        default: add("\r\n\tLeft"); break;
    }
    if (m_sZOrder != 0) add(Formatted("\r\n\tZOrder(%hd)", m_sZOrder));
    if (m_sMaxWidth != 0) add(Formatted("\r\n\tMaxwidth(%hd)", m_sMaxWidth));
    if (m_sMaxLines != 0) add(Formatted("\r\n\tMaxlines(%hd)", m_sMaxLines));
    if (m_sLineSpacing != 0) add(Formatted("\r\n\tLinespacing(%hd)", m_sLineSpacing));
    if (m_pTextField != nullptr) add(Formatted("\r\n\tTextField(%s)", m_pTextField->GetTextFieldName()));
    if (m_pGroupName != nullptr) add(Formatted("\r\n\tGroup(%s)", static_cast<const char*>(DynaCom::ScriptSource(m_pGroupName))));
    if (m_pFormatString != nullptr) {
        add(Formatted("\r\n\tFormatString(%s)", static_cast<const char*>(DynaCom::ScriptSource(m_pFormatString))));
    }
    if (m_lRotate != 0) add(Formatted("\r\n\tRotate(%d)", m_lRotate));
    return source + "\r\n\r\n";
}

// The values go out without names or tags, so a loader must read them in this same order and with
// these widths.
void DynaText::Store(CArchive& ar) {
    ar.WriteObject(m_pRelativeName);
    ar << m_lRotate;
    // Packs the flag into the low byte and the components above it: a set colour of 255, 128, 0
    // becomes 0x0080FF01.
    const DWORD color = (m_bHasColor ? 1u : 0u) | static_cast<DWORD>(m_Color[0]) << 8 |
                        static_cast<DWORD>(m_Color[1]) << 16 | static_cast<DWORD>(m_Color[2]) << 24;
    ar << color;
    ar << m_sMaxWidth << m_sMaxLines << m_sLineSpacing;
    ar.WriteObject(m_pFormatString);
    ar.WriteObject(m_pGroupName);
    ar << m_sZOrder;
    StringPool::StoreName(ar, m_pName);
    ar.WriteObject(m_pFont);
    ar.WriteObject(m_pTextField);
    ar << m_lX << m_lY;
    ar << static_cast<short>(m_Alignment);
}
