// Script text compiled into a running page (authoring build only).
#ifndef VODOROR_PLAYER
#include <sstream>
#include <string>

#include "Platform/qvimage/DebugMonitor.h"
#include "Sources/DObject.h"
#include "VodororDLL/compiler/PageScriptParsers.h"
#include "VodororDLL/compiler/SequenceScriptParser.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/scripts/DynaPage.h"

namespace {

// Parses a copy of the text with the parser, the project's objects coming
// from its memory pool in blocks meanwhile.  (Selections of a pool come in
// pairs: a pool selected already is used as it is and stays selected.)
void ParseText(Parse& parser, const char* text, Project* project) {
    // The parser owns the stream.
    parser.SetIStream(*new std::istringstream(std::string(text != nullptr ? text : "")));
    parser.SetProject(project);
    MemoryPool* const pool = project != nullptr ? project->GetMemoryPool() : nullptr;
    const bool select = pool != nullptr && DObject::GetMemoryPool() == nullptr;
    if (select) DObject::UseMemoryPool(pool);
    DObject::SetBlockAlloc(1);
    // A fatal scanner error leaves the parse with CUserException: the pool
    // is let go on that way out too.
    struct Restore {
        bool select;
        ~Restore() {
            DObject::SetBlockAlloc(0);
            if (select) DObject::UseMemoryPool(nullptr);
        }
    } restore{select};
    const int failed = parser.yyparse();
    if (failed != 0) QVDebugMonitor("VodororDLL_Page", "Parse-Fehler in Script");
}

}  // namespace

void Page::ParseScript(const char* text, bool newPage) {
    pages parser;
    DynaPage* script = m_pDynaPage;
    if (newPage) {
        script = new DynaPage;
        if (m_pProject != nullptr) m_pProject->AddPage(script);
        script->SetProject(m_pProject);
    }
    parser.SetPage(script);
    ParseText(parser, text, m_pProject);
}

void Page::ParseStrings(const char* text) {
    if (m_pProject != nullptr) m_pProject->AddBaseObject(new BaseObject);
    strings parser;
    ParseText(parser, text, m_pProject);
}

void Page::ParseSequences(const char* text) {
    auto* object = new BaseObject;
    if (m_pProject != nullptr) m_pProject->AddBaseObject(object);
    sequenzen parser;
    parser.SetBaseObject(object);
    ParseText(parser, text, m_pProject);
}
#endif
