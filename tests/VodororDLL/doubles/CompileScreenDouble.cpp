/*
 * Replaces compiling and the selection dialog with records that a test can read back. Static
 * tables keyed by address hold what each living screen was told and which lists each living dialog
 * was given, while two logs collect the compile calls and the dialog captions. DoModal passes the
 * stored lists to the test's hook, or sorts the entries itself when no hook is set.
 */
#include "tests/VodororDLL/doubles/CompileScreenDouble.h"

#include <utility>

#include "Platform/ui/Window.h"
#include "VodororDLL/compiler/ProgressDlg.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/scripts/DynaPage.h"

namespace doubles {

std::map<const CompileScreen*, CompileScreenRecord>& CompileScreens() {
    static std::map<const CompileScreen*, CompileScreenRecord> screens;
    return screens;
}

std::vector<std::string>& ScreenCompiles() {
    static std::vector<std::string> compiles;
    return compiles;
}

std::vector<std::string>& ScreenCaptions() {
    static std::vector<std::string> captions;
    return captions;
}

void RecordCaption(CProgressDlg* dialog) {
    if (dialog == nullptr) return;
    char text[512] = "";
    // A caption longer than 511 characters is cut to fit the buffer with its closing null.
    GetWindowTextA(dialog->m_hWnd, text, sizeof text);
    ScreenCaptions().emplace_back(text);
}

namespace {
std::function<long(const ScreenSelection&)>& SelectHook() {
    static std::function<long(const ScreenSelection&)> hook;
    return hook;
}
std::map<const CScreenSelect*, ScreenSelection>& Selections() {
    static std::map<const CScreenSelect*, ScreenSelection> selections;
    return selections;
}
// A screen with file name "a" compiled to "out" with a dialog logs "Compile a out dialog". A null
// path still leaves its separating space. The caption log grows only when there is a dialog, so
// the two logs need not run in step.
void RecordCompile(const CompileScreen* screen, const char* call, CProgressDlg* dialog, const char* path) {
    ScreenCompiles().push_back(std::string(call) + " " + CompileScreens()[screen].fileName + " " +
                               (path != nullptr ? path : "") + (dialog != nullptr ? " dialog" : ""));
    RecordCaption(dialog);
}
}  // namespace

void SetScreenSelectHook(std::function<long(const ScreenSelection&)> hook) { SelectHook() = std::move(hook); }

}  // namespace doubles

// Indexing the map creates the record, so a screen is listed as alive before any setter is called.
CompileScreen::CompileScreen() { doubles::CompileScreens()[this]; }
CompileScreen::~CompileScreen() { doubles::CompileScreens().erase(this); }
void CompileScreen::SetName(CString name) { doubles::CompileScreens()[this].name = static_cast<const char*>(name); }
void CompileScreen::SetFileName(CString name) {
    doubles::CompileScreens()[this].fileName = static_cast<const char*>(name);
}
void CompileScreen::SetDynaPage(DynaPage* page) { doubles::CompileScreens()[this].page = page; }
int CompileScreen::AddBaseObject(BaseObject* object) {
    doubles::CompileScreens()[this].baseObjects.push_back(object);
    return 1;
}
// The screen must come from new and must not be touched after this call; its record goes with it.
void CompileScreen::Kill() { delete this; }
void CompileScreen::Compile(CProgressDlg* dialog, const char* path, Project*) {
    doubles::RecordCompile(this, "Compile", dialog, path);
}
void CompileScreen::QuickCompile(CProgressDlg* dialog, const char* path, Project*) {
    doubles::RecordCompile(this, "QuickCompile", dialog, path);
}

CScreenSelect::CScreenSelect(ScreenList* screens, ScreenList* chosenScreens, ScreenList* otherScreens,
                             std::list<BaseObject*>* baseObjects, BaseObjectList* chosenBaseObjects,
                             BaseObjectList* otherBaseObjects, int mode, CWnd* parent) {
    // The values follow the field order of ScreenSelection, where mode comes first, and not the
    // order of the parameters.
    doubles::Selections()[this] = {mode,        screens,           chosenScreens,    otherScreens,
                                   baseObjects, chosenBaseObjects, otherBaseObjects, parent};
}
CScreenSelect::~CScreenSelect() { doubles::Selections().erase(this); }
long CScreenSelect::DoModal() {
    const doubles::ScreenSelection& shown = doubles::Selections()[this];
    // The hook fills the caller's lists through the pointers in the selection, and its answer
    // becomes the dialog's.
    if (doubles::SelectHook()) return doubles::SelectHook()(shown);
    // "GO!" with nothing selected: every listed entry to the other list.
    if (shown.screens != nullptr) {
        for (POSITION at = shown.screens->GetHeadPosition(); at != nullptr;) {
            CompileScreen* screen = shown.screens->GetNext(at);
            DynaPage* page = doubles::CompileScreens()[screen].page;
            // A screen without a page counts as not in true colour and is passed on too.
            if (page == nullptr || page->GetColorMode() != DynaPage::kColorModeTrueColor) shown.otherScreens->AddTail(screen);
        }
    }
    if (shown.baseObjects != nullptr) {
        for (BaseObject* object : *shown.baseObjects) {
            if (object->GetFileName() != nullptr && object->GetFileName()[0] != '\0')
                shown.otherBaseObjects->AddTail(object);
        }
    }
    return 1;
}
