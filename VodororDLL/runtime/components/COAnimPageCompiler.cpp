// The component object's face of the script compiler (IAnimCompilerPage):
// page-script, sequence and string-table text compiled into the page's
// project.  The player build has no compiler: the methods do nothing.
#include "VodororDLL/runtime/components/COAnimPage.h"

#ifndef VODOROR_PLAYER
#include <functional>

#include "Platform/mfc/Exceptions.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "VodororDLL/compiler/PageScriptParsers.h"
#include "VodororDLL/compiler/ProjectPoolParse.h"
#include "VodororDLL/compiler/SequenceScriptParser.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/Project.h"

namespace {

// A parse error leaves what was parsed in the project.  So does an error
// the parse raises once it has ended (a fatal scanner error after its
// message box, an unknown frame control of a sequence): every compiler call
// answers 0, and no exception leaves the component object.
void ParseComponentText(Parse& parser, const char* text, Project* project, const std::function<void()>& prepare = {}) {
    int result = 1;
    try {
        result = ParseInProjectPool(parser, text, project, prepare);
    } catch (const CException&) {
    }
    if (result != 0) QVDebugMonitor("PageCOM_Parse", "Fehler in Script:\n%s", text != nullptr ? text : "");
}

}  // namespace

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimCompilerPage::ParsePageObjects(const char* text) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    pages parser;
    parser.SetPage(m_pPage->GetDynaPage());
    ParseComponentText(parser, text, m_pPage->GetProject());
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimCompilerPage::ParseSequenceObjects(const char* text) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    Project* project = m_pPage->GetProject();
    sequenzen parser;
    // The base object is made once the project's pool is selected, so it
    // lives there with what the parse adds to it.
    ParseComponentText(parser, text, project, [&] {
        auto* object = new BaseObject;
        if (project != nullptr) project->AddBaseObject(object);
        parser.SetBaseObject(object);
    });
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimCompilerPage::ParseStringTable(const char* text) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    strings parser;
    ParseComponentText(parser, text, m_pPage->GetProject());
    return S_OK;
}

#else

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimCompilerPage::ParsePageObjects(const char*) {
    return m_pPage == nullptr ? E_UNEXPECTED : S_OK;
}
HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimCompilerPage::ParseSequenceObjects(const char*) {
    return m_pPage == nullptr ? E_UNEXPECTED : S_OK;
}
HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimCompilerPage::ParseStringTable(const char*) {
    return m_pPage == nullptr ? E_UNEXPECTED : S_OK;
}

#endif
