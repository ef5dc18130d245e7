// The string-table parser's own state; its grammar is generated from
// grammars/StringTable.y and grammars/StringTable.l.
#include "VodororDLL/compiler/PageScriptParsers.h"
#include "VodororDLL/runtime/project/LocString.h"
#include "VodororDLL/runtime/project/Project.h"

strings::strings() { ParseCon(); }

strings::~strings() = default;

void strings::ParseCon() {
    m_pProject = nullptr;
    m_pCurrent = nullptr;
}

void strings::AddString(LocString* string) {
    if (m_pProject != nullptr) {
        m_pProject->AddString(string);
    } else {
        m_Orphans.emplace_back(string);
    }
}
