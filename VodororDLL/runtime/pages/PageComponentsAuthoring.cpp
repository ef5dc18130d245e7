// The component service's authoring half: script text compiled into a
// running page, and the page's forwards to it.
#include "Platform/qvimage/DebugMonitor.h"
#include "VodororDLL/compiler/PageScriptParsers.h"
#include "VodororDLL/compiler/ProjectPoolParse.h"
#include "VodororDLL/compiler/SequenceScriptParser.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/pages/PageComponents.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/scripts/pages/DynaPage.h"

namespace {

// Common last step of the three parse methods. The callers return nothing, so a nonzero parser
// result shows up in the trace line alone.
void ParsePageComponentText(Parse& parser, const char* text, Project* project) {
    if (ParseInProjectPool(parser, text, project) != 0) QVDebugMonitor("VodororDLL_Page", "Parse-Fehler in Script");
}

}  // namespace

// The text goes into exactly one page script, chosen before parsing starts. With newPage false
// that is the script the running page already has. With newPage true the running page keeps its
// own script and the new one just joins the project.
void PageComponents::ParseScript(const char* text, bool newPage) {
    Project* project = m_pPage->GetProject();
    pages parser;
    DynaPage* script = m_pPage->GetDynaPage();
    if (newPage) {
        script = new DynaPage;
        if (project != nullptr) project->AddPage(script);
        script->SetProject(project);
    }
    // The target must be set before the text is parsed.
    parser.SetPage(script);
    ParsePageComponentText(parser, text, project);
}

void PageComponents::ParseStrings(const char* text) {
    Project* project = m_pPage->GetProject();
    if (project != nullptr) project->AddBaseObject(new BaseObject);
    strings parser;
    ParsePageComponentText(parser, text, project);
}

void PageComponents::ParseSequences(const char* text) {
    Project* project = m_pPage->GetProject();
    auto* object = new BaseObject;
    if (project != nullptr) project->AddBaseObject(object);
    sequenzen parser;
    // The parser writes to the same object the project has just received, so sequences parsed
    // before an error can still be reached through the project.
    parser.SetBaseObject(object);
    ParsePageComponentText(parser, text, project);
}

void Page::ParseScript(const char* text, bool newPage) { m_components.ParseScript(text, newPage); }

void Page::ParseStrings(const char* text) { m_components.ParseStrings(text); }

void Page::ParseSequences(const char* text) { m_components.ParseSequences(text); }
