// A second page-class library for the tests, loaded as a project loads one.
// It registers "MyPage" and, like the first test library, "PluginPageA" (a
// class of its own under the same name), both constructible, and the icon
// "PageIcon" under its own handle.  It tells the program that loads it when
// it is loaded and unloaded, with whether block allocation was on in the
// selected memory pool at that moment (OzmarTestPluginEvent, which the test
// program defines and exports).  Like the first library, it takes the
// engine's classes from the program.
#include "Platform/process/LoadLibrary.h"
#include "Platform/ui/Icon.h"
#include "Sources/DObject.h"
#include "VodororDLL/runtime/PageClassRegistry.h"
#include "VodororDLL/runtime/pages/Page.h"

extern "C" void OzmarTestPluginEvent(const char* event, int blockAlloc);

namespace {

class MyPage : public Page {
public:
    using Page::Page;
    PageListNode* GetPageListNode() override;
};

class SecondPageA : public Page {
public:
    using Page::Page;
    PageListNode* GetPageListNode() override;
};

template <typename T>
Page* Create(AniWindow* window, Project* project, Page* mother, int x, int y, short z, DynaPage* script,
             const char* param, Page** slot, Page* opener, TransformMatrix* placement, TransformMatrix* drag) {
    return new T(window, project, mother, x, y, z, script, param, slot, opener, placement, drag);
}

constinit PageListNode recordMyPage = {
    .m_pszName = "MyPage", .m_pConstructor = &Create<MyPage>, .m_pBase = &Page::pagePage};
PageListInitializer registerMyPage(&recordMyPage);
constinit PageListNode recordA = {
    .m_pszName = "PluginPageA", .m_pConstructor = &Create<SecondPageA>, .m_pBase = &Page::pagePage};
PageListInitializer registerA(&recordA);

PageListNode* MyPage::GetPageListNode() { return &recordMyPage; }
PageListNode* SecondPageA::GetPageListNode() { return &recordA; }

const unsigned char kPageIcon[] = {'I', 'C', 'O', 'N'};

struct Lifetime {
    Lifetime() {
        platform::RegisterResource(platform::ModuleOfAddress(kPageIcon), RT_GROUP_ICON, "PageIcon", kPageIcon,
                                   sizeof kPageIcon);
        OzmarTestPluginEvent("loaded", DObject::GetBlockAlloc());
    }
    ~Lifetime() { OzmarTestPluginEvent("unloaded", DObject::GetBlockAlloc()); }
} lifetime;

}  // namespace

IMPLEMENT_PAGE_CLASS_MODULE()
