// A page-class library for the tests, built and loaded as a project loads
// one.  It registers three page classes in the order PluginPageA,
// PluginPageB, PluginPageC:
//   PluginPageA (base: the engine's "Page"), constructible: functions "Mark",
//     "Both", "Shadowed"; value functions "LastCall", "Both".
//   PluginPageB (base: PluginPageA), constructible: functions "Twice" (twice:
//     FirstTwice, then SecondTwice); value function "Shadowed"; text function
//     "Echo"; text-choice function "Pick"; event function "Wait";
//     drag-and-drop function "Drop".  Its Page part does not start the
//     object (another base comes first), so calls through the records must
//     adjust the object pointer.
//   PluginPageC (base: the engine's "Page"), not constructible, no functions.
// Functions leave a code that the value function "LastCall" answers.  It
// registers the icon "PluginIcon" under its own handle.  The library takes
// the engine's record "Page" and the class Page from the program that loads
// it.
#include <cstring>

#include "Platform/process/LoadLibrary.h"
#include "Platform/mfc/Collections.h"
#include "Platform/mfc/String.h"
#include "Platform/ui/Icon.h"
#include "VodororDLL/runtime/PageClassRegistry.h"
#include "VodororDLL/runtime/pages/Page.h"

namespace {

class PluginPageA : public Page {
public:
    using Page::Page;
    PageListNode* GetPageListNode() override;

    void Mark(const char* param) { lastCall_ = 100 + static_cast<LONG>(std::strlen(param)); }
    void BothAsFunction(const char*) { lastCall_ = 11; }
    LONG BothAsValue(const char*) { return 12; }
    void Shadowed(const char*) { lastCall_ = 21; }
    LONG LastCall(const char*) { return lastCall_; }

protected:
    LONG lastCall_ = 0;
};

// Puts data in front of the Page part of PluginPageB.
struct CallCounter {
    virtual ~CallCounter() = default;
    long long calls_ = 0;
};

class PluginPageB : public CallCounter, public PluginPageA {
public:
    using PluginPageA::PluginPageA;
    PageListNode* GetPageListNode() override;

    void FirstTwice(const char*) { lastCall_ = 1; }
    void SecondTwice(const char*) { lastCall_ = 2; }
    LONG Shadowing(const char*) { return 22; }
    CString Echo(const char* param) { return CString("B:") + param; }
    int Pick(CObList* choices, const char*) { return choices->GetCount() - 1; }
    void Wait(const char* param, int* trigger) { *trigger = static_cast<int>(std::strlen(param)); }
    WORD Drop(int number, const char* param, IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) {
        *effect = keyState;
        const int sum = number + point.x + point.y + static_cast<int>(std::strlen(param));
        return static_cast<WORD>(data == nullptr ? sum : -sum);
    }
};

template <typename T>
Page* Create(AniWindow* window, Project* project, Page* mother, int x, int y, short z, DynaPage* script,
             const char* param, Page** slot, Page* opener, TransformMatrix* placement, TransformMatrix* drag) {
    return new T(window, project, mother, x, y, z, script, param, slot, opener, placement, drag);
}

constinit PageListNode recordA = {
    .m_pszName = "PluginPageA", .m_pConstructor = &Create<PluginPageA>, .m_pBase = &Page::pagePage};
PageListInitializer registerA(&recordA);

constinit PageFuncNode aMark = {.m_pszName = "Mark", .m_pFunction = static_cast<PageFunction>(&PluginPageA::Mark)};
constinit PageFuncNode aBoth = {.m_pszName = "Both",
                                .m_pFunction = static_cast<PageFunction>(&PluginPageA::BothAsFunction)};
constinit PageFuncNode aShadowed = {.m_pszName = "Shadowed",
                                    .m_pFunction = static_cast<PageFunction>(&PluginPageA::Shadowed)};
constinit PageValueFuncNode aLastCall = {.m_pszName = "LastCall",
                                         .m_pFunction = static_cast<PageValueFunction>(&PluginPageA::LastCall)};
constinit PageValueFuncNode aBothValue = {.m_pszName = "Both",
                                          .m_pFunction = static_cast<PageValueFunction>(&PluginPageA::BothAsValue)};
PageFuncListInitializer registerAMark(&recordA, &aMark);
PageFuncListInitializer registerABoth(&recordA, &aBoth);
PageFuncListInitializer registerAShadowed(&recordA, &aShadowed);
PageValueFuncListInitializer registerALastCall(&recordA, &aLastCall);
PageValueFuncListInitializer registerABothValue(&recordA, &aBothValue);

constinit PageListNode recordB = {
    .m_pszName = "PluginPageB", .m_pConstructor = &Create<PluginPageB>, .m_pBase = &recordA};
PageListInitializer registerB(&recordB);

constinit PageFuncNode bFirstTwice = {.m_pszName = "Twice",
                                      .m_pFunction = static_cast<PageFunction>(&PluginPageB::FirstTwice)};
constinit PageFuncNode bSecondTwice = {.m_pszName = "Twice",
                                       .m_pFunction = static_cast<PageFunction>(&PluginPageB::SecondTwice)};
constinit PageValueFuncNode bShadowing = {.m_pszName = "Shadowed",
                                          .m_pFunction = static_cast<PageValueFunction>(&PluginPageB::Shadowing)};
constinit PageTextFuncNode bEcho = {.m_pszName = "Echo",
                                    .m_pFunction = static_cast<PageTextFunction>(&PluginPageB::Echo)};
constinit PageTextChoiceFuncNode bPick = {.m_pszName = "Pick",
                                          .m_pFunction = static_cast<PageTextChoiceFunction>(&PluginPageB::Pick)};
constinit PageEventFuncNode bWait = {.m_pszName = "Wait",
                                     .m_pFunction = static_cast<PageEventFunction>(&PluginPageB::Wait)};
constinit PageDragAndDropFuncNode bDrop = {.m_pszName = "Drop",
                                           .m_pFunction = static_cast<PageDragAndDropFunction>(&PluginPageB::Drop)};
PageFuncListInitializer registerBFirstTwice(&recordB, &bFirstTwice);
PageFuncListInitializer registerBSecondTwice(&recordB, &bSecondTwice);
PageValueFuncListInitializer registerBShadowing(&recordB, &bShadowing);
PageTextFuncListInitializer registerBEcho(&recordB, &bEcho);
PageTextChoiceFuncListInitializer registerBPick(&recordB, &bPick);
PageEventFuncListInitializer registerBWait(&recordB, &bWait);
PageDragAndDropFuncListInitializer registerBDrop(&recordB, &bDrop);

constinit PageListNode recordC = {.m_pszName = "PluginPageC", .m_pBase = &Page::pagePage};
PageListInitializer registerC(&recordC);

const unsigned char kPluginIcon[] = {'P', 'L', 'U', 'G'};
const bool iconRegistered = [] {
    platform::RegisterResource(platform::ModuleOfAddress(kPluginIcon), RT_GROUP_ICON, "PluginIcon", kPluginIcon,
                               sizeof kPluginIcon);
    return true;
}();

PageListNode* PluginPageA::GetPageListNode() { return &recordA; }
PageListNode* PluginPageB::GetPageListNode() { return &recordB; }

}  // namespace

IMPLEMENT_PAGE_CLASS_MODULE()
