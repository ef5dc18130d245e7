// The string-table parser's own state; its grammar is generated from
// grammars/StringTable.y and grammars/StringTable.l.
#include "VodororDLL/compiler/PageScriptParsers.h"

#include <string>

#include "VodororDLL/compiler/ProjectDefinitions.h"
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

void strings::LabelDefined(const char* label, const YYLTYPE& location) {
    // Only a compile says so: tables read while a program runs are its own.
    if (ReferenceCheck::Current() == nullptr || FileName() == nullptr) return;
    const int first = DefinedBefore("key", label, location.first_line);
    if (first == 0) return;
    // The project keeps the later text under the key.
    compiler_reports::Print(At(location.first_line) + "warning: string key '" + label +
                            "' is defined twice in this table (first on line " + std::to_string(first) +
                            "); this one replaces it");
}
