#pragma once
// The screens to compile, as the engine's tests need them: each records what
// its page told it.  The selection dialog answers through a test's hook.
#include <functional>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "VodororDLL/compiler/CompileScreen.h"

class BaseObject;
class DynaPage;

namespace doubles {

struct CompileScreenRecord {
    std::string name;
    std::string fileName;
    std::vector<BaseObject*> baseObjects;
    DynaPage* page = nullptr;
};

// The records of the screens alive.
std::map<const CompileScreen*, CompileScreenRecord>& CompileScreens();

// "Compile <file name> <path>" and "QuickCompile <file name> <path>" for each
// screen compiled or checked, with " dialog" when a dialog was given, since
// the test last cleared it.
std::vector<std::string>& ScreenCompiles();

// The progress dialog's caption at each call of a screen's Compile or
// QuickCompile and of BetaAnim's QuickCompile3 and QuickCompile1 given a
// dialog, since the test last cleared it.
std::vector<std::string>& ScreenCaptions();
// Appends the dialog's caption (nothing without a dialog).
void RecordCaption(CProgressDlg* dialog);

// One showing of the selection dialog: the lists it was given.
struct ScreenSelection {
    int mode = 0;
    CScreenSelect::ScreenList* screens = nullptr;
    CScreenSelect::ScreenList* chosenScreens = nullptr;
    CScreenSelect::ScreenList* otherScreens = nullptr;
    std::list<BaseObject*>* baseObjects = nullptr;
    CScreenSelect::BaseObjectList* chosenBaseObjects = nullptr;
    CScreenSelect::BaseObjectList* otherBaseObjects = nullptr;
    CWnd* parent = nullptr;
};
// Answers DoModal (IDOK 1, IDCANCEL 2) and fills the lists as the user
// would.  Without one (at first, and after a null hook) the dialog answers
// as "GO!" with nothing selected: every screen of a page not in true colour
// and every base object with a file name goes to the other list.
void SetScreenSelectHook(std::function<long(const ScreenSelection&)> hook);

}  // namespace doubles
