// Script text compiled into a running page (authoring build only).
#ifndef VODOROR_PLAYER
#include "Platform/qvimage/DebugMonitor.h"
#include "VodororDLL/compiler/PageScriptParsers.h"
#include "VodororDLL/compiler/ProjectPoolParse.h"
#include "VodororDLL/compiler/SequenceScriptParser.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/scripts/pages/DynaPage.h"

namespace {

// A failed parse is only reported to the debug monitor. No result goes back, so the three callers
// carry on the same way either way.
void ParseText(Parse& parser, const char* text, Project* project) {
    if (ParseInProjectPool(parser, text, project) != 0) QVDebugMonitor("VodororDLL_Page", "Parse-Fehler in Script");
}

}  // namespace

void Page::ParseScript(const char* text, bool newPage) {
    pages parser;
    DynaPage* script = m_pDynaPage;
    // Without newPage the text is parsed into the script the page already runs on. With it, a
    // fresh script takes the text and joins the project, while m_pDynaPage keeps pointing to the
    // old one.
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
    // The parser and the project get the same object, so what is parsed into it is reachable
    // through the project.
    parser.SetBaseObject(object);
    ParseText(parser, text, m_pProject);
}
#endif
