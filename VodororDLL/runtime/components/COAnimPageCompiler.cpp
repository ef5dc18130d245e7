// The component object's face of the script compiler (IAnimCompilerPage):
// page-script, sequence and string-table text compiled into the page's
// project.  The player build has no compiler: the methods do nothing.
#include "VodororDLL/runtime/components/COAnimPage.h"

#ifndef VODOROR_PLAYER
#include <memory>
#include <sstream>
#include <string>

#include "Platform/qvimage/DebugMonitor.h"
#include "Sources/DObject.h"
#include "VodororDLL/compiler/PageScriptParsers.h"
#include "VodororDLL/compiler/SequenceScriptParser.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/Project.h"

namespace {

// Parses a copy of the text with the parser, the project's objects coming
// from its memory pool in blocks meanwhile.  `prepare` sets the parser up
// once the pool is selected.  A parse error leaves what was parsed in the
// project.
template <typename Prepare>
void ParseText(Parse& parser, const char* text, Project* project, Prepare prepare) {
    const std::string copy = text != nullptr ? text : "";
    parser.SetIStream(*new std::istringstream(copy));  // the parser owns the stream
    MemoryPool* const pool = project != nullptr ? project->GetMemoryPool() : nullptr;
    // A pool selected already (by a caller further out) stays selected.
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
    prepare();
    const int failed = parser.yyparse();
    if (failed != 0) QVDebugMonitor("PageCOM_Parse", "Fehler in Script:\n%s", copy.c_str());
}

}  // namespace

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimCompilerPage::ParsePageObjects(const char* text) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    pages parser;
    parser.SetProject(m_pPage->GetProject());
    parser.SetPage(m_pPage->GetDynaPage());
    ParseText(parser, text, m_pPage->GetProject(), [] {});
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimCompilerPage::ParseSequenceObjects(const char* text) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    Project* project = m_pPage->GetProject();
    sequenzen parser;
    parser.SetProject(project);
    // The base object is made once the project's pool is selected, so it
    // lives there with what the parse adds to it.
    ParseText(parser, text, project, [&] {
        auto* object = new BaseObject;
        if (project != nullptr) project->AddBaseObject(object);
        parser.SetBaseObject(object);
    });
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COAnimPage::CImpIAnimCompilerPage::ParseStringTable(const char* text) {
    if (m_pPage == nullptr) return E_UNEXPECTED;
    strings parser;
    parser.SetProject(m_pPage->GetProject());
    ParseText(parser, text, m_pPage->GetProject(), [] {});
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
