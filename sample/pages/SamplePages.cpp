// The sample's page-class library: the page class "SamplePage", which both
// sample pages name.  Its function "Remember" keeps the text of the page's
// edit field that the parameter names; its text function "Greeting" answers
// the parameter (the greeting word), a comma, a blank, the kept name and an
// exclamation mark ("Hello, Anna!"), or the word and the mark alone while no
// name is kept ("Hello!").  The name lives as long as the library, so the
// start page keeps it and the walk page shows it.
//
// The library is built once for each engine library and links it; it takes
// the record "Page" and the class Page from that library, which the process
// has already loaded when the project loads this one.
#include <string>

#include "Platform/mfc/String.h"
#include "VodororDLL/runtime/PageClassRegistry.h"
#include "VodororDLL/runtime/pages/Page.h"

namespace {

std::string& KeptSampleName() {
    static std::string name;
    return name;
}

class SamplePage : public Page {
public:
    using Page::Page;
    PageListNode* GetPageListNode() override;

    void Remember(const char* editName) {
        const char* text = GetEditText(editName != nullptr ? editName : "");
        KeptSampleName() = text != nullptr ? text : "";
    }

    CString Greeting(const char* word) {
        std::string greeting = word != nullptr ? word : "";
        if (!KeptSampleName().empty()) greeting += ", " + KeptSampleName();
        greeting += "!";
        return CString(greeting.c_str());
    }
};

Page* CreateSamplePage(AniWindow* window, Project* project, Page* mother, int x, int y, short z,
                       DynaPage* script, const char* param, Page** slot, Page* opener,
                       TransformMatrix* placement, TransformMatrix* drag) {
    return new SamplePage(window, project, mother, x, y, z, script, param, slot, opener, placement, drag);
}

constinit PageListNode sampleRecord = {
    .m_pszName = "SamplePage", .m_pConstructor = &CreateSamplePage, .m_pBase = &Page::pagePage};
PageListInitializer registerSamplePage(&sampleRecord);

constinit PageFuncNode sampleRemember = {.m_pszName = "Remember",
                                         .m_pFunction = static_cast<PageFunction>(&SamplePage::Remember)};
constinit PageTextFuncNode sampleGreeting = {.m_pszName = "Greeting",
                                             .m_pFunction = static_cast<PageTextFunction>(&SamplePage::Greeting)};
PageFuncListInitializer registerSampleRemember(&sampleRecord, &sampleRemember);
PageTextFuncListInitializer registerSampleGreeting(&sampleRecord, &sampleGreeting);

PageListNode* SamplePage::GetPageListNode() { return &sampleRecord; }

}  // namespace

IMPLEMENT_PAGE_CLASS_MODULE()
